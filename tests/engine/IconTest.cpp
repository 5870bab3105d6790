// The icon reader (.ico files, PNG images, Windows executables), the 32 x 32 icon bitmap, and a
// junk location's icon as its icon source sets it.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BriskoUtils.h"
#include "Icon.h"
#include "IconBuilders.h"
#include "IconReader.h"
#include "TestSupport.h"

namespace brisko {
namespace {

using platform::Image;
using test::ByteVector;
using test::GroupEntry;
using test::IcoImage;
using test::kRtGroupIcon;
using test::kRtIcon;
using test::PeResource;

// ---- Helpers ---------------------------------------------------------------------------------

bool Read(const ByteVector& bytes, Image& out, int want = 32) { return ReadFirstIcon(bytes, out, want); }

// A picture that no reader produces, to show that a failed read leaves `out` alone.
Image Sentinel() { return Image{1, 1, {0x12345678u}}; }

// Compares size and pixels, so a failed read that changed any part of the image is noticed. The
// label tells which table row or file was being read.
void ExpectSentinel(const Image& image, const std::string& label) {
  EXPECT_EQ(image.width, 1) << label;
  EXPECT_EQ(image.height, 1) << label;
  EXPECT_EQ(image.pixels, std::vector<std::uint32_t>{0x12345678u}) << label;
}

// The string is built from the byte range, so zero bytes within the data do not cut it short.
void WriteBytes(const std::string& path, const ByteVector& bytes) {
  test::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

Image Solid(int width, int height, std::uint32_t argb) {
  return Image{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), argb)};
}

// A 32 x 32 32-bit icon whose pixels differ in every row and column, with some translucent ones:
// a decoder that reads rows in the wrong order or channels in the wrong place is caught.
std::uint32_t PatternPixel(int x, int y) {
  // Alpha changes every 8 columns: 0xFF, 0x80, 0x01, 0xFF. Red follows the column and green the
  // row, so pixel (10, 3) is 0x80501840. Coordinates must stay below 32, or the products no longer
  // fit in their byte.
  std::uint32_t alpha = x < 8 ? 0xFFu : x < 16 ? 0x80u : x < 24 ? 0x01u : 0xFFu;
  return alpha << 24 | static_cast<std::uint32_t>(x * 8) << 16 | static_cast<std::uint32_t>(y * 8) << 8 | 0x40u;
}

// Rows run top down, the order of both MakeDib's `values` and the expected pixels, so the same
// vector serves as input and as expected result.
std::vector<std::uint32_t> Pattern(int side) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) pixels.push_back(PatternPixel(x, y));
  return pixels;
}

ByteVector PatternIco() { return test::MakeIco({{32, 32, 32, test::MakeDib(32, 32, 32, Pattern(32))}}); }

// Raw PNG rows: every row begins with its filter byte.
ByteVector Rows(std::initializer_list<ByteVector> rows) {
  // Only joins the rows. The filter byte at the start of each is part of what the caller passes.
  ByteVector raw;
  for (const ByteVector& row : rows) raw.insert(raw.end(), row.begin(), row.end());
  return raw;
}

// The directory entry says 32 x 32 at 32 bits whatever the PNG holds, so a size checked after
// reading must come from the PNG itself.
ByteVector IcoWithPng(const ByteVector& png) { return test::MakeIco({{32, 32, 32, png}}); }

// A 2 x 1 RGBA PNG in stored blocks: opaque orange and half-transparent teal.
ByteVector SmallPng() {
  // The 9 raw bytes fit in one stored block, and the damage tests rely on that layout: in the zlib
  // data the block header is at 2, its length at 3, the complement at 5 and the row's filter byte
  // at 7. Other raw rows may move these offsets.
  return test::MakePng(2, 1, 6, test::ZlibStored(Rows({{0, 255, 128, 0, 255, 0, 128, 128, 128}})));
}

// The group icon of the executable fixtures: a 16 x 16 image (ID 1, red) and a 32 x 32 image
// (ID 2, green), which ends the file.
std::vector<PeResource> IconResources() {
  // The sizes in the group come from the bitmaps themselves, 1128 and 4264 bytes.
  // RefusesDamagedExecutables addresses the resources by their position in this list, so their
  // order matters there.
  ByteVector small = test::SolidDib(16, 16, 0xFFFF0000u), large = test::SolidDib(32, 32, 0xFF00FF00u);
  ByteVector group = test::MakeGroupIcon({{16, 16, 32, static_cast<std::uint32_t>(small.size()), 1},
                                          {32, 32, 32, static_cast<std::uint32_t>(large.size()), 2}});
  return {{kRtGroupIcon, u"", 1, 0x409, group}, {kRtIcon, u"", 1, 0x409, small}, {kRtIcon, u"", 2, 0x409, large}};
}

// ---- .ico files and bitmaps ------------------------------------------------------------------

TEST(IconReader, Reads32BitIcoWithItsAlpha) {
  Image image;
  // The mask bits are all 0 here and the expected alpha includes 0x80 and 0x01. The result must
  // equal the input exactly, so neither rounding nor premultiplying is tolerated.
  ASSERT_TRUE(Read(PatternIco(), image));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  EXPECT_EQ(image.pixels, Pattern(32));
}

TEST(IconReader, ThirtyTwoBitIcoWithoutAlphaUsesItsMask) {
  // All alpha bytes 0: the image has no alpha channel, so its AND mask decides.
  ByteVector dib = test::MakeDib(2, 2, 32, {0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu},
                                 {false, true, true, false});
  // Masked pixels are expected as plain 0, with their colour dropped, and the others with alpha
  // 0xFF.
  Image image;
  ASSERT_TRUE(Read(test::MakeIco({{2, 2, 32, dib}}), image));
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF112233u, 0, 0, 0xFFAABBCCu}));
}

TEST(IconReader, ThirtyTwoBitIcoWithAlphaNeedsNoMask) {
  // Without their mask rows: the image with alpha is read, the one without is refused.
  ByteVector withAlpha = test::MakeDib(2, 2, 32, {0xFF112233u, 0x80445566u, 0x00778899u, 0xFFAABBCCu});
  ByteVector withoutAlpha = test::MakeDib(2, 2, 32, {0x00112233u, 0x00445566u, 0x00778899u, 0x00AABBCCu});
  // Eight bytes are the two mask rows, each one byte of bits padded to 4. MakeIco states the
  // shortened size, so the directory still agrees with the data.
  withAlpha.resize(withAlpha.size() - 8);
  withoutAlpha.resize(withoutAlpha.size() - 8);
  Image image;
  ASSERT_TRUE(Read(test::MakeIco({{2, 2, 32, withAlpha}}), image));
  // The third pixel has alpha 0 yet keeps its colour, unlike a pixel removed by the mask. One
  // nonzero alpha in the image is enough for the channel to count.
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF112233u, 0x80445566u, 0x00778899u, 0xFFAABBCCu}));
  EXPECT_FALSE(Read(test::MakeIco({{2, 2, 32, withoutAlpha}}), image));
}

