#include "IconReader.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <vector>

#include "PngImage.h"

namespace brisko {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Icons larger than this on either side are refused, which bounds every decoded picture.
constexpr int kMaxSide = 256;

constexpr std::uint16_t kResourceIcon = 3;
constexpr std::uint16_t kResourceGroupIcon = 14;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}
std::int32_t LeInt32(const std::uint8_t* p) { return static_cast<std::int32_t>(Le32(p)); }

// The `length` bytes at `offset`, or nothing when they do not all lie inside `bytes`.
std::optional<Bytes> Slice(Bytes bytes, std::uint64_t offset, std::uint64_t length) {
  if (offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
  return bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// ---- Choosing among the sizes of one icon --------------------------------------------------

// One image of an icon as its directory describes it.
struct DirEntry {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::uint32_t location = 0;  // file offset (.ico) or RT_ICON resource ID (executable)
  std::uint32_t length = 0;
};

// A directory's width or height byte: 0 stands for 256.
int Side(std::uint8_t value) { return value == 0 ? 256 : value; }

// The colour depth of an entry: its bit count, or when that is 0 the depth its colour count
// implies (0 colours meaning 256 or more).
int EntryBits(std::uint16_t bitCount, std::uint8_t colourCount) {
  if (bitCount != 0) return bitCount;
  if (colourCount == 0) return 8;
  int bits = 1;
  while ((1 << bits) < colourCount) ++bits;
  return bits;
}

// How well an entry fits want x want; smaller is better. The exact size comes first, then any
// image at least as large on both sides (the closest first: it is scaled down), then smaller
// images (the closest first: they must be scaled up).
int Misfit(const DirEntry& e, int want) {
  int distance = std::abs(e.width - want) + std::abs(e.height - want);
  if (distance == 0) return 0;
  bool scaledDown = e.width >= want && e.height >= want;
  return (scaledDown ? 1 : 1024) + distance;
}

// The index of the entry that best fits want x want; among equal fits the deepest colour, then
// the first listed. `entries` is not empty.
std::size_t BestEntry(const std::vector<DirEntry>& entries, int want) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    int misfit = Misfit(entries[i], want), bestMisfit = Misfit(entries[best], want);
    if (misfit < bestMisfit || (misfit == bestMisfit && entries[i].bits > entries[best].bits)) best = i;
  }
  return best;
}

// Reads the entries of an icon directory (ICONDIR of .ico files, GRPICONDIR of executables):
// reserved 0, type 1, a count, then `entrySize` bytes per entry. Nothing when the header is not
// an icon's or the entries do not fit.
std::optional<std::vector<DirEntry>> ReadDirectory(Bytes bytes, std::size_t entrySize, bool inExecutable) {
  auto header = Slice(bytes, 0, 6);
  if (!header || Le16(header->data()) != 0 || Le16(header->data() + 2) != 1) return std::nullopt;
  std::size_t count = Le16(header->data() + 4);
  auto table = Slice(bytes, 6, count * entrySize);
  if (count == 0 || !table) return std::nullopt;
  std::vector<DirEntry> entries(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* e = table->data() + i * entrySize;
    entries[i].width = Side(e[0]);
    entries[i].height = Side(e[1]);
    entries[i].bits = EntryBits(Le16(e + 6), e[2]);
    entries[i].length = Le32(e + 8);
    entries[i].location = inExecutable ? Le16(e + 12) : Le32(e + 12);
  }
  return entries;
}

// ---- Device-independent bitmaps ------------------------------------------------------------

struct DibHeader {
  int width = 0;
  int height = 0;  // of the picture: half the stored height, which includes the AND mask
  int bits = 0;
  std::size_t paletteOffset = 0;
  std::size_t paletteCount = 0;
};

