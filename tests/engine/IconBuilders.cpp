/*
 * Turns plain parameters into the bytes of bitmaps, .ico files, PNG files and Windows executables.
 * Put helpers append a field, and Set helpers overwrite one whose value is known only later, such
 * as an offset in the resource tree. The pieces nest: bitmap or PNG bytes become the images of an
 * .ico file or the resources of an executable. Icon, bitmap and executable fields are
 * little-endian, while PNG fields and the zlib checksum are big-endian. Sizes and contents passed
 * in are mostly taken as given, so the caller has to keep them consistent.
 */
#include "IconBuilders.h"

#include <algorithm>

namespace brisko::test {

// Keeps the low 16 bits and drops the rest without complaint: 0x12345 is stored as 45 23.
void Put16(ByteVector& bytes, std::uint32_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(ByteVector& bytes, std::uint32_t value) {
  Put16(bytes, value & 0xFFFFu);
  Put16(bytes, value >> 16);
}

// Overwrites bytes that already exist. at() throws when the field does not fit, so a wrong offset
// stops the test instead of growing the file.
void Set16(ByteVector& bytes, std::size_t at, std::uint32_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void Set32(ByteVector& bytes, std::size_t at, std::uint32_t value) {
  Set16(bytes, at, value & 0xFFFFu);
  Set16(bytes, at + 2, value >> 16);
}

namespace {

void PutBigEndian32(ByteVector& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Counts from the start of the vector, so the result is aligned only relative to whatever the
// vector begins with, here the resource section.
void PadTo4(ByteVector& bytes) {
  while (bytes.size() % 4 != 0) bytes.push_back(0);
}

// One stored row: pixels packed most significant bits first (below 8 bits) or as B, G, R(, A).
void PutRow(ByteVector& out, const std::vector<std::uint32_t>& values, std::size_t first, int width, int bits) {
  std::size_t start = out.size();
  // Taking the low byte first turns 0xAARRGGBB into B, G, R, A. At 24 bits the loop stops after
  // three bytes and the top byte is ignored.
  if (bits >= 24) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t v = values[first + static_cast<std::size_t>(x)];
      for (int c = 0; c < bits / 8; ++c) out.push_back(static_cast<std::uint8_t>(v >> (8 * c)));
    }
  } else {
    // Depths in this branch must divide 8, so that a whole number of pixels fills a byte.
    int perByte = 8 / bits;
    for (int x = 0; x < width; x += perByte) {
      std::uint8_t byte = 0;
      // Three 4-bit values 1, 2, 3 give 0x12 and 0x30, then two zero bytes of padding. Values are
      // not masked, so one too large for its depth would spill into its neighbour's bits.
      for (int k = 0; k < perByte && x + k < width; ++k)
        byte = static_cast<std::uint8_t>(byte | values[first + static_cast<std::size_t>(x + k)] << (8 - bits * (k + 1)));
      out.push_back(byte);
    }
  }
  while ((out.size() - start) % 4 != 0) out.push_back(0);
}

// The complement on entry undoes the one on exit, so passing an earlier result as `crc` continues
// it. PngChunk uses this to cover type and data held in two buffers.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, which applies the
    // polynomial without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

ByteVector MakeDib(int width, int height, int bits, const std::vector<std::uint32_t>& values,
                   const std::vector<bool>& transparent, const std::vector<std::uint32_t>& palette) {
  ByteVector out;
  std::size_t fullPalette = bits <= 8 ? std::size_t{1} << bits : 0;
  // A count of 0 in the header stands for the full palette. An empty palette at 4 bits therefore
  // writes 0 here and 16 black entries below, while two colours write 2 and just those two.
  std::size_t coloursUsed = palette.size() < fullPalette ? palette.size() : 0;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height * 2));
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(coloursUsed));
  Put32(out, 0);
  std::size_t paletteEntries = coloursUsed != 0 ? coloursUsed : fullPalette;
  for (std::size_t i = 0; i < paletteEntries; ++i) Put32(out, i < palette.size() ? palette[i] : 0);
  for (int y = height - 1; y >= 0; --y) PutRow(out, values, static_cast<std::size_t>(y * width), width, bits);
  // Starting from zeros lets `transparent` be empty or short: pixels it does not reach keep mask
  // bit 0. The mask goes through PutRow at depth 1, so a row of 2 pixels still takes 4 bytes.
  std::vector<std::uint32_t> mask(static_cast<std::size_t>(width * height), 0);
  for (std::size_t i = 0; i < transparent.size() && i < mask.size(); ++i) mask[i] = transparent[i] ? 1 : 0;
  for (int y = height - 1; y >= 0; --y) PutRow(out, mask, static_cast<std::size_t>(y * width), width, 1);
  return out;
}

