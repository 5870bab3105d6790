/*
 * Turns the bytes of a PNG file into ARGB pixels in stages, each relying on the checks of the one
 * before. DecodePng tests the signature, lets ReadChunks gather the pieces and ReadHeader validate
 * the format, inflates the joined data, undoes the row filters with Unfilter and converts samples
 * with ToArgb. The last two index their buffers without bounds checks, because DecodePng has
 * already compared the inflated size with the size that the header implies. The result is built in
 * a local image and handed over at the very end.
 */
#include "PngDecoder.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Inflate.h"

namespace brisko {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The joined IDAT data is refused beyond this: a 256 x 256 RGBA image needs about 257 KiB even
// when it is stored uncompressed, so more only costs memory.
constexpr std::size_t kMaxCompressedBytes = 8u << 20;

enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

// Multi-byte numbers in PNG are big-endian: 00 00 01 00 is 256. The casts come before the shifts
// because a byte would otherwise be promoted to a signed int, which a shift by 24 can overflow.
std::uint32_t Be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

// Taking the name as an array of 5 lets the compiler accept just four-letter literals with their
// terminator.
bool IsType(const std::uint8_t* type, const char (&name)[5]) {
  for (int i = 0; i < 4; ++i)
    if (type[i] != static_cast<std::uint8_t>(name[i])) return false;
  return true;
}

// The spans point into the caller's file bytes and are valid as long as those are; `data` is a
// copy, since image data may be spread over several chunks.
struct Chunks {
  std::span<const std::uint8_t> header;
  std::span<const std::uint8_t> palette;
  std::span<const std::uint8_t> transparency;
  std::vector<std::uint8_t> data;  // the IDAT chunks joined
};

// Splits the file into the chunks the decoder uses. False when a chunk runs past the end, IHDR
// is not first, IEND is missing, or a critical chunk is one this decoder does not know.
bool ReadChunks(std::span<const std::uint8_t> bytes, Chunks& chunks) {
  // Needs the signature check to have passed: with at least 8 bytes present, `pos` starts within
  // the file and the subtractions below cannot wrap.
  std::size_t pos = kSignature.size();
  for (bool first = true;; first = false) {
    // A chunk takes 12 bytes besides its content: 4 of length, 4 of type and 4 of CRC.
    if (bytes.size() - pos < 12) return false;
    std::uint32_t length = Be32(&bytes[pos]);
    const std::uint8_t* type = &bytes[pos + 4];
    // The length is compared with what is left instead of being added to `pos`, so a huge value
    // cannot overflow. With 20 bytes left, the content may be at most 8.
    if (length > bytes.size() - pos - 12) return false;
    auto content = bytes.subspan(pos + 8, length);
    pos += 12 + static_cast<std::size_t>(length);
    // Works both ways: the first chunk must be IHDR, and a later IHDR is refused too.
    if (first != IsType(type, "IHDR")) return false;
    if (IsType(type, "IHDR")) chunks.header = content;
    else if (IsType(type, "PLTE")) chunks.palette = content;
    else if (IsType(type, "tRNS")) chunks.transparency = content;
    else if (IsType(type, "IDAT")) {
      // `data` never grows past the limit, so this subtraction cannot wrap.
      if (content.size() > kMaxCompressedBytes - chunks.data.size()) return false;
      chunks.data.insert(chunks.data.end(), content.begin(), content.end());
    }
    else if (IsType(type, "IEND")) return true;
    else if ((type[0] & 0x20) == 0) return false;  // an unknown critical chunk
  }
}

// What the later stages need from IHDR. As the bit depth is 8, `channels` is also the number of
// bytes per pixel.
struct Header {
  int width = 0;
  int height = 0;
  std::uint8_t colourType = 0;
  int channels = 0;
};

std::optional<Header> ReadHeader(const Chunks& chunks, int maxSide) {
  if (chunks.header.size() != 13) return std::nullopt;
  const std::uint8_t* h = chunks.header.data();
  std::uint32_t width = Be32(h), height = Be32(h + 4);
  std::uint8_t depth = h[8], colourType = h[9], compression = h[10], filter = h[11], interlace = h[12];
  auto side = static_cast<std::uint32_t>(maxSide);
  // The sides are compared as unsigned, since the file can hold values up to 2^32-1, and are
  // narrowed to int after this check.
  if (width == 0 || height == 0 || width > side || height > side) return std::nullopt;
  if (depth != 8 || compression != 0 || filter != 0 || interlace != 0) return std::nullopt;
  int channels = colourType == kGrey ? 1 : colourType == kRgb ? 3 : colourType == kPalette ? 1
               : colourType == kGreyAlpha ? 2 : colourType == kRgba ? 4 : 0;
  if (channels == 0) return std::nullopt;
  return Header{static_cast<int>(width), static_cast<int>(height), colourType, channels};
}

// Predicts from left (a), above (b) and above left (c) by taking the one nearest to a+b-c. For 10,
// 20 and 12 that is 18, with distances 8, 2 and 6, so 20 is chosen. Ties go to a, then b; another
// order would decode wrong pixels.
int Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the per-row filters of `raw` (each row led by its filter byte) into `pixels`.
bool Unfilter(const std::vector<std::uint8_t>& raw, const Header& header, std::vector<std::uint8_t>& pixels) {
  std::size_t stride = static_cast<std::size_t>(header.width) * header.channels;
  std::size_t bpp = static_cast<std::size_t>(header.channels);
  pixels.assign(stride * static_cast<std::size_t>(header.height), 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(header.height); ++y) {
    // Rows in `raw` are one byte longer than in `pixels`, for the filter byte in front.
    const std::uint8_t* in = &raw[y * (stride + 1)];
    std::uint8_t* row = &pixels[y * stride];
    const std::uint8_t* up = y > 0 ? row - stride : nullptr;
    std::uint8_t filter = in[0];
    if (filter > 4) return false;
    for (std::size_t x = 0; x < stride; ++x) {
      // The neighbours are read from the output, not from `raw`, so rows must go from top to
      // bottom and bytes from left to right. A step of `bpp` reaches the same channel of the
      // previous pixel; neighbours outside the image count as 0.
      int a = x >= bpp ? row[x - bpp] : 0;
      int b = up ? up[x] : 0;
      int c = up && x >= bpp ? up[x - bpp] : 0;
      int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
      // The sum is kept modulo 256, as the format requires: 200 + 100 gives 44.
      row[x] = static_cast<std::uint8_t>(in[1 + x] + predicted);
    }
  }
  return true;
}

std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// The palette as opaque ARGB, with the alpha values of tRNS for the entries it covers.
std::vector<std::uint32_t> PaletteColours(const Chunks& chunks) {
  std::vector<std::uint32_t> colours;
  // Steps through whole entries of three bytes; an incomplete last one is left out here, and
  // ToArgb refuses such a palette for an indexed image.
  for (std::size_t i = 0; i + 3 <= chunks.palette.size(); i += 3) {
    std::size_t index = i / 3;
    std::uint32_t alpha = index < chunks.transparency.size() ? chunks.transparency[index] : 255;
    colours.push_back(Argb(alpha, chunks.palette[i], chunks.palette[i + 1], chunks.palette[i + 2]));
  }
  return colours;
}

bool ToArgb(const std::vector<std::uint8_t>& pixels, const Header& header, const Chunks& chunks,
            std::vector<std::uint32_t>& out) {
  std::vector<std::uint32_t> palette = PaletteColours(chunks);
  if (header.colourType == kPalette && (palette.empty() || chunks.palette.size() % 3 != 0)) return false;
  // tRNS of a grey or RGB image names one colour (16-bit samples) that is fully transparent.
  const auto& key = chunks.transparency;
  // The key's 16-bit samples are compared whole with the 8-bit ones, so a key value above 255
  // matches no pixel.
  bool greyKey = header.colourType == kGrey && key.size() == 2;
  bool rgbKey = header.colourType == kRgb && key.size() == 6;
  std::size_t count = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height);
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &pixels[i * static_cast<std::size_t>(header.channels)];
    switch (header.colourType) {
      case kGrey: out[i] = Argb(greyKey && Be16(key.data()) == p[0] ? 0 : 255, p[0], p[0], p[0]); break;
      case kGreyAlpha: out[i] = Argb(p[1], p[0], p[0], p[0]); break;
      case kRgb: {
        bool keyed = rgbKey && Be16(&key[0]) == p[0] && Be16(&key[2]) == p[1] && Be16(&key[4]) == p[2];
        out[i] = Argb(keyed ? 0 : 255, p[0], p[1], p[2]);
        break;
      }
      case kRgba: out[i] = Argb(p[3], p[0], p[1], p[2]); break;
      // ReadHeader admits five colour types, so what arrives here is a palette image, whose index
      // may still lie past the palette.
      default:
        if (p[0] >= palette.size()) return false;
        out[i] = palette[p[0]];
    }
  }
  return true;
}

}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSignature.size()) return false;
  for (std::size_t i = 0; i < kSignature.size(); ++i)
    if (bytes[i] != kSignature[i]) return false;
  return true;
}

bool DecodePng(std::span<const std::uint8_t> bytes, platform::Image& out, int maxSide) {
  Chunks chunks;
  if (!IsPng(bytes) || !ReadChunks(bytes, chunks)) return false;
  std::optional<Header> header = ReadHeader(chunks, maxSide);
  if (!header) return false;
  // One filter byte plus the samples: a 2 x 2 RGBA image has rows of 9 bytes and 18 bytes in all.
  std::size_t rowBytes = 1 + static_cast<std::size_t>(header->width) * header->channels;
  std::size_t expected = rowBytes * static_cast<std::size_t>(header->height);
  std::vector<std::uint8_t> raw, pixels;
  // The exact size matters, as Unfilter reads `height` full rows from `raw` without checking.
  if (!ZlibInflate(chunks.data, expected, raw) || raw.size() != expected) return false;
  if (!Unfilter(raw, *header, pixels)) return false;
  platform::Image image{header->width, header->height, {}};
  if (!ToArgb(pixels, *header, chunks, image.pixels)) return false;
  out = std::move(image);
  return true;
}

}  // namespace brisko