std::optional<DibHeader> ReadDibHeader(Bytes data) {
  auto fixed = Slice(data, 0, 40);
  if (!fixed) return std::nullopt;
  const std::uint8_t* h = fixed->data();
  std::uint32_t headerSize = Le32(h);
  std::int32_t width = LeInt32(h + 4), storedHeight = LeInt32(h + 8);
  std::uint16_t bits = Le16(h + 14);
  std::uint32_t compression = Le32(h + 16), coloursUsed = Le32(h + 32);
  if (headerSize < 40 || headerSize > data.size()) return std::nullopt;
  if (width < 1 || width > kMaxSide || storedHeight < 2 || storedHeight / 2 > kMaxSide) return std::nullopt;
  if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return std::nullopt;
  if (coloursUsed > 256) return std::nullopt;
  // Up to 8 bits a palette is always there (full size when the count is 0); above, only as long
  // as the header says, and it is skipped.
  std::size_t palette = bits <= 8 && coloursUsed == 0 ? std::size_t{1} << bits : coloursUsed;
  return DibHeader{width, storedHeight / 2, bits, headerSize, palette};
}

std::size_t RowBytes(int width, int bits) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
}

// The colour (0xRRGGBB) of pixel x in a stored row.
std::uint32_t DibColour(const std::uint8_t* row, int x, const DibHeader& h, Bytes palette) {
  if (h.bits >= 24) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(h.bits / 8);
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
  }
  std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(h.bits);
  unsigned index = (row[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1u);
  if (index >= h.paletteCount) return 0;
  const std::uint8_t* p = palette.data() + index * 4;
  return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// True when a 32-bit image carries alpha; one whose alpha bytes are all 0 relies on its mask.
bool HasAlpha(Bytes colours, const DibHeader& h) {
  if (h.bits != 32) return false;
  for (std::size_t i = 3; i < colours.size(); i += 4)
    if (colours[i] != 0) return true;
  return false;
}

bool MaskBit(Bytes mask, std::size_t maskRow, int x, int y, int height) {
  std::uint8_t byte = mask[static_cast<std::size_t>(height - 1 - y) * maskRow + static_cast<std::size_t>(x) / 8];
  return (byte >> (7 - x % 8)) & 1u;
}

bool DecodeDib(Bytes data, platform::Image& out) {
  std::optional<DibHeader> h = ReadDibHeader(data);
  if (!h) return false;
  auto palette = Slice(data, h->paletteOffset, h->paletteCount * 4);
  if (!palette) return false;
  std::size_t colourRow = RowBytes(h->width, h->bits), maskRow = RowBytes(h->width, 1);
  std::size_t colourOffset = h->paletteOffset + palette->size();
  auto colours = Slice(data, colourOffset, colourRow * static_cast<std::size_t>(h->height));
  if (!colours) return false;
  bool alpha = HasAlpha(*colours, *h);
  auto mask = Slice(data, colourOffset + colours->size(), maskRow * static_cast<std::size_t>(h->height));
  if (!alpha && !mask) return false;

  platform::Image image{h->width, h->height, {}};
  image.pixels.resize(static_cast<std::size_t>(h->width) * static_cast<std::size_t>(h->height));
  for (int y = 0; y < h->height; ++y) {
    // Rows are stored bottom up.
    const std::uint8_t* row = colours->data() + static_cast<std::size_t>(h->height - 1 - y) * colourRow;
    for (int x = 0; x < h->width; ++x) {
      std::uint32_t pixel;
      // Where the mask is set the pixel is left out. (A colour there would invert the screen on
      // Windows, which a picture with alpha cannot express.)
      if (alpha) pixel = static_cast<std::uint32_t>(row[x * 4 + 3]) << 24 | DibColour(row, x, *h, *palette);
      else pixel = MaskBit(*mask, maskRow, x, y, h->height) ? 0 : 0xFF000000u | DibColour(row, x, *h, *palette);
      image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(h->width) + static_cast<std::size_t>(x)] = pixel;
    }
  }
  out = std::move(image);
  return true;
}

// One image of an icon: a PNG file or a bitmap without its file header.
bool DecodeIconImage(Bytes data, platform::Image& out) {
  return IsPng(data) ? DecodePng(data, out, kMaxSide) : DecodeDib(data, out);
}

// ---- .ico files ----------------------------------------------------------------------------

bool IsIco(Bytes bytes) { return bytes.size() >= 4 && Le16(bytes.data()) == 0 && Le16(bytes.data() + 2) == 1; }

bool ReadIco(Bytes bytes, platform::Image& out, int want) {
  auto entries = ReadDirectory(bytes, 16, false);
  if (!entries) return false;
  const DirEntry& best = (*entries)[BestEntry(*entries, want)];
  auto data = Slice(bytes, best.location, best.length);
  return data && DecodeIconImage(*data, out);
}