TEST(IconReader, ReadsPalettedAndTrueColourBitmapsWithTheirMask) {
  // 3 x 2 images: an odd width pads every row; the top right pixel is masked out.
  const std::vector<bool> mask = {false, false, true, false, false, false};
  // With `greys`, index 3 is 0x333333. In `ramp` red rises while green falls, so index 200 is
  // 0xC83707 and swapped channels would show.
  std::vector<std::uint32_t> greys, ramp;
  for (std::uint32_t i = 0; i < 16; ++i) greys.push_back(0x111111u * i);
  for (std::uint32_t i = 0; i < 256; ++i) ramp.push_back(i << 16 | (255 - i) << 8 | 7);
  const struct {
    const char* label;
    int bits;
    std::vector<std::uint32_t> palette;
    std::vector<std::uint32_t> values;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"1 bit", 1, {0x102030, 0xA0B0C0}, {1, 0, 1, 0, 1, 1},
       {0xFFA0B0C0, 0xFF102030, 0, 0xFF102030, 0xFFA0B0C0, 0xFFA0B0C0}},
      {"4 bits", 4, greys, {15, 3, 9, 0, 12, 7}, {0xFFFFFFFF, 0xFF333333, 0, 0xFF000000, 0xFFCCCCCC, 0xFF777777}},
      {"8 bits", 8, ramp, {200, 1, 255, 0, 128, 77}, {0xFFC83707, 0xFF01FE07, 0, 0xFF00FF07, 0xFF807F07, 0xFF4DB207}},
      // Two colours used: index 5 lies past the palette and reads as black.
      {"8 bits, short palette", 8, {0x0000FF, 0x00FF00}, {0, 1, 0, 5, 1, 0},
       {0xFF0000FF, 0xFF00FF00, 0, 0xFF000000, 0xFF00FF00, 0xFF0000FF}},
      {"24 bits", 24, {}, {0x123456, 0xABCDEF, 0x000001, 0xFFFFFF, 0x808080, 0x010203},
       {0xFF123456, 0xFFABCDEF, 0, 0xFFFFFFFF, 0xFF808080, 0xFF010203}},
  };
  // The mask is not symmetric from top to bottom, so reading its rows in the wrong order would
  // clear the bottom right pixel instead. Padding differs by depth: a row of 3 pixels takes 1, 2,
  // 3 or 9 bytes before it is filled up to 4 or 12.
  for (const auto& row : cases) {
    Image image;
    ASSERT_TRUE(Read(test::MakeIco({{3, 2, row.bits, test::MakeDib(3, 2, row.bits, row.values, mask, row.palette)}}), image))
        << row.label;
    EXPECT_EQ(image.width, 3) << row.label;
    EXPECT_EQ(image.height, 2) << row.label;
    EXPECT_EQ(image.pixels, row.expected) << row.label;
  }
}

TEST(IconReader, ChoosesTheImageThatBestFitsTheWantedSize) {
  const struct {
    const char* label;
    std::vector<std::array<int, 3>> entries;  // width, height, bits as the directory states them
    int want;
    std::size_t chosen;
  } cases[] = {
      {"exact size among 16, 32, 48", {{16, 16, 32}, {32, 32, 32}, {48, 48, 32}}, 32, 1},
      {"exact size 16", {{16, 16, 32}, {32, 32, 32}, {48, 48, 32}}, 16, 0},
      {"no 32: the larger 48 is scaled down", {{16, 16, 32}, {48, 48, 32}}, 32, 1},
      {"larger beats closer smaller", {{24, 24, 32}, {64, 64, 32}}, 32, 1},
      {"closest of the larger ones", {{256, 256, 32}, {48, 48, 32}, {64, 64, 32}}, 32, 1},
      {"only smaller ones: the closest", {{16, 16, 32}, {24, 24, 32}, {20, 20, 32}}, 32, 1},
      {"equal sizes: deepest colour", {{32, 32, 4}, {32, 32, 32}, {32, 32, 8}}, 32, 1},
      {"equal size and depth: first listed", {{32, 32, 8}, {32, 32, 8}}, 32, 0},
      {"size beats depth", {{48, 48, 32}, {32, 32, 4}}, 32, 1},
      {"want above 256 acts as 256", {{48, 48, 32}, {256, 256, 32}}, 1000, 1},
  };
  for (const auto& row : cases) {
    // Each image is as large as its entry says and has its own colour.
    std::vector<IcoImage> images;
    // The colour 0xFF000010 + i identifies the image that was picked. The bitmap has 32 bits
    // whatever the entry says, so a choice by depth can rest only on the directory.
    for (std::size_t i = 0; i < row.entries.size(); ++i) {
      auto [w, h, bits] = row.entries[i];
      images.push_back({w, h, bits, test::SolidDib(w, h, 0xFF000010u + static_cast<std::uint32_t>(i))});
    }
    Image image;
    // MakeIco stores a side of 256 as 0. The last case therefore also needs the reader to take 0
    // as 256, or it would prefer the 48 x 48 image.
    ASSERT_TRUE(Read(test::MakeIco(images), image, row.want)) << row.label;
    EXPECT_EQ(image.width, row.entries[row.chosen][0]) << row.label;
    EXPECT_EQ(image.pixels.at(0), 0xFF000010u + row.chosen) << row.label;
  }
}

TEST(IconReader, ChoiceUsesTheDirectoryButSizeComesFromTheImage) {
  // A directory that calls a 20 x 20 bitmap 32 x 32: it is chosen, and read as 20 x 20.
  Image image;
  ASSERT_TRUE(Read(test::MakeIco({{16, 16, 32, test::SolidDib(16, 16, 0xFF0000FFu)},
                                  {32, 32, 32, test::SolidDib(20, 20, 0xFF00FF00u)}}),
                   image));
  // Green shows that the second entry was chosen by its stated 32 x 32, and the width shows that
  // the bitmap's own header decided the size.
  EXPECT_EQ(image.width, 20);
  EXPECT_EQ(image.pixels.at(0), 0xFF00FF00u);
}

// ---- PNG images --------------------------------------------------------------------------------

TEST(IconReader, ReadsPngImagesOfEveryColourType) {
  // For grey and RGB images tRNS holds one colour in 16-bit samples, so {0, 0xF0} names level
  // 0xF0; the matching pixel loses its alpha but keeps its colour. For palettes it holds one alpha
  // per entry. In the last case 7 raw bytes become blocks of 3, 3 and 1, or 28 bytes of zlib data
  // cut into 10, 10 and 8. The second cut separates the two length bytes of the last block, so the
  // chunks have to be joined before decoding.
  const struct {
    const char* label;
    ByteVector png;
    int width;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {"grey", test::MakePng(2, 1, 0, test::ZlibStored(Rows({{0, 0x10, 0xF0}}))), 2, {0xFF101010, 0xFFF0F0F0}},
      {"grey with a transparent grey level", test::MakePng(2, 1, 0, test::ZlibStored(Rows({{0, 0x10, 0xF0}})), {}, {0, 0xF0}),
       2, {0xFF101010, 0x00F0F0F0}},
      {"grey and alpha", test::MakePng(2, 1, 4, test::ZlibStored(Rows({{0, 0x10, 0x80, 0xF0, 0xFF}}))), 2,
       {0x80101010, 0xFFF0F0F0}},
      {"RGB", test::MakePng(2, 1, 2, test::ZlibStored(Rows({{0, 1, 2, 3, 4, 5, 6}}))), 2, {0xFF010203, 0xFF040506}},
      {"RGB with a transparent colour", test::MakePng(2, 1, 2, test::ZlibStored(Rows({{0, 1, 2, 3, 4, 5, 6}})), {}, {0, 4, 0, 5, 0, 6}),
       2, {0xFF010203, 0x00040506}},
      {"RGBA", SmallPng(), 2, {0xFFFF8000, 0x80008080}},
      // tRNS shorter than the palette: the entries past it are opaque.
      {"palette with tRNS", test::MakePng(3, 1, 3, test::ZlibStored(Rows({{0, 2, 0, 1}})), {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0x40}),
       3, {0xFF070809, 0x00010203, 0x40040506}},
      {"several stored blocks in several IDAT chunks",
       test::MakePng(2, 1, 2, test::ZlibStored(Rows({{0, 1, 2, 3, 4, 5, 6}}), 3), {}, {}, 3), 2, {0xFF010203, 0xFF040506}},
  };
  for (const auto& row : cases) {
    Image image;
    ASSERT_TRUE(Read(IcoWithPng(row.png), image)) << row.label;
    EXPECT_EQ(image.width, row.width) << row.label;
    EXPECT_EQ(image.height, 1) << row.label;
    EXPECT_EQ(image.pixels, row.expected) << row.label;
  }
}