ByteVector SolidDib(int width, int height, std::uint32_t argb) {
  return MakeDib(width, height, 32, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), argb));
}

ByteVector MakeIco(const std::vector<IcoImage>& images) {
  ByteVector out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(images.size()));
  // Image data begins after the 6-byte header and 16 bytes per entry, at 22 for one image. The
  // offset then grows by each image's size, which holds only because the data is appended below in
  // the same order.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const IcoImage& image : images) {
    // The field is one byte wide, and 256 is stored as 0.
    out.push_back(static_cast<std::uint8_t>(image.width == 256 ? 0 : image.width));
    out.push_back(static_cast<std::uint8_t>(image.height == 256 ? 0 : image.height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(image.bits));
    Put32(out, static_cast<std::uint32_t>(image.data.size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(image.data.size());
  }
  for (const IcoImage& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

ByteVector ZlibStored(const ByteVector& raw, std::size_t blockSize) {
  ByteVector out = {0x78, 0x01};
  std::size_t pos = 0;
  // The body runs once even for empty input, because the stream needs a final block. `blockSize`
  // must lie between 1 and 65535: the length field has 16 bits, and 0 would make no progress.
  // Seven bytes with a block size of 3 give blocks of 3, 3 and 1.
  do {
    std::size_t length = std::min(blockSize, raw.size() - pos);
    bool last = pos + length == raw.size();
    out.push_back(last ? 1 : 0);
    Put16(out, static_cast<std::uint32_t>(length));
    Put16(out, static_cast<std::uint32_t>(~length & 0xFFFFu));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
               raw.begin() + static_cast<std::ptrdiff_t>(pos + length));
    pos += length;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes: `a` sums the bytes starting from 1, `b` sums the
  // successive values of `a`, both modulo 65521.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian32(out, b << 16 | a);
  return out;
}

ByteVector PngChunk(const std::string& type, const ByteVector& data) {
  ByteVector out;
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers type and data but not the length field. The inner call reads the type back from
  // `out` at offset 4, so `type` must have exactly four characters.
  PutBigEndian32(out, Crc32(data.data(), data.size(), Crc32(out.data() + 4, 4)));
  return out;
}

ByteVector MakePng(int width, int height, int colourType, const ByteVector& zlibData, const ByteVector& palette,
                   const ByteVector& transparency, int idatParts) {
  ByteVector out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto append = [&out](const ByteVector& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };
  ByteVector header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, static_cast<std::uint8_t>(colourType), 0, 0, 0});
  append(PngChunk("IHDR", header));
  if (!palette.empty()) append(PngChunk("PLTE", palette));
  if (!transparency.empty()) append(PngChunk("tRNS", transparency));
  // Rounds up, so the last part may be shorter, and fewer chunks than asked can result: 10 bytes
  // in 3 parts give 4, 4 and 2, but 4 bytes in 3 parts give 2 and 2. Empty data gives no IDAT
  // chunk.
  std::size_t part = (zlibData.size() + static_cast<std::size_t>(idatParts) - 1) / static_cast<std::size_t>(idatParts);
  for (std::size_t pos = 0; pos < zlibData.size(); pos += part) {
    std::size_t end = std::min(zlibData.size(), pos + part);
    append(PngChunk("IDAT", ByteVector(zlibData.begin() + static_cast<std::ptrdiff_t>(pos),
                                       zlibData.begin() + static_cast<std::ptrdiff_t>(end))));
  }
  append(PngChunk("IEND", {}));
  return out;
}

namespace {

// The PNG signature, and the IHDR chunk's data right after it.
constexpr std::size_t kPngSignatureSize = 8;
constexpr std::size_t kIhdrData = kPngSignatureSize + 8;
// Ends after the 13 data bytes and the CRC, at offset 33, where the next chunk begins.
constexpr std::size_t kIhdrEnd = kIhdrData + 13 + 4;

std::uint32_t BigEndian32(const ByteVector& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes.at(at)) << 24 | static_cast<std::uint32_t>(bytes.at(at + 1)) << 16 |
         static_cast<std::uint32_t>(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

}  // namespace

ByteVector WithPngHeader(ByteVector png, int bitDepth, int interlace) {
  png.at(kIhdrData + 8) = static_cast<std::uint8_t>(bitDepth);
  png.at(kIhdrData + 12) = static_cast<std::uint8_t>(interlace);
  // Recomputes the CRC of the other chunks too, so a checksum broken on purpose has to be broken
  // after this call.
  ResealPngChunks(png, 0);
  return png;
}

ByteVector WithChunksAfterHeader(const ByteVector& png, const ByteVector& chunks) {
  ByteVector out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(kIhdrEnd));
  out.insert(out.end(), chunks.begin(), chunks.end());
  out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(kIhdrEnd), png.end());
  return out;
}