// ---- Windows executables (PE) --------------------------------------------------------------

struct Section {
  std::uint32_t address = 0;   // RVA of its first byte
  std::uint32_t fileSize = 0;  // bytes of it that the file holds
  std::uint32_t fileOffset = 0;
};

// The parts of a PE file that the resource walk needs.
class PeFile {
 public:
  static std::optional<PeFile> Open(Bytes bytes);

  // The `length` bytes at an RVA, when they lie in the file part of one section.
  std::optional<Bytes> At(std::uint64_t rva, std::uint64_t length) const {
    for (const Section& s : sections_) {
      if (rva < s.address || rva - s.address >= s.fileSize) continue;
      std::uint64_t inside = rva - s.address;
      if (length > s.fileSize - inside) return std::nullopt;
      return Slice(bytes_, s.fileOffset + inside, length);
    }
    return std::nullopt;
  }
  std::uint32_t ResourceRva() const { return resourceRva_; }

 private:
  Bytes bytes_;
  std::vector<Section> sections_;
  std::uint32_t resourceRva_ = 0;
};

// The RVA of the resource directory from the optional header, or nothing when there is none.
std::optional<std::uint32_t> ResourceDirectoryRva(Bytes optional) {
  if (optional.size() < 2) return std::nullopt;
  std::uint16_t magic = Le16(optional.data());
  std::size_t countOffset = magic == 0x10B ? 92 : magic == 0x20B ? 108 : 0;  // PE32 : PE32+
  if (countOffset == 0) return std::nullopt;
  auto directories = Slice(optional, countOffset, 4 + 3 * 8);
  if (!directories || Le32(directories->data()) < 3) return std::nullopt;
  std::uint32_t rva = Le32(directories->data() + 4 + 2 * 8);
  if (rva == 0) return std::nullopt;
  return rva;
}

std::optional<PeFile> PeFile::Open(Bytes bytes) {
  auto dos = Slice(bytes, 0, 64);
  if (!dos || (*dos)[0] != 'M' || (*dos)[1] != 'Z') return std::nullopt;
  std::uint32_t peOffset = Le32(dos->data() + 0x3C);
  auto coff = Slice(bytes, peOffset, 24);
  if (!coff || Le32(coff->data()) != 0x00004550) return std::nullopt;  // "PE\0\0"
  std::size_t sectionCount = Le16(coff->data() + 6), optionalSize = Le16(coff->data() + 20);
  auto optional = Slice(bytes, std::uint64_t{peOffset} + 24, optionalSize);
  if (!optional) return std::nullopt;
  std::optional<std::uint32_t> resources = ResourceDirectoryRva(*optional);
  auto table = Slice(bytes, std::uint64_t{peOffset} + 24 + optionalSize, sectionCount * 40);
  if (!resources || !table) return std::nullopt;

  PeFile pe;
  pe.bytes_ = bytes;
  pe.resourceRva_ = *resources;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::uint8_t* s = table->data() + i * 40;
    std::uint32_t virtualSize = Le32(s + 8), rawSize = Le32(s + 16);
    // Bytes past the virtual size are padding; a virtual size of 0 means the raw size.
    std::uint32_t fileSize = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;
    pe.sections_.push_back({Le32(s + 12), fileSize, Le32(s + 20)});
  }
  return pe;
}

// One entry of a resource directory. Offsets count from the start of the resource directory.
struct ResourceEntry {
  bool named = false;
  std::uint16_t id = 0;
  bool isDirectory = false;
  std::uint32_t offset = 0;
};

// The entries of the resource directory at `offset`, named ones first as the file lists them.
// At most 2 x 65535 entries, each checked to lie inside the file.
class ResourceDirectory {
 public:
  static std::optional<ResourceDirectory> At(const PeFile& pe, std::uint32_t offset) {
    auto header = pe.At(std::uint64_t{pe.ResourceRva()} + offset, 16);
    if (!header) return std::nullopt;
    std::size_t count = std::size_t{Le16(header->data() + 12)} + Le16(header->data() + 14);
    auto entries = pe.At(std::uint64_t{pe.ResourceRva()} + offset + 16, count * 8);
    if (!entries) return std::nullopt;
    return ResourceDirectory(*entries);
  }