TEST(IconReader, UndoesEveryPngRowFilter) {
  // A 3 x 5 grey image with the five filters in turn; the values are worked out by hand, the
  // last one wrapping around 256.
  ByteVector raw = Rows({{0, 10, 20, 30}, {1, 5, 5, 5}, {2, 1, 2, 3}, {3, 4, 4, 4}, {4, 1, 1, 250}});
  Image image;
  // Average in the fourth row: 4 + (0 + 6) / 2 = 7, then 4 + (7 + 12) / 2 = 13 with the half
  // dropped, then 4 + (13 + 18) / 2 = 19. Paeth in the last row predicts from above each time: 1 +
  // 7 = 8, 1 + 13 = 14, and 250 + 19 = 269, which wraps to 13.
  ASSERT_TRUE(Read(IcoWithPng(test::MakePng(3, 5, 0, test::ZlibStored(raw))), image));
  std::vector<std::uint32_t> greys;
  // Red, green and blue are equal in a grey image, so the blue byte alone gives the level.
  for (std::uint32_t p : image.pixels) greys.push_back(p & 0xFF);
  EXPECT_EQ(greys, (std::vector<std::uint32_t>{10, 20, 30, 5, 10, 15, 6, 12, 18, 7, 13, 19, 8, 14, 13}));

  // Paeth's ties: a before b before c. Two 2 x 2 grey images whose second row is Paeth-filtered;
  // at its second pixel the left, upper and upper-left neighbours are (80, 110, 100) in the
  // first (a and c tie) and (110, 80, 100) in the second (b and c tie).
  const struct {
    const char* label;
    ByteVector raw;
    std::vector<std::uint32_t> expected;
  } ties[] = {
      {"a ties with c", Rows({{0, 100, 110}, {4, 236, 5}}), {100, 110, 80, 85}},
      {"b ties with c", Rows({{0, 100, 80}, {4, 10, 5}}), {100, 80, 110, 85}},
  };
  // In the first image 236 + 100 wraps to 80, and the tie then predicts 80, so 5 becomes 85. In
  // the second 10 + 100 gives 110, and the prediction is again 80. Choosing the upper-left
  // neighbour in either tie would give 105.
  for (const auto& row : ties) {
    ASSERT_TRUE(Read(IcoWithPng(test::MakePng(2, 2, 0, test::ZlibStored(row.raw))), image)) << row.label;
    greys.clear();
    for (std::uint32_t p : image.pixels) greys.push_back(p & 0xFF);
    EXPECT_EQ(greys, row.expected) << row.label;
  }

  // Sub on RGBA predicts each byte from the same channel of the pixel before.
  ASSERT_TRUE(Read(IcoWithPng(test::MakePng(2, 1, 6, test::ZlibStored(Rows({{1, 10, 20, 30, 255, 1, 2, 3, 0}})))), image));
  // The second pixel is 1 + 10, 2 + 20, 3 + 30 and alpha 0 + 255. Predicting from the previous
  // byte instead of the byte four places back would mix the channels.
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF0A141E, 0xFF0B1621}));
}

// A 12 x 12 RGBA picture, filter 0 on every row, compressed twice with Python's zlib:
//   cols = [(200,40,40,255), (40,200,40,255), (40,40,200,128), (250,250,250,0)]
//   f = lambda x, y: cols[(x//2 + y//3) % 4] if (x+y) % 5 else (x*8, y*8, 99, 255)
//   raw = b''.join(b'\0' + b''.join(bytes(f(x, y)) for x in range(12)) for y in range(12))
//   fixed: c = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_FIXED); c.compress(raw) + c.flush()
//   dynamic: zlib.compress(raw, 9)
// (one fixed Huffman block and one dynamic Huffman block, both with back-references).
std::uint32_t CompressedPixel(int x, int y) {
  // The same colours as in the Python tuples, rearranged from R, G, B, A to 0xAARRGGBB. Pixel (5,
  // 0) lies on the diagonal pattern and is 0xFF280063, while (1, 0) takes the first colour.
  static const std::uint32_t cols[] = {0xFFC82828, 0xFF28C828, 0x802828C8, 0x00FAFAFA};
  if ((x + y) % 5 != 0) return cols[(x / 2 + y / 3) % 4];
  return 0xFF000063u | static_cast<std::uint32_t>(x * 8) << 16 | static_cast<std::uint32_t>(y * 8) << 8;
}

static const std::uint8_t kFixedHuffmanRgba[] = {
    0x78, 0x01, 0x63, 0x60, 0x60, 0x48, 0xfe, 0x7f, 0x42, 0x43, 0xe3, 0xbf, 0xc6, 0x09, 0x28, 0xd6,
    0x38, 0xd1, 0xa0, 0x01, 0x14, 0xfb, 0xf5, 0xeb, 0x17, 0x03, 0x08, 0x83, 0xe4, 0x40, 0x38, 0x00,
    0x28, 0x06, 0x92, 0x87, 0x0b, 0xc0, 0x34, 0x28, 0x70, 0x24, 0x83, 0x35, 0x21, 0x6b, 0xf0, 0xe0,
    0x48, 0x86, 0xcb, 0xa3, 0x68, 0x90, 0x10, 0x80, 0x28, 0x46, 0xd6, 0xe0, 0x20, 0x80, 0xea, 0x02,
    0x06, 0x18, 0x43, 0x40, 0x02, 0xd3, 0x64, 0x0b, 0x89, 0x64, 0x54, 0xa7, 0x02, 0x31, 0x58, 0x03,
    0x87, 0x02, 0xa6, 0xc9, 0x06, 0x0a, 0x98, 0x7e, 0x8b, 0x00, 0x8a, 0x31, 0x30, 0x68, 0x24, 0xa3,
    0x98, 0x00, 0x52, 0xac, 0xa1, 0x01, 0x51, 0x8c, 0xac, 0x21, 0x40, 0x03, 0x62, 0x28, 0x03, 0xba,
    0xc9, 0x0a, 0x06, 0x98, 0x26, 0x7b, 0x18, 0x20, 0x42, 0x0d, 0x45, 0x83, 0x84, 0x05, 0xa6, 0xc9,
    0x0e, 0x16, 0xa8, 0x7e, 0x83, 0x6b, 0x10, 0x70, 0x80, 0x98, 0x82, 0xac, 0xc1, 0xc2, 0x01, 0xd3,
    0x6f, 0x60, 0x82, 0xc3, 0x03, 0xd3, 0x64, 0x03, 0x0f, 0xcc, 0x50, 0x8b, 0xf0, 0x00, 0x79, 0x3a,
    0x00, 0xd3, 0x64, 0x8d, 0x00, 0x4c, 0x93, 0x03, 0x02, 0x20, 0x86, 0x32, 0xa0, 0x27, 0x01, 0x85,
    0x08, 0xcc, 0x50, 0xf3, 0x88, 0x40, 0xb8, 0x00, 0x00, 0xa8, 0x3f, 0x2d, 0xcd,
};
static const std::uint8_t kDynamicHuffmanRgba[] = {
    0x78, 0xda, 0x65, 0x92, 0x21, 0x12, 0x05, 0x21, 0x08, 0x40, 0x89, 0x46, 0xa3, 0xd1, 0x48, 0x34,
    0x1a, 0x8d, 0x44, 0xa2, 0xdd, 0x8b, 0xfc, 0xe3, 0x79, 0x26, 0xcb, 0xae, 0xe8, 0x5f, 0x57, 0x97,
    0x80, 0xb3, 0x03, 0xbc, 0x37, 0xc0, 0x2c, 0x00, 0x94, 0xab, 0x22, 0x5e, 0x58, 0xff, 0x81, 0xf5,
    0x87, 0x3d, 0xd7, 0x5a, 0x03, 0x09, 0xa9, 0x49, 0x70, 0xcf, 0x49, 0x7d, 0x25, 0x1e, 0xc0, 0x9b,
    0x32, 0xa0, 0x1d, 0x20, 0x53, 0x56, 0xfd, 0x00, 0x9c, 0x9d, 0xcd, 0x3b, 0x90, 0xec, 0x39, 0x01,
    0x3c, 0x1f, 0xd6, 0x69, 0x73, 0x74, 0xe5, 0x1c, 0xb5, 0xc7, 0x00, 0x8c, 0xd7, 0xe6, 0xe0, 0xf5,
    0x6e, 0xb9, 0xe7, 0x00, 0xb0, 0x1c, 0x06, 0x69, 0x46, 0x9c, 0xcd, 0x3b, 0xc0, 0x38, 0xa5, 0xf0,
    0x35, 0xfb, 0xa0, 0xcd, 0x14, 0xde, 0xab, 0x1d, 0x80, 0x8b, 0xda, 0x9c, 0xe2, 0xb9, 0xdb, 0x02,
    0x6c, 0x9a, 0x96, 0x1d, 0x88, 0x49, 0xef, 0x36, 0x1e, 0x43, 0xda, 0x1c, 0x48, 0x5f, 0x2d, 0x93,
    0x2c, 0xcd, 0xda, 0x8c, 0xac, 0xcd, 0xcc, 0x53, 0x0a, 0xdf, 0x5f, 0xc0, 0x67, 0x7d, 0x35, 0xca,
    0xef, 0x04, 0x37, 0xa8, 0x3f, 0x2d, 0xcd,
};

