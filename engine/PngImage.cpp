#include "PngImage.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace brisko {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// No chunk that is read (IHDR, PLTE, tRNS) needs more memory than this; the rest are skipped.
constexpr png_alloc_size_t kChunkMemoryLimit = 64u << 10;

// The ancillary chunks that libpng knows and would otherwise read: all of them but tRNS. Skipped
// like unknown ones, so that a damaged colour profile or text costs neither time nor the image.
constexpr png_byte kSkippedChunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0', 'g', 'A', 'M', 'A', '\0',
    'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0',
    'p', 'C', 'A', 'L', '\0', 'p', 'H', 'Y', 's', '\0', 's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0',
    's', 'P', 'L', 'T', '\0', 's', 'R', 'G', 'B', '\0', 't', 'E', 'X', 't', '\0', 't', 'I', 'M', 'E', '\0',
    'z', 'T', 'X', 't', '\0',
};

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

void ReadFromSource(png_structp png, png_bytep out, std::size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (length > source->bytes.size() - source->position) png_error(png, "truncated");
  std::memcpy(out, source->bytes.data() + source->position, length);
  source->position += length;
}

// libpng's own handlers would print to the standard error stream; a refused icon is no news.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ReadStructs() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ReadStructs(const ReadStructs&) = delete;
  ReadStructs& operator=(const ReadStructs&) = delete;
  ~ReadStructs() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// What one decoding produces; it lives in the caller, outside the jump that a libpng error takes.
struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool indexed = false;           // one palette index a pixel, else RGBA bytes
  std::vector<png_byte> samples;  // the rows, one after another
  std::vector<png_bytep> rows;
};

// Reads the whole file through IEND, so that every fault in it is seen. False on any libpng error;
// then `decoded` holds nothing that may be used. Holds no object of its own that a jump would skip.
bool ReadPng(png_structp png, png_infop info, Source& source, int maxSide, Decoded& decoded) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_read_fn(png, &source, ReadFromSource);
  png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
  png_set_chunk_malloc_max(png, kChunkMemoryLimit);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                              static_cast<int>(sizeof kSkippedChunks / 5));
  // What libpng would only warn about (image data too long, a broken tRNS) refuses the image.
  png_set_benign_errors(png, 0);
  png_read_info(png, info);

  decoded.width = png_get_image_width(png, info);
  decoded.height = png_get_image_height(png, info);
  decoded.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (decoded.indexed) {
    // Indices are looked up here rather than by libpng, which would paint one past the palette
    // black instead of refusing it.
    png_set_packing(png);
  } else {
    png_set_expand(png);  // grey of 1, 2 and 4 bits to 8, and a tRNS colour to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::size_t rowBytes = png_get_rowbytes(png, info);
  if (rowBytes != static_cast<std::size_t>(decoded.width) * (decoded.indexed ? 1 : 4)) png_error(png, "layout");

  decoded.samples.resize(rowBytes * decoded.height);
  decoded.rows.resize(decoded.height);
  for (png_uint_32 y = 0; y < decoded.height; ++y) decoded.rows[y] = decoded.samples.data() + y * rowBytes;
  png_read_image(png, decoded.rows.data());
  png_read_end(png, nullptr);
  return true;
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// The palette as ARGB: opaque, but for the alpha values that tRNS gives its first entries.
std::vector<std::uint32_t> PaletteColours(png_structp png, png_infop info) {
  png_colorp palette = nullptr;
  int count = 0;
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  if (png_get_PLTE(png, info, &palette, &count) == 0) count = 0;
  if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) == 0 || alpha == nullptr) alphaCount = 0;
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < count; ++i)
    colours.push_back(Argb(i < alphaCount ? alpha[i] : 0xFF, palette[i].red, palette[i].green, palette[i].blue));
  return colours;
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kSignature.size() && std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) == 0;
}

bool DecodePng(std::span<const std::uint8_t> bytes, platform::Image& out, int maxSide) {
  if (!IsPng(bytes) || maxSide < 1) return false;
  ReadStructs structs;
  if (structs.info == nullptr) return false;
  Source source{bytes};
  Decoded decoded;
  if (!ReadPng(structs.png, structs.info, source, maxSide, decoded)) return false;

  platform::Image image{static_cast<int>(decoded.width), static_cast<int>(decoded.height), {}};
  std::size_t count = static_cast<std::size_t>(decoded.width) * decoded.height;
  image.pixels.resize(count);
  if (decoded.indexed) {
    std::vector<std::uint32_t> palette = PaletteColours(structs.png, structs.info);
    for (std::size_t i = 0; i < count; ++i) {
      if (decoded.samples[i] >= palette.size()) return false;
      image.pixels[i] = palette[decoded.samples[i]];
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const png_byte* p = &decoded.samples[i * 4];
      image.pixels[i] = Argb(p[3], p[0], p[1], p[2]);
    }
  }
  out = std::move(image);
  return true;
}

}  // namespace brisko