  std::size_t Count() const { return entries_.size() / 8; }
  ResourceEntry Entry(std::size_t i) const {
    const std::uint8_t* e = entries_.data() + i * 8;
    std::uint32_t name = Le32(e), data = Le32(e + 4);
    return {(name & 0x80000000u) != 0, static_cast<std::uint16_t>(name), (data & 0x80000000u) != 0,
            data & 0x7FFFFFFFu};
  }
  // The first entry with this numeric ID.
  std::optional<ResourceEntry> WithId(std::uint16_t id) const {
    for (std::size_t i = 0; i < Count(); ++i)
      if (ResourceEntry e = Entry(i); !e.named && e.id == id) return e;
    return std::nullopt;
  }
  std::optional<ResourceEntry> First() const {
    if (Count() == 0) return std::nullopt;
    return Entry(0);
  }

 private:
  explicit ResourceDirectory(Bytes entries) : entries_(entries) {}
  Bytes entries_;
};

// The tree is type / name / language and never deeper: a level's entry must point to a directory
// other than the ones above it (no loop), and a language entry to data.
std::optional<ResourceDirectory> Subdirectory(const PeFile& pe, const std::optional<ResourceEntry>& entry,
                                              std::initializer_list<std::uint32_t> above) {
  if (!entry || !entry->isDirectory) return std::nullopt;
  for (std::uint32_t offset : above)
    if (entry->offset == offset) return std::nullopt;
  return ResourceDirectory::At(pe, entry->offset);
}

std::optional<Bytes> ResourceData(const PeFile& pe, const std::optional<ResourceEntry>& entry) {
  if (!entry || entry->isDirectory) return std::nullopt;
  auto data = pe.At(std::uint64_t{pe.ResourceRva()} + entry->offset, 16);
  if (!data) return std::nullopt;
  return pe.At(Le32(data->data()), Le32(data->data() + 4));
}

struct Found {
  Bytes data;
  std::optional<std::uint16_t> language;  // nothing when the language entry is named
};

// The data of a resource of `type`: the one with ID `id`, or without an ID the first one listed;
// in `language` when the resource has it, otherwise in its first listed language.

std::optional<Found> FindResource(const PeFile& pe, const ResourceDirectory& root, std::uint16_t type,
                                  std::optional<std::uint16_t> id, std::optional<std::uint16_t> language) {
  auto typeEntry = root.WithId(type);
  auto names = Subdirectory(pe, typeEntry, {0});
  if (!names) return std::nullopt;
  auto nameEntry = id ? names->WithId(*id) : names->First();
  auto languages = Subdirectory(pe, nameEntry, {0, typeEntry->offset});
  if (!languages) return std::nullopt;
  std::optional<ResourceEntry> languageEntry;
  if (language) languageEntry = languages->WithId(*language);
  if (!languageEntry) languageEntry = languages->First();
  auto data = ResourceData(pe, languageEntry);
  if (!data) return std::nullopt;
  return Found{*data, languageEntry->named ? std::nullopt : std::optional(languageEntry->id)};
}

bool ReadPe(Bytes bytes, platform::Image& out, int want) {
  std::optional<PeFile> pe = PeFile::Open(bytes);
  if (!pe) return false;
  auto root = ResourceDirectory::At(*pe, 0);
  if (!root) return false;
  // Icon index 0 is the first icon group as the directory lists it.
  auto group = FindResource(*pe, *root, kResourceGroupIcon, std::nullopt, std::nullopt);
  if (!group) return false;
  auto entries = ReadDirectory(group->data, 14, true);
  if (!entries) return false;
  auto id = static_cast<std::uint16_t>((*entries)[BestEntry(*entries, want)].location);
  auto icon = FindResource(*pe, *root, kResourceIcon, id, group->language);
  return icon && DecodeIconImage(icon->data, out);
}

bool IsPe(Bytes bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

}  // namespace

bool ReadFirstIcon(std::span<const std::uint8_t> bytes, platform::Image& out, int want) {
  if (want < 1) want = 1;
  if (want > kMaxSide) want = kMaxSide;
  if (IsIco(bytes)) return ReadIco(bytes, out, want);
  if (IsPe(bytes)) return ReadPe(bytes, out, want);
  return false;
}

}  // namespace brisko