TEST(IconReader, ReadsPngCompressedWithFixedAndDynamicHuffmanCodes) {
  // Both streams stand for the same 588 raw bytes, 12 rows of one filter byte and 48 colour bytes.
  // Changing CompressedPixel means compressing both tables again with the recipe above.
  std::vector<std::uint32_t> expected;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) expected.push_back(CompressedPixel(x, y));
  const struct {
    const char* label;
    ByteVector zlib;
  } cases[] = {
      {"fixed Huffman", ByteVector(std::begin(kFixedHuffmanRgba), std::end(kFixedHuffmanRgba))},
      {"dynamic Huffman", ByteVector(std::begin(kDynamicHuffmanRgba), std::end(kDynamicHuffmanRgba))},
  };
  for (const auto& row : cases) {
    Image image;
    ASSERT_TRUE(Read(IcoWithPng(test::MakePng(12, 12, 6, row.zlib)), image)) << row.label;
    EXPECT_EQ(image.width, 12) << row.label;
    EXPECT_EQ(image.pixels, expected) << row.label;
  }
}

// A PNG of `colourType` whose IHDR says `bitDepth`, not interlaced, holding the raw rows `raw`.
ByteVector PngOfDepth(int width, int height, int colourType, int bitDepth, const ByteVector& raw,
                      const ByteVector& palette = {}, const ByteVector& transparency = {}) {
  // MakePng writes depth 8 into the header and does not look at the rows, so they may be packed at
  // any depth. WithPngHeader then puts in the real depth and renews the CRC.
  return test::WithPngHeader(test::MakePng(width, height, colourType, test::ZlibStored(raw), palette, transparency),
                             bitDepth, 0);
}

TEST(IconReader, ReadsPngImagesOfEveryBitDepth) {
  // Rounding works both ways: 0xFF00 scales to 254.01 and becomes 0xFE, while 0x8000 scales to
  // 127.502 and becomes 0x80. Smaller grey samples stretch to the full range: 0x1B holds the 2-bit
  // values 0, 1, 2, 3, which are multiplied by 0x55. Palette indices are not scaled, so 0x21 means
  // entries 2 and 1.
  const struct {
    const char* label;
    ByteVector png;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      // 16-bit samples are scaled to 8 bits, rounding: 0xFF00 becomes 0xFE, not 0xFF.
      {"RGBA, 16 bits", PngOfDepth(1, 1, 6, 16, Rows({{0, 0x12, 0x34, 0xFF, 0x00, 0x9A, 0xBC, 0x80, 0x00}})),
       {0x8012FE9A}},
      {"grey, 16 bits, a transparent level", PngOfDepth(2, 1, 0, 16, Rows({{0, 0x12, 0x34, 0xFF, 0x00}}), {}, {0x12, 0x34}),
       {0x00121212, 0xFFFEFEFE}},
      {"grey, 1 bit", PngOfDepth(3, 1, 0, 1, Rows({{0, 0xA0}})), {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey, 2 bits", PngOfDepth(4, 1, 0, 2, Rows({{0, 0x1B}})), {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"grey, 4 bits", PngOfDepth(2, 1, 0, 4, Rows({{0, 0x1F}})), {0xFF111111, 0xFFFFFFFF}},
      {"palette, 1 bit", PngOfDepth(2, 1, 3, 1, Rows({{0, 0x80}}), {1, 2, 3, 4, 5, 6}), {0xFF040506, 0xFF010203}},
      {"palette, 4 bits, with tRNS", PngOfDepth(2, 1, 3, 4, Rows({{0, 0x21}}), {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0xFF, 0x40}),
       {0xFF070809, 0x40040506}},
  };
  for (const auto& row : cases) {
    Image image;
    ASSERT_TRUE(Read(IcoWithPng(row.png), image)) << row.label;
    // Each image here is one row high, so the number of expected pixels is also the width.
    EXPECT_EQ(image.width, static_cast<int>(row.expected.size())) << row.label;
    EXPECT_EQ(image.pixels, row.expected) << row.label;
  }
}

TEST(IconReader, ReadsInterlacedPngImages) {
  // A 3 x 3 grey image whose pixel (x, y) is 10 y + x + 1, stored in the seven passes of Adam7:
  // pass 1 holds (0, 0), pass 4 (2, 0), pass 5 (0, 2) and (2, 2), pass 6 (1, 0) and (1, 2) in two
  // rows, pass 7 the middle row; passes 2 and 3 are empty at this size.
  ByteVector raw = Rows({{0, 1}, {0, 3}, {0, 21, 23}, {0, 2}, {0, 22}, {0, 11, 12, 13}});
  Image image;
  // Each row of a pass has its own filter byte, which makes 15 raw bytes. Three plain rows would
  // take 12, so a reader that ignored the interlace flag would not find the length it expects.
  ASSERT_TRUE(Read(IcoWithPng(test::WithPngHeader(test::MakePng(3, 3, 0, test::ZlibStored(raw)), 8, 1)), image));
  std::vector<std::uint32_t> greys;
  for (std::uint32_t p : image.pixels) greys.push_back(p & 0xFF);
  EXPECT_EQ(greys, (std::vector<std::uint32_t>{1, 2, 3, 11, 12, 13, 21, 22, 23}));
}

TEST(IconReader, ReadsPixelsAndTransparencyAloneFromPngImages) {
  // Colour management, text and unknown ancillary chunks are skipped unread: a damaged profile or
  // a broken checksum there costs nothing, and a gamma of 1.0 changes no pixel.
  ByteVector gamma = {0, 1, 0x86, 0xA0};  // 1.0
  // The chunks are inserted between IHDR and IDAT, so the reader has to step over them to reach
  // the pixels. A lower-case first letter in the type marks a chunk as ancillary, which is what
  // allows skipping one that is unknown.
  const struct {
    const char* label;
    ByteVector chunks;
  } cases[] = {
      {"gamma 1.0", test::PngChunk("gAMA", gamma)},
      {"a colour profile that does not decompress", test::PngChunk("iCCP", {'x', 0, 0, 1, 2, 3})},
      {"a text chunk with a broken checksum",
       [] {
         ByteVector text = test::PngChunk("tEXt", {'a', 0, 'b'});
         // The last byte of a chunk belongs to its CRC, so the flip spoils the checksum and leaves
         // the length, type and text intact.
         text.back() ^= 0xFF;
         return text;
       }()},
      {"an unknown ancillary chunk", test::PngChunk("zzZz", {1, 2, 3})},
  };
  for (const auto& row : cases) {
    Image image;
    ASSERT_TRUE(Read(IcoWithPng(test::WithChunksAfterHeader(SmallPng(), row.chunks)), image)) << row.label;
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFFFF8000, 0x80008080})) << row.label;
  }
}

