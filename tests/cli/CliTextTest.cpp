// The console program's text for people: sizes, names made safe for a terminal, names compared
// without case.
#include <gtest/gtest.h>

#include "Text.h"

namespace brisko::cli {
namespace {

TEST(CliText, SizesInBinaryUnits) {
  static const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {-5, "0 B"},
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.0 KiB"},
      {1075, "1.0 KiB"},
      {1076, "1.1 KiB"},  // 1.05078: half a tenth rounds up
      {3557, "3.5 KiB"},
      {1048524, "1023.9 KiB"},
      {1048525, "1.0 MiB"},  // 1023.95 KiB would print as 1024.0 KiB
      {1048576, "1.0 MiB"},
      {5368709120, "5.0 GiB"},
      {1099511627776, "1.0 TiB"},
      {INT64_MAX, "8388608.0 TiB"},
  };
  for (const auto& row : cases) EXPECT_EQ(HumanSize(row.bytes), row.text) << row.bytes;
}

TEST(CliText, NothingATerminalWouldObeyPassesThrough) {
  static const struct {
    std::string text;
    const char* printed;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"Журнал über ☃", "Журнал über ☃"},
      {"a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},
      {"\x1b[2J\x07", "\\x1b[2J\\x07"},
      {"del\x7f", "del\\x7f"},
      {"csi\xc2\x9b" "31m", "csi\\xc2\\x9b31m"},  // U+009B, the one-character CSI
#ifdef _WIN32
      {"C:\\Temp\\x1b", "C:\\Temp\\x1b"},
#else
      {"back\\slash", "back\\x5cslash"},
#endif
      {"bad\xff\xfe", "bad\\xff\\xfe"},
      {"cut\xe2\x98", "cut\\xe2\\x98"},
      {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
      {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
  };
  for (const auto& row : cases) EXPECT_EQ(Printable(row.text), row.printed) << row.printed;
  EXPECT_EQ(DisplayWidth("Журнал"), 6u);
  EXPECT_EQ(DisplayWidth(Printable("a\xff")), 5u);
}

TEST(CliText, NamesAreComparedWithoutRegardToCase) {
  static const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Trash", "tRASH", true},
      {"Temporary files (/tmp)", "TEMPORARY FILES (/TMP)", true},
      {"Ärger Œuvre Łódź", "äRGER œUVRE łÓDŹ", true},
      {"ΣΚΟΥΠΙΔΙΑ", "σκουπιδια", true},
      {"Журнал Ёлки", "жУРНАЛ ёЛКИ", true},
      {"Trash", "Trash ", false},
      {"Trash", "Tras", false},
      {"a\xff", "A\xff", true},
      {"a\xff", "a\xfe", false},
      {"x", "×", false},
  };
  for (const auto& row : cases) EXPECT_EQ(SameNameIgnoringCase(row.a, row.b), row.same) << row.a << " / " << row.b;
}

}  // namespace
}  // namespace brisko::cli
