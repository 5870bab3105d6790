// Builders for the icon reader's test files: bitmaps as icons store them, .ico files, PNG files
// and minimal Windows executables with icon resources. Every byte the tests read is made here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brisko::test {

using ByteVector = std::vector<std::uint8_t>;

void Put16(ByteVector& bytes, std::uint32_t value);
void Put32(ByteVector& bytes, std::uint32_t value);
void Set16(ByteVector& bytes, std::size_t at, std::uint32_t value);
void Set32(ByteVector& bytes, std::size_t at, std::uint32_t value);

// A bitmap as an icon stores it: BITMAPINFOHEADER (its height doubled for the AND mask), the
// palette, the colour rows and the mask rows, both bottom up and padded to 4 bytes.
//   values: one per pixel, rows top down: palette indices below 24 bits, 0xRRGGBB at 24 bits,
//           0xAARRGGBB at 32 bits;
//   transparent: one per pixel, the AND mask bit (empty: all 0);
//   palette: 0xRRGGBB colours; its size is written as the colours-used count when it is shorter
//            than the full palette.
ByteVector MakeDib(int width, int height, int bits, const std::vector<std::uint32_t>& values,
                   const std::vector<bool>& transparent = {}, const std::vector<std::uint32_t>& palette = {});
// A 32-bit bitmap of one colour, 0xAARRGGBB.
ByteVector SolidDib(int width, int height, std::uint32_t argb);

// One image of an .ico file: the size and depth its directory entry states, and its data.
struct IcoImage {
  int width;
  int height;
  int bits;
  ByteVector data;
};
// ICONDIR, one ICONDIRENTRY per image, then the images in the same order.
ByteVector MakeIco(const std::vector<IcoImage>& images);

// Zlib data made of stored (uncompressed) blocks of at most `blockSize` bytes.
ByteVector ZlibStored(const ByteVector& raw, std::size_t blockSize = 65535);
// One PNG chunk with its CRC.
ByteVector PngChunk(const std::string& type, const ByteVector& data);
// A PNG of bit depth 8: IHDR, PLTE and tRNS when given, the zlib data in `idatParts` IDAT chunks,
// IEND.
ByteVector MakePng(int width, int height, int colourType, const ByteVector& zlibData, const ByteVector& palette = {},
                   const ByteVector& transparency = {}, int idatParts = 1);
// `png` with the bit depth and interlace method of its IHDR replaced, its CRC made right.
ByteVector WithPngHeader(ByteVector png, int bitDepth, int interlace);
// `png` with `chunks` (whole chunks, CRC included) inserted right after its IHDR.
ByteVector WithChunksAfterHeader(const ByteVector& png, const ByteVector& chunks);
// Gives every chunk of the PNG that starts at `start` in `bytes` the CRC of its content, walking
// the chunks as their lengths lay them out until IEND or a chunk that runs past the end.
void ResealPngChunks(ByteVector& bytes, std::size_t start);

// One resource of a Windows executable. An empty name means it is known by `id`.
struct PeResource {
  std::uint16_t type;
  std::u16string name;
  std::uint16_t id;
  std::uint16_t language;
  ByteVector data;
};
// A minimal PE32 or PE32+ file: DOS header, PE headers, one ".rsrc" section at RVA 0x1000 and file
// offset 0x200 that ends the file. The resource tree lists types in order of first appearance,
// names (named ones first) and languages in the order given; resource data follows in the order
// given, so the last resource's data ends the file. Offsets are file offsets.
struct BuiltPe {
  ByteVector bytes;
  std::size_t optionalHeader = 0;
  std::size_t sectionTable = 0;
  std::vector<std::size_t> directories;  // root first, then depth first
  std::vector<std::size_t> dataEntries;  // one per resource, in the order given
  std::vector<std::size_t> data;         // one per resource, in the order given
};
BuiltPe MakePe(bool pe32Plus, const std::vector<PeResource>& resources);

// One entry of a group icon directory (GRPICONDIR).
struct GroupEntry {
  int width;
  int height;
  int bits;
  std::uint32_t size;
  std::uint16_t id;
};
ByteVector MakeGroupIcon(const std::vector<GroupEntry>& entries);

constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;

}  // namespace brisko::test