TEST(IconReader, RefusesPngImagesItCannotReadFaithfully) {
  // Unlike bitmaps, where an index past a short palette reads as black, a PNG with such an index
  // is refused. The two length cases surround the right amount: two RGB pixels need 7 raw bytes
  // and get 6 or 8. The widest image has its correct 258 raw bytes, so its size is the reason for
  // refusing it.
  const struct {
    const char* label;
    ByteVector png;
  } cases[] = {
      {"palette index past a 4-bit palette", PngOfDepth(2, 1, 3, 4, Rows({{0, 0x12}}), {1, 2, 3, 4, 5, 6})},
      {"palette image without PLTE", test::MakePng(1, 1, 3, test::ZlibStored(Rows({{0, 0}})))},
      {"palette index past the palette", test::MakePng(1, 1, 3, test::ZlibStored(Rows({{0, 2}})), {1, 2, 3, 4, 5, 6})},
      {"a byte short", test::MakePng(2, 1, 2, test::ZlibStored(Rows({{0, 1, 2, 3, 4, 5}})))},
      {"a byte too many", test::MakePng(2, 1, 2, test::ZlibStored(Rows({{0, 1, 2, 3, 4, 5, 6, 7}})))},
      {"257 pixels wide", test::MakePng(257, 1, 0, test::ZlibStored(ByteVector(258, 0)))},
  };
  for (const auto& row : cases) {
    Image image = Sentinel();
    EXPECT_FALSE(Read(IcoWithPng(row.png), image)) << row.label;
    ExpectSentinel(image, row.label);
  }
}

// ---- Windows executables -----------------------------------------------------------------------

TEST(IconReader, ReadsTheGroupIconOfPe32AndPe32PlusFiles) {
  // The two formats differ in where the data directories begin, at 96 or 112 bytes into the
  // optional header. Asking for 32 must give the green image and asking for 16 the red one, which
  // shows that the choice by size also works on a group directory.
  for (bool plus : {false, true}) {
    Image image;
    ASSERT_TRUE(Read(test::MakePe(plus, IconResources()).bytes, image)) << "PE32+ " << plus;
    EXPECT_EQ(image.width, 32) << "PE32+ " << plus;
    EXPECT_EQ(image.pixels.at(0), 0xFF00FF00u) << "PE32+ " << plus;
    ASSERT_TRUE(Read(test::MakePe(plus, IconResources()).bytes, image, 16)) << "PE32+ " << plus;
    EXPECT_EQ(image.pixels.at(0), 0xFFFF0000u) << "PE32+ " << plus;
  }
}

TEST(IconReader, TakesTheFirstGroupIconAsTheDirectoryListsIt) {
  // Groups of one image each; the image's colour tells which group was taken.
  auto group = [](std::uint16_t iconId) { return test::MakeGroupIcon({{16, 16, 32, 1128, iconId}}); };
  // Such a bitmap takes 40 + 1024 + 64 = 1128 bytes, the size that group() states. The PNG case
  // keeps that number although its data is much shorter, and is still expected to be read.
  auto icon = [](std::uint16_t id, std::uint32_t argb) {
    return PeResource{kRtIcon, u"", id, 0x409, test::SolidDib(16, 16, argb)};
  };
  // MakePe moves named entries to the front but does not sort the numbered ones, so group 7 really
  // stands before group 2 in the file. The language cases give icon 1 two languages: with 0x407
  // present it must win although it is listed second, and without it the first one listed is
  // taken.
  const struct {
    const char* label;
    std::vector<PeResource> resources;
    std::uint32_t expected;
  } cases[] = {
      {"a named group comes before numbered ones",
       {{kRtGroupIcon, u"", 1, 0x409, group(1)}, {kRtGroupIcon, u"MAINICON", 0, 0x409, group(2)},
        icon(1, 0xFF111111), icon(2, 0xFF222222)},
       0xFF222222},
      {"numbered groups in listed order, not by number",
       {{kRtGroupIcon, u"", 7, 0x409, group(1)}, {kRtGroupIcon, u"", 2, 0x409, group(2)}, icon(1, 0xFF111111),
        icon(2, 0xFF222222)},
       0xFF111111},
      {"the icon in the group's language",
       {{kRtGroupIcon, u"", 1, 0x407, group(1)}, icon(1, 0xFF111111),
        {kRtIcon, u"", 1, 0x407, test::SolidDib(16, 16, 0xFF333333)}},
       0xFF333333},
      {"the icon's first language when it lacks the group's",
       {{kRtGroupIcon, u"", 1, 0x407, group(1)}, icon(1, 0xFF111111),
        {kRtIcon, u"", 1, 0x40C, test::SolidDib(16, 16, 0xFF333333)}},
       0xFF111111},
      {"a PNG image", {{kRtGroupIcon, u"", 1, 0x409, group(1)}, {kRtIcon, u"", 1, 0x409, SmallPng()}}, 0xFFFF8000},
  };
  for (const auto& row : cases) {
    Image image;
    ASSERT_TRUE(Read(test::MakePe(false, row.resources).bytes, image)) << row.label;
    EXPECT_EQ(image.pixels.at(0), row.expected) << row.label;
  }
}

// ---- Damaged files -------------------------------------------------------------------------

TEST(IconReader, RefusesEveryTruncatedFile) {
  // The files are built so that the end matters: the executables end with the data of the image
  // that gets chosen, and the .ico files with their single image. Cutting even one byte leaves a
  // stated size that runs past the end.
  const struct {
    const char* label;
    ByteVector bytes;
  } cases[] = {
      {"32-bit ico", PatternIco()},
      {"4-bit ico", test::MakeIco({{3, 2, 4, test::MakeDib(3, 2, 4, {1, 2, 3, 4, 5, 6})}})},
      {"ico with a stored PNG", IcoWithPng(SmallPng())},
      {"ico with a dynamic Huffman PNG",
       IcoWithPng(test::MakePng(12, 12, 6, ByteVector(std::begin(kDynamicHuffmanRgba), std::end(kDynamicHuffmanRgba))))},
      {"PE32", test::MakePe(false, IconResources()).bytes},
      {"PE32+", test::MakePe(true, IconResources()).bytes},
  };
  for (const auto& row : cases) {
    Image whole;
    // The whole file must be readable first, or the refusals below would prove nothing about the
    // cut.
    ASSERT_TRUE(Read(row.bytes, whole)) << row.label;
    for (std::size_t length = 0; length < row.bytes.size(); ++length) {
      Image image = Sentinel();
      ByteVector cut(row.bytes.begin(), row.bytes.begin() + static_cast<std::ptrdiff_t>(length));
      // ASSERT ends the test at the first length that is wrongly accepted, instead of reporting
      // thousands of them.
      ASSERT_FALSE(Read(cut, image)) << row.label << " cut to " << length;
      ExpectSentinel(image, row.label);
    }
  }
}

TEST(IconReader, RefusesEveryPngCutShortInsideAWholeIcon) {
  // The icon file is whole and its directory gives the image's length: the PNG alone ends early,
  // its end chunk or part of its image data missing.
  const ByteVector png = test::MakePng(12, 12, 6, ByteVector(std::begin(kDynamicHuffmanRgba), std::end(kDynamicHuffmanRgba)));
  // MakeIco takes the entry's size from the shortened PNG, so the bounds of the icon file hold and
  // the fault can be found only while decoding the PNG.
  for (std::size_t length = 0; length < png.size(); ++length) {
    Image image = Sentinel();
    ByteVector cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(length));
    ASSERT_FALSE(Read(IcoWithPng(cut), image)) << "cut to " << length;
    ExpectSentinel(image, "cut PNG");
  }
}

using Damage = std::function<void(ByteVector&)>;

// These return a function instead of changing bytes at once, so a table row can hold the damage
// and apply it later to a fresh copy. Offset and value are captured by copy because they are gone
// by then.
Damage Set8(std::size_t at, std::uint8_t value) { return [=](ByteVector& b) { b.at(at) = value; }; }
Damage Set16At(std::size_t at, std::uint32_t value) { return [=](ByteVector& b) { test::Set16(b, at, value); }; }
Damage Set32At(std::size_t at, std::uint32_t value) { return [=](ByteVector& b) { test::Set32(b, at, value); }; }

void ExpectRefused(const ByteVector& good, const char* label, const Damage& damage) {
  Image image;
  // Reading the undamaged file first ties the refusal to the damage. A failed ASSERT leaves only
  // this function, so the caller goes on with its next row.
  ASSERT_TRUE(Read(good, image)) << "undamaged, for " << label;
  // Damage is done to a copy, so faults do not add up from one row to the next.
  ByteVector bad = good;
  damage(bad);
  image = Sentinel();
  EXPECT_FALSE(Read(bad, image)) << label;
  ExpectSentinel(image, label);
}