void ResealPngChunks(ByteVector& bytes, std::size_t start) {
  std::size_t pos = start + kPngSignatureSize;
  while (pos + 12 <= bytes.size()) {
    std::size_t length = BigEndian32(bytes, pos);
    // The loop condition guarantees that the subtraction cannot wrap. Adding `length` to `pos`
    // instead could overflow where size_t has 32 bits.
    if (length > bytes.size() - pos - 12) return;
    std::uint32_t crc = Crc32(bytes.data() + pos + 4, 4 + length);
    for (int i = 0; i < 4; ++i) bytes[pos + 8 + length + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    // Tested after the CRC is written, so IEND gets its own as well. Stopping here leaves bytes
    // that follow the PNG in a larger file untouched.
    bool last = bytes[pos + 4] == 'I' && bytes[pos + 5] == 'E' && bytes[pos + 6] == 'N' && bytes[pos + 7] == 'D';
    if (last) return;
    pos += 12 + length;
  }
}

ByteVector MakeGroupIcon(const std::vector<GroupEntry>& entries) {
  ByteVector out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  for (const GroupEntry& e : entries) {
    out.push_back(static_cast<std::uint8_t>(e.width == 256 ? 0 : e.width));
    out.push_back(static_cast<std::uint8_t>(e.height == 256 ? 0 : e.height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(e.bits));
    Put32(out, e.size);
    // Where an .ico entry ends in a 32-bit file offset, this one ends in the 16-bit ID of the icon
    // resource, so an entry takes 14 bytes instead of 16.
    Put16(out, e.id);
  }
  return out;
}

namespace {

constexpr std::size_t kSectionFileOffset = 0x200;
constexpr std::uint32_t kSectionRva = 0x1000;

struct LanguageNode {
  std::uint16_t language;
  std::size_t resource;
};
struct NameNode {
  std::u16string name;
  std::uint16_t id;
  std::vector<LanguageNode> languages;
};
struct TypeNode {
  std::uint16_t type;
  std::vector<NameNode> names;
};

// Groups the flat list into type, name and language levels by linear search, which keeps the order
// of first appearance; a sorted map would lose it. `resource` remembers the index in the list
// given. Two resources alike in type, name and language get two entries.
std::vector<TypeNode> Tree(const std::vector<PeResource>& resources) {
  std::vector<TypeNode> types;
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const PeResource& r = resources[i];
    auto type = std::find_if(types.begin(), types.end(), [&](const TypeNode& t) { return t.type == r.type; });
    if (type == types.end()) type = types.insert(types.end(), TypeNode{r.type, {}});
    auto name = std::find_if(type->names.begin(), type->names.end(),
                             [&](const NameNode& n) { return n.name == r.name && (!n.name.empty() || n.id == r.id); });
    if (name == type->names.end()) name = type->names.insert(type->names.end(), NameNode{r.name, r.id, {}});
    name->languages.push_back({r.language, i});
  }
  // A directory lists its named entries before its numbered ones. The partition is stable, so each
  // group keeps the order given.
  for (TypeNode& t : types)
    std::stable_partition(t.names.begin(), t.names.end(), [](const NameNode& n) { return !n.name.empty(); });
  return types;
}

// The resource section's bytes; offsets recorded in `pe` are relative to the section here.
ByteVector ResourceSection(const std::vector<PeResource>& resources, BuiltPe& pe) {
  // The section is laid out as directories, data entries, name strings and data. For a group icon
  // with two images, directories fill offsets 0 to 159, the three data entries 160 to 207, and the
  // group's data begins at 208.
  std::vector<TypeNode> types = Tree(resources);
  ByteVector r;
  // Reserves a zeroed directory of 16 bytes plus 8 per entry and returns its offset. Offsets stay
  // valid while `r` grows, where pointers would not.
  auto directory = [&](std::size_t named, std::size_t ids) {
    std::size_t at = r.size();
    r.resize(at + 16 + (named + ids) * 8);
    Set16(r, at + 12, static_cast<std::uint32_t>(named));
    Set16(r, at + 14, static_cast<std::uint32_t>(ids));
    pe.directories.push_back(at);
    return at;
  };
  auto entry = [&](std::size_t dir, std::size_t i) { return dir + 16 + i * 8; };
  std::vector<std::pair<std::size_t, std::u16string>> namesToWrite;
  std::vector<std::size_t> languageEntry(resources.size());

  std::size_t root = directory(0, types.size());
  for (std::size_t t = 0; t < types.size(); ++t) {
    auto& names = types[t].names;
    std::size_t named = static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const NameNode& n) { return !n.name.empty(); }));
    std::size_t typeDir = directory(named, names.size() - named);
    Set32(r, entry(root, t), types[t].type);
    // The high bit marks a subdirectory. Language entries lack it because they lead to a data
    // entry.
    Set32(r, entry(root, t) + 4, 0x80000000u | static_cast<std::uint32_t>(typeDir));
    for (std::size_t n = 0; n < names.size(); ++n) {
      std::size_t nameDir = directory(0, names[n].languages.size());
      if (names[n].name.empty()) Set32(r, entry(typeDir, n), names[n].id);
      else namesToWrite.emplace_back(entry(typeDir, n), names[n].name);
      Set32(r, entry(typeDir, n) + 4, 0x80000000u | static_cast<std::uint32_t>(nameDir));
      for (std::size_t l = 0; l < names[n].languages.size(); ++l) {
        Set32(r, entry(nameDir, l), names[n].languages[l].language);
        languageEntry[names[n].languages[l].resource] = entry(nameDir, l);
      }
    }
  }
  for (std::size_t i = 0; i < resources.size(); ++i) {
    pe.dataEntries.push_back(r.size());
    // Data entries follow the order of `resources`, not of the tree, so `languageEntry` is needed
    // to find the entry that leads to each one.
    Set32(r, languageEntry[i] + 4, static_cast<std::uint32_t>(r.size()));
    r.resize(r.size() + 16);
  }
  for (const auto& [at, name] : namesToWrite) {
    Set32(r, at, 0x80000000u | static_cast<std::uint32_t>(r.size()));
    Put16(r, static_cast<std::uint32_t>(name.size()));
    for (char16_t c : name) Put16(r, c);
  }
  for (std::size_t i = 0; i < resources.size(); ++i) {
    PadTo4(r);
    pe.data.push_back(r.size());
    // Unlike the tree's offsets, which count from the section's start, a data entry holds an RVA.
    // Padding comes before the data, so nothing follows the last resource.
    Set32(r, pe.dataEntries[i], kSectionRva + static_cast<std::uint32_t>(r.size()));
    Set32(r, pe.dataEntries[i] + 4, static_cast<std::uint32_t>(resources[i].data.size()));
    r.insert(r.end(), resources[i].data.begin(), resources[i].data.end());
  }
  return r;
}

}  // namespace

