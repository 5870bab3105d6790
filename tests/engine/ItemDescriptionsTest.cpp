// What the descriptions of trashed items say: freedesktop.org's ".trashinfo" and Windows' "$I"
// files, read from hostile bytes.
#include <gtest/gtest.h>

#include "ItemDescriptions.h"

namespace brisko {
namespace {

using TFormat = TCleanRules::TDescribedItems::TFormat;

// Writes the value lowest byte first, so Le(0x0102, 2) gives the bytes 02 01. Higher bytes that do
// not fit are dropped. The shift must stay below 64, so bytes may be at most 8.
std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Each code unit becomes two bytes, low byte first. Surrogates are not checked, so a test can
// write a lone one, and no terminating NUL is added.
std::string Utf16(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) out += Le(unit, 2);
  return out;
}

// The fixed head of an "$I" file: version, original size, deletion time.
std::string Head(std::uint64_t version) { return Le(version, 8) + Le(4096, 8) + Le(133500000000000000ull, 8); }

// 544 bytes are the 24 of the head and 520 for the path, room for 260 units. The padding also ends
// the path with NULs; a longer path would be cut by the resize.
std::string Version1(const std::u16string& path) {
  std::string bytes = Head(1) + Utf16(path);
  bytes.resize(544, '\0');
  return bytes;
}

// The count is given apart from the path so that a row can make it wrong. The matching value is
// path.size() + 1, because the closing NUL written here is counted too.
std::string Version2(const std::u16string& path, std::uint64_t count) {
  return Head(2) + Le(count, 4) + Utf16(path) + Le(0, 2);
}

// Input that cannot be read gives an empty text, not an error. The path has 13 units, so a count
// of 14 fits and 15 runs one unit past the end. The row with 40000 units does carry all 80000
// bytes, so its length cannot be the cause of the refusal.
TEST(ItemDescriptions, RecycleBinFiles) {
  const std::u16string path = u"D:\\Work\\a.txt";
  const std::u16string wide = u"C:\\Users\\\u00e5sa\\\U0001F600.txt";
  static const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"version 1", Version1(path), "D:\\Work\\a.txt"},
      {"version 2", Version2(path, path.size() + 1), "D:\\Work\\a.txt"},
      {"version 2, letters beyond ASCII and a surrogate pair", Version2(wide, wide.size() + 1),
       "C:\\Users\\\xc3\xa5sa\\\xf0\x9f\x98\x80.txt"},
      {"version 2 stops at the first NUL", Version2(std::u16string(u"C:\\a\0b", 6), 7), "C:\\a"},
      {"a lone surrogate becomes U+FFFD", Version2(u"C:\\\xD800x", 5), "C:\\\xef\xbf\xbdx"},
      {"version 1 cut short reads what is there", Head(1) + Utf16(u"C:\\ab"), "C:\\ab"},
      {"version 2 with a count beyond the file", Version2(path, path.size() + 2), ""},
      {"version 2 with a count of zero", Version2(path, 0), ""},
      {"version 2 with a count beyond 32767", Head(2) + Le(40000, 4) + std::string(80000, 'a'), ""},
      {"version 2 without its count", Head(2) + "\x01", ""},
      {"an unknown version", Version2(path, path.size() + 1).replace(0, 1, "\x03"), ""},
      {"too short for a head", std::string(20, '\0'), ""},
      {"empty", "", ""},
  };
  for (const auto& row : cases) EXPECT_EQ(DescriptionText(TFormat::kRecycleBinI, row.bytes), row.text) << row.what;
}

// Escapes are decoded once: "%2541" becomes "%41" and not "A". The row that is no key file gives
// its length, since a literal starting with NUL would otherwise make an empty string.
TEST(ItemDescriptions, TrashInfoFiles) {
  static const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"a path", "[Trash Info]\nPath=/home/ann/a.txt\nDeletionDate=2024-01-02T10:00:00\n", "/home/ann/a.txt"},
      {"escapes decoded", "[Trash Info]\r\nPath=/home/ann/Old%20Project/%C3%A5%2541\r\n", "/home/ann/Old Project/\xc3\xa5%41"},
      {"a broken escape stays as it is", "[Trash Info]\nPath=/a%2/b%zz%\n", "/a%2/b%zz%"},
      {"bytes that are not UTF-8", "[Trash Info]\nPath=/a%FF%C3\n", "/a\xef\xbf\xbd\xef\xbf\xbd"},
      {"a path in another group", "[Other]\nPath=/x\n[Trash Info]\nDeletionDate=2024\n", ""},
      {"no group", "Path=/x\n", ""},
      {"not a key file", std::string("\0\1\2", 3), ""},
  };
  for (const auto& row : cases) EXPECT_EQ(DescriptionText(TFormat::kTrashInfo, row.bytes), row.text) << row.what;
  // The caller's format decides how the bytes are read: a well-formed trash info text gives
  // nothing under kNone.
  EXPECT_EQ(DescriptionText(TFormat::kNone, "[Trash Info]\nPath=/x\n"), "");
}

}  // namespace
}  // namespace brisko