TEST(IconReader, RefusesDamagedIcoFiles) {
  // One 2 x 2 4-bit image: directory entry at 6, bitmap header at 22, palette at 62.
  const ByteVector ico = test::MakeIco({{2, 2, 4, test::MakeDib(2, 2, 4, {1, 2, 3, 4})}});
  const std::size_t dib = 22;
  // The entry holds the image's size at +8 and its offset at +12. The image has 120 bytes: a
  // 40-byte header, 16 colours in 64 bytes, two colour rows and two mask rows of 4 bytes each. The
  // size 40 + 64 + 4 therefore leaves one colour row. Heights are stored doubled, so 0xFFFFFFFC is
  // -4, a top-down image of 2 rows, and 514 stands for 257.
  const struct {
    const char* label;
    Damage damage;
  } cases[] = {
      {"reserved word not 0", Set16At(0, 1)},
      {"type 2 (a cursor)", Set16At(2, 2)},
      {"no images", Set16At(4, 0)},
      {"more entries than the file holds", Set16At(4, 4000)},
      {"image past the end", Set32At(6 + 12, 0xFFFFFFF0u)},
      {"image longer than the file", Set32At(6 + 8, 0x7FFFFFFFu)},
      {"image too short for its rows", Set32At(6 + 8, 40 + 64 + 4)},
      {"bitmap header size 12", Set32At(dib, 12)},
      {"bitmap header larger than the image", Set32At(dib, 0x10000)},
      {"width 0", Set32At(dib + 4, 0)},
      {"width 257", Set32At(dib + 4, 257)},
      {"negative width", Set32At(dib + 4, 0xFFFFFFFEu)},
      {"height 0", Set32At(dib + 8, 0)},
      {"top-down rows", Set32At(dib + 8, 0xFFFFFFFCu)},
      {"height 2 x 257", Set32At(dib + 8, 514)},
      {"16 bits a pixel", Set16At(dib + 14, 16)},
      {"0 bits a pixel", Set16At(dib + 14, 0)},
      {"RLE compressed", Set32At(dib + 16, 2)},
      {"bit fields", Set32At(dib + 16, 3)},
      {"4000 colours used", Set32At(dib + 32, 4000)},
      {"a palette that runs past the end", Set32At(dib + 32, 200)},
  };
  for (const auto& row : cases) ExpectRefused(ico, row.label, row.damage);
}

TEST(IconReader, RefusesDamagedPngImages) {
  // The PNG begins at 22: IHDR data at 22 + 16, IDAT length at 22 + 33, its data at 22 + 41.
  const ByteVector ico = IcoWithPng(SmallPng());
  // The signature takes 8 bytes, and a chunk's length and type take 4 each, so IHDR's data begins
  // at 16. With 13 data bytes and the CRC, IDAT begins at 33 and its data at 41. PNG numbers are
  // big-endian: `png` + 11 is the low byte of IHDR's length, and `idat` is the high byte of IDAT's
  // length.
  const std::size_t png = 22, header = png + 16, idat = png + 33, zlib = png + 41;
  const struct {
    const char* label;
    Damage damage;
  } cases[] = {
      {"signature", Set8(png + 1, 'Q')},
      {"first chunk not IHDR", Set8(png + 12, 'X')},
      {"IHDR of 12 bytes", Set8(png + 11, 12)},
      {"width 0", Set32At(header, 0)},
      {"height 2^31", Set8(header + 4, 0x80)},
      {"colour type 5", Set8(header + 9, 5)},
      {"compression method 1", Set8(header + 10, 1)},
      {"filter method 1", Set8(header + 11, 1)},
      {"chunk longer than the file", Set8(idat, 0x7F)},
      {"unknown critical chunk", Set8(idat + 4 + 3, 'X')},
      {"zlib method 7", Set8(zlib, 0x77)},
      {"zlib window of 64 KiB", Set8(zlib, 0x88)},
      {"zlib header check", Set8(zlib + 1, 0x02)},
      {"preset dictionary", Set8(zlib + 1, 0x20 | 0x1C)},  // 0x78 0x3C keeps the header check right
      {"reserved block type", Set8(zlib + 2, 0x07)},
      {"stored block length against its complement", Set8(zlib + 5, 0x00)},
      {"row filter 5", Set8(zlib + 7, 5)},
  };
  for (const auto& row : cases) {
    // Each fault alone, and with every checksum made right again, so that it is the fault itself
    // and not the chunk's CRC that refuses the image.
    ExpectRefused(ico, row.label, row.damage);
    // The joined label is a temporary that lives until the call returns, which is long enough
    // because ExpectRefused uses it only while it runs. The same holds for `row`, captured by
    // reference.
    ExpectRefused(ico, (std::string(row.label) + ", CRCs made right").c_str(), [&row](ByteVector& b) {
      row.damage(b);
      // Must come after the damage. Resealing trusts the lengths it finds, so after damage to a
      // length it writes the CRC where that length points, or stops if the chunk would run past
      // the end.
      test::ResealPngChunks(b, png);
    });
  }
  // The image data's checksum.
  ExpectRefused(ico, "IDAT CRC", [](ByteVector& b) { b.at(b.size() - 12 - 1) ^= 0x01; });
}

TEST(IconReader, RefusesDamagedExecutables) {
  const test::BuiltPe pe = test::MakePe(false, IconResources());
  // These are file offsets, as MakePe returns them, so they can be used directly as positions to
  // damage.
  const std::size_t opt = pe.optionalHeader, sec = pe.sectionTable, root = pe.directories[0];
  // Directories: root, group type, group 1, icon type, icon 1, icon 2. Resources: the group
  // directory, the 16 x 16 image, the 32 x 32 image.
  const std::size_t groupType = pe.directories[1], groupName = pe.directories[2], group = pe.data[0];
  const std::size_t groupData = pe.dataEntries[0], largeData = pe.dataEntries[2];
  // A tree entry at directory + 16 holds the ID and, 4 bytes on, its target counted from the
  // section's start; subtracting 0x200 turns a file offset back into that form. Some rows build
  // loops this way, by pointing an entry at its own or an earlier directory. The resource
  // directory's RVA is at `opt` + 96 + 16. The ID at `group` + 6 + 14 + 12 belongs to the second
  // group entry, the 32 x 32 image that a read for 32 pixels chooses, so the damage there cannot
  // go unnoticed.
  const struct {
    const char* label;
    Damage damage;
  } cases[] = {
      {"no MZ", Set8(0, 'X')},
      {"PE header past the end", Set32At(0x3C, 0xFFFFFFF0u)},
      {"PE header at the last bytes", Set32At(0x3C, static_cast<std::uint32_t>(pe.bytes.size() - 10))},
      {"no PE signature", Set8(0x41, 'F')},
      {"optional header magic", Set16At(opt, 0x10C)},
      {"PE32 read as PE32+", Set16At(opt, 0x20B)},
      {"two data directories", Set32At(opt + 92, 2)},
      {"optional header too short for its directories", Set16At(0x54, 100)},
      {"no resource directory", Set32At(opt + 96 + 16, 0)},
      {"resource directory outside every section", Set32At(opt + 96 + 16, 0x9000)},
      {"no sections", Set16At(0x46, 0)},
      {"more sections than the file holds", Set16At(0x46, 0xFFFF)},
      {"section data past the end", Set32At(sec + 20, 0xFFFFFF00u)},
      {"section data shorter than the tree", Set32At(sec + 16, 16)},
      {"section virtual size shorter than the tree", Set32At(sec + 8, 16)},
      {"section moved away from the tree", Set32At(sec + 12, 0x2000)},
      {"more root entries than the file holds", Set16At(root + 12, 0xFFFF)},
      {"no group icon type", Set32At(root + 16, 15)},
      {"group type pointing at the root", Set32At(root + 16 + 4, 0x80000000u)},
      {"group name pointing at its type", Set32At(groupType + 16 + 4, 0x80000000u | static_cast<std::uint32_t>(groupType - 0x200))},
      {"group type holding data, not a directory", Set32At(root + 16 + 4, 0)},
      {"language entry holding a directory", Set32At(groupName + 16 + 4, 0x80000000u | static_cast<std::uint32_t>(groupName - 0x200))},
      {"group data outside the section", Set32At(groupData, 0x50)},
      {"group data longer than the section", Set32At(groupData + 4, 0x100000)},
      {"group directory type 2", Set16At(group + 2, 2)},
      {"group without images", Set16At(group + 4, 0)},
      {"more group images than its data holds", Set16At(group + 4, 0xFFFF)},
      {"image ID that no icon has", Set16At(group + 6 + 14 + 12, 99)},
      {"image data past the end", Set32At(largeData + 4, 0x10000)},
      {"image with 16 bits a pixel", Set16At(pe.data[2] + 14, 16)},
  };
  for (const auto& row : cases) ExpectRefused(pe.bytes, row.label, row.damage);
}