BuiltPe MakePe(bool pe32Plus, const std::vector<PeResource>& resources) {
  BuiltPe pe;
  // Built before the headers, which state its size.
  ByteVector section = ResourceSection(resources, pe);
  ByteVector& b = pe.bytes;
  b.assign(kSectionFileOffset, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Set32(b, 0x3C, 0x40);
  Set32(b, 0x40, 0x00004550);  // "PE\0\0"
  // The optional header is 96 bytes for PE32 or 112 for PE32+, plus 16 data directories of 8
  // bytes.
  std::uint32_t optionalSize = pe32Plus ? 240 : 224;
  Set16(b, 0x44, pe32Plus ? 0x8664 : 0x14C);
  Set16(b, 0x46, 1);
  Set16(b, 0x54, optionalSize);
  Set16(b, 0x56, 0x0102);
  pe.optionalHeader = 0x58;
  Set16(b, pe.optionalHeader, pe32Plus ? 0x20B : 0x10B);
  std::size_t directories = pe.optionalHeader + (pe32Plus ? 112 : 96);
  Set32(b, directories - 4, 16);  // NumberOfRvaAndSizes
  // Index 2 is the resource directory. The others stay 0 from the assign above.
  Set32(b, directories + 2 * 8, kSectionRva);
  Set32(b, directories + 2 * 8 + 4, static_cast<std::uint32_t>(section.size()));
  pe.sectionTable = pe.optionalHeader + optionalSize;
  const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  std::copy(name, name + 8, b.begin() + static_cast<std::ptrdiff_t>(pe.sectionTable));
  Set32(b, pe.sectionTable + 8, static_cast<std::uint32_t>(section.size()));
  Set32(b, pe.sectionTable + 12, kSectionRva);
  Set32(b, pe.sectionTable + 16, static_cast<std::uint32_t>(section.size()));
  Set32(b, pe.sectionTable + 20, kSectionFileOffset);
  Set32(b, pe.sectionTable + 36, 0x40000040);  // initialised data, readable
  b.insert(b.end(), section.begin(), section.end());
  // ResourceSection recorded offsets within the section. The two header offsets are file offsets
  // already and must not be moved.
  for (auto* offsets : {&pe.directories, &pe.dataEntries, &pe.data})
    for (std::size_t& at : *offsets) at += kSectionFileOffset;
  return pe;
}

}  // namespace brisko::test