TEST(IconReader, RefusesFilesThatAreNoIcons) {
  ByteVector elf = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
  elf.resize(64, 0);
  // The running program serves as a real executable in the platform's own format. The check that
  // it is not empty keeps its row from merely repeating the "empty" one.
  std::string self = test::ReadText(platform::Fs().ExecutablePath());
  ByteVector program(self.begin(), self.end());
  ASSERT_FALSE(program.empty());
  std::string text = "[Junk]\nPath=/tmp\n";
  // The PNG and the bitmap are valid images, but outside an icon directory they do not count as
  // icons. The two executables differ in how far a reader gets: the first has a root directory
  // without entries, the second a complete tree that lacks the group icon type.
  const struct {
    const char* label;
    ByteVector bytes;
  } cases[] = {
      {"empty", {}},
      {"an ELF header", elf},
      {"this test program", program},
      {"a text file", ByteVector(text.begin(), text.end())},
      {"MZ alone", {'M', 'Z'}},
      {"a PNG file", SmallPng()},
      {"a bare bitmap", test::SolidDib(2, 2, 0xFFFFFFFF)},
      {"an executable without resources", test::MakePe(false, {}).bytes},
      {"an executable without icons", test::MakePe(false, {{16, u"", 1, 0x409, {1, 2, 3, 4}}}).bytes},
  };
  for (const auto& row : cases) {
    Image image = Sentinel();
    EXPECT_FALSE(Read(row.bytes, image)) << row.label;
    ExpectSentinel(image, row.label);
  }
}

// ---- The icon bitmap ---------------------------------------------------------------------------

int CountOpaque(const TIconBitmap& bitmap) {
  // Counts what IsTransparent denies. Black is the transparent colour, so a pixel painted black is
  // not counted, and the tests avoid black where they measure a drawn area.
  int count = 0;
  for (int y = 0; y < TIconBitmap::kSize; ++y)
    for (int x = 0; x < TIconBitmap::kSize; ++x) count += bitmap.IsTransparent(x, y) ? 0 : 1;
  return count;
}

TEST(IconBitmap, StartsAllTransparent) {
  TIconBitmap bitmap;
  EXPECT_EQ(CountOpaque(bitmap), 0);
}

TEST(IconBitmap, ShrinksByAveragingAreas) {
  // 64 -> 32: every pixel averages a 2 x 2 block of a red and blue checkerboard.
  Image board{64, 64, {}};
  // Each 2 x 2 block holds two red and two blue pixels, so both channels average 127.5 and round
  // up to 0x80.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) board.pixels.push_back((x + y) % 2 ? 0xFFFF0000u : 0xFF0000FFu);
  TIconBitmap bitmap;
  bitmap.Draw(board, {0, 0, 32, 32});
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x800080u);
  EXPECT_EQ(bitmap.Pixel(31, 17), 0x800080u);

  // 48 -> 32: every pixel covers one and a half columns of grey levels 90, 30, 240, repeating.
  Image stripes{48, 48, {}};
  // The first pixel takes column 0 whole and half of column 1, and the second takes the other half
  // and column 2. The pattern repeats every two pixels, so pixel 30 starts at column 45 and equals
  // pixel 0. The stripes are opaque and fully replace the checkerboard drawn before.
  static const std::uint32_t levels[] = {90, 30, 240};
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) stripes.pixels.push_back(0xFF000000u | levels[x % 3] * 0x010101u);
  bitmap.Draw(stripes, {0, 0, 32, 32});
  EXPECT_EQ(bitmap.Pixel(0, 5), 70u * 0x010101u);   // (2 x 90 + 30) / 3
  EXPECT_EQ(bitmap.Pixel(1, 5), 170u * 0x010101u);  // (30 + 2 x 240) / 3
  EXPECT_EQ(bitmap.Pixel(30, 31), 70u * 0x010101u);
}

TEST(IconBitmap, EnlargesByTakingTheNearestPixel) {
  Image small{16, 16, {}};
  // The + 1 in green keeps the pixel at (0, 0) from being black, which the bitmap would treat as
  // transparent.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) small.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 16 + 1) << 8 | static_cast<std::uint32_t>(y * 16));
  TIconBitmap bitmap;
  bitmap.Draw(small, {0, 0, 32, 32});
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(bitmap.Pixel(x, y), static_cast<std::uint32_t>((x / 2) * 16 + 1) << 8 | static_cast<std::uint32_t>((y / 2) * 16))
          << x << "," << y;
}

TEST(IconBitmap, EnlargesByAnUnevenFactorFromPixelCentres) {
  // 3 -> 4 pixels: the centres of the four fall on source pixels 0, 1, 1 and 2.
  TIconBitmap bitmap;
  // The centres fall at 0.375, 1.125, 1.875 and 2.625 in the source. Sampling at the left edges,
  // 0, 0.75, 1.5 and 2.25, would give pixels 0, 0, 1 and 2 instead.
  bitmap.Draw(Image{3, 1, {0xFF0000AAu, 0xFF0000BBu, 0xFF0000CCu}}, {0, 0, 4, 1});
  EXPECT_EQ(bitmap.Pixel(0, 0), 0xAAu);
  EXPECT_EQ(bitmap.Pixel(1, 0), 0xBBu);
  EXPECT_EQ(bitmap.Pixel(2, 0), 0xBBu);
  EXPECT_EQ(bitmap.Pixel(3, 0), 0xCCu);
}

TEST(IconBitmap, BlendsOverTheEarlierPictureByAlpha) {
  const struct {
    const char* label;
    std::uint32_t argb;
    std::uint32_t expected;
  } cases[] = {
      {"half-transparent red over blue", 0x80FF0000u, 0x80007Fu},
      {"fully transparent leaves blue", 0x00FF0000u, 0x0000FFu},
      {"opaque replaces", 0xFF123456u, 0x123456u},
      {"a quarter white", 0x40FFFFFFu, 0x4040FFu},
  };
  // Each row starts from a new bitmap filled with blue, so results do not build up. With alpha
  // 0x80 red becomes 128 and blue keeps 127 of 255. With 0x40 white adds 64 to every channel, and
  // blue returns to 64 + 191 = 255.
  for (const auto& row : cases) {
    TIconBitmap bitmap;
    bitmap.Draw(Solid(32, 32, 0xFF0000FFu), {0, 0, 32, 32});
    bitmap.Draw(Solid(32, 32, row.argb), {0, 0, 32, 32});
    EXPECT_EQ(bitmap.Pixel(7, 9), row.expected) << row.label;
  }
}

TEST(IconBitmap, TransparentPixelsLendNoColourWhenShrunk) {
  // Opaque white beside transparent red, shrunk into one pixel: half-covered white, no pink.
  TIconBitmap bitmap;
  // The colours are weighted by alpha, which leaves white at half coverage, and half of 255 over
  // the empty bitmap rounds to 0x80. Averaging the colours without alpha would count the hidden
  // red and tint the result.
  bitmap.Draw(Image{2, 1, {0xFFFFFFFFu, 0x00FF0000u}}, {0, 0, 1, 1});
  EXPECT_EQ(bitmap.Pixel(0, 0), 0x808080u);
}

TEST(IconBitmap, ClipsToTheBitmap) {
  Image pattern{32, 32, Pattern(32)};
  // Full alpha makes the drawn pixel equal the pattern's colour with no blending. The pattern's
  // blue is 0x40 throughout, so no pixel is black and CountOpaque gives exactly the area drawn.
  for (std::uint32_t& p : pattern.pixels) p |= 0xFF000000u;
  // The rectangles that overlap the bitmap are 32 pixels wide, so nothing is scaled: with the left
  // edge at -16, bitmap pixel 0 shows source pixel 16, and with the edge at 24, pixel 31 shows
  // source pixel 7. Rows with no area skip the pixel check, so their coordinates are mere fillers.
  const struct {
    const char* label;
    TRect rect;
    int opaque;
    int x, y;         // a pixel inside the drawn part
    int sx, sy;       // the pattern pixel it shows
  } cases[] = {
      {"moved up and left", {-16, -16, 16, 16}, 16 * 16, 0, 0, 16, 16},
      {"moved down and right", {24, 24, 56, 56}, 8 * 8, 31, 31, 7, 7},
      {"empty", {10, 10, 10, 20}, 0, 0, 0, 0, 0},
      {"inverted", {20, 20, 10, 10}, 0, 0, 0, 0, 0},
      {"far outside", {100, 100, 132, 132}, 0, 0, 0, 0, 0},
  };
  for (const auto& row : cases) {
    TIconBitmap bitmap;
    bitmap.Draw(pattern, row.rect);
    EXPECT_EQ(CountOpaque(bitmap), row.opaque) << row.label;
    if (row.opaque > 0) {
      EXPECT_EQ(bitmap.Pixel(row.x, row.y), PatternPixel(row.sx, row.sy) & 0xFFFFFFu) << row.label;
    }
  }
  // The largest rectangle there is: a 32 x 32 image enlarged to 2^32 pixels a side.
  TIconBitmap bitmap;
  // The width, INT32_MAX - INT32_MIN, is just under 2^32 and does not fit in a 32-bit int. Bitmap
  // pixel 0 lies 2^31 pixels from the left edge, halfway across, so it shows source pixel 16.
  bitmap.Draw(pattern, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  EXPECT_EQ(CountOpaque(bitmap), 32 * 32);
  EXPECT_EQ(bitmap.Pixel(0, 0), PatternPixel(16, 16) & 0xFFFFFFu);
}

TEST(IconBitmap, OpaqueBlackBecomesTransparent) {
  // Black is the bitmap's transparent colour, also where an icon paints it.
  TIconBitmap bitmap;
  bitmap.Draw(Solid(32, 32, 0xFF00FF00u), {0, 0, 32, 32});
  // One black pixel over solid green must leave a hole: the earlier green may not survive, and the
  // neighbouring pixels may not change.
  bitmap.Draw(Image{1, 1, {0xFF000000u}}, {0, 0, 1, 1});
  EXPECT_TRUE(bitmap.IsTransparent(0, 0));
  EXPECT_EQ(CountOpaque(bitmap), 32 * 32 - 1);
}

TEST(IconBitmap, IgnoresMalformedImages) {
  // In the negative case width times height is 1, which matches the single pixel given, so
  // comparing the pixel count with the product is not enough to reject it.
  const struct {
    const char* label;
    Image image;
  } cases[] = {
      {"empty", Image{}},
      {"fewer pixels than its size", Image{2, 2, {0xFFFFFFFFu}}},
      {"more pixels than its size", Image{1, 1, {0xFFFFFFFFu, 0xFFFFFFFFu}}},
      {"negative size", Image{-1, -1, {0xFFFFFFFFu}}},
  };
  for (const auto& row : cases) {
    TIconBitmap bitmap;
    bitmap.Draw(row.image, {0, 0, 32, 32});
    EXPECT_EQ(CountOpaque(bitmap), 0) << row.label;
  }
}

// ---- The program's icon and a location's icon source ------------------------------------------

TEST(ProgramIcon, IsTheBuiltInIconAt32Pixels) {
  const Image& icon = ProgramIcon();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  TIconBitmap bitmap;
  bitmap.Draw(icon, {0, 0, 32, 32});
  EXPECT_GT(CountOpaque(bitmap), 0);
  EXPECT_LT(CountOpaque(bitmap), 32 * 32);  // a round picture with transparent corners
  // Both calls must give the same object, not a new copy for each caller.
  EXPECT_EQ(&ProgramIcon(), &icon);
}

TEST(JunkItemIcon, NewItemShowsTheProgramIcon) {
  TIconBitmap expected;
  // Drawn the same way as an item's starting icon is expected to be, so the two bitmaps can be
  // compared whole.
  expected.Draw(ProgramIcon(), {0, 0, 32, 32});
  TJunkItem item;
  EXPECT_TRUE(item.Icon() == expected);
  EXPECT_EQ(item.IconRect(), (TRect{0, 0, 32, 32}));
}

TEST(JunkItemIcon, IconSourceDrawsTheFilesIconOverTheProgramIcon) {
  test::TempDir dir;
  TIconBitmap programIcon;
  programIcon.Draw(ProgramIcon(), {0, 0, 32, 32});
  // A green ring: its transparent centre keeps the program's icon visible.
  std::vector<std::uint32_t> ring(32 * 32, 0xFF00FF00u);
  // The hole covers columns and rows 8 to 23. Its pixels are 0 while the ring has full alpha, so
  // the image counts as having an alpha channel and the hole stays see-through although its mask
  // bits are 0.
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x) ring[static_cast<std::size_t>(y * 32 + x)] = 0;
  WriteBytes(dir / "ring.ico", test::MakeIco({{32, 32, 32, test::MakeDib(32, 32, 32, ring)}}));
  WriteBytes(dir / "tool.exe", test::MakePe(true, IconResources()).bytes);
  test::WriteText(dir / "notes.txt", "not an icon");
  test::WriteText(dir / "empty.ico", "");
  test::MakeFolder(dir / "folder.ico");
  test::WriteText(dir / "program", test::ReadText(platform::Fs().ExecutablePath()));

  // In the executable the 32 x 32 image is green and the 16 x 16 one red, so the green corner also
  // shows which size an item asks for. The rows without an icon leave the program's icon exactly
  // as it was.
  const struct {
    const char* label;
    std::string source;
    bool changes;
    std::uint32_t corner;  // pixel (0, 0) afterwards, when it changes
  } cases[] = {
      {"an .ico file", "ring.ico", true, 0x00FF00},
      {"a Windows executable", "tool.exe", true, 0x00FF00},
      {"a folder", "folder.ico", false, 0},
      {"a missing file", "missing.ico", false, 0},
      {"nothing", "", false, 0},
      {"this test program, which holds no icon", "program", false, 0},
      {"a text file", "notes.txt", false, 0},
      {"an empty file", "empty.ico", false, 0},
  };
  for (const auto& row : cases) {
    TJunkItem item;
    // An empty source is passed as an empty string, not joined to the folder's path, so that row
    // tests having no source at all.
    std::string source = row.source.empty() ? "" : dir / row.source;
    item.SetIconSource(source);
    // The path is kept even when no icon could be read from it.
    EXPECT_EQ(item.IconSource(), source) << row.label;
    EXPECT_EQ(!(item.Icon() == programIcon), row.changes) << row.label;
    if (row.changes) {
      EXPECT_EQ(item.Icon().Pixel(0, 0), row.corner) << row.label;
    }
  }

  TJunkItem item;
  item.SetIconSource(dir / "ring.ico");
  // Pixel (16, 16) lies inside the hole, so it must still show what was drawn before the ring.
  EXPECT_EQ(item.Icon().Pixel(16, 16), programIcon.Pixel(16, 16)) << "the program's icon shows through the ring";
}

#ifndef _WIN32
TEST(IconFile, NeverBlocksOnOrReadsSpecialFiles) {
  test::TempDir dir;
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a reader
  // that simply opened the path would hang the test.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  test::MakeFolder(dir / "folder");
  // The device opens and reads as empty, the folder is no regular file and the last path does not
  // exist. Each must fail without touching the image.
  for (const std::string& path : {dir / "fifo", dir / "folder", std::string("/dev/null"), dir / "missing"}) {
    Image image = Sentinel();
    EXPECT_FALSE(platform::Fs().ExtractFirstIcon(path, image)) << path;
    ExpectSentinel(image, path);
  }
}
#endif

}  // namespace
}  // namespace brisko
