// The catalogues' machinery: the plural rules, the reader of gettext's binary catalogues, the
// choice of language and the translation calls, with catalogues built here byte by byte, and the
// program's own catalogues as they are compiled in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Catalogues.h"
#include "MoCatalogue.h"
#include "PluralForms.h"
#include "Translation.h"

namespace brisko {
namespace {

// ---------------------------------------------------------------------------------------------
// Plural rules

struct TPluralCase {
  // Serves only the test's name and the failure messages; the rule under test comes from the next
  // field.
  const char* language;
  const char* rule;
  std::vector<std::pair<std::uint64_t, int>> forms;  // n, the form it takes
};

// Holds no state: each case of the list below becomes a test of its own, so one failing language
// does not hide the others.
class PluralFormsRules : public testing::TestWithParam<TPluralCase> {};

TEST_P(PluralFormsRules, GiveEachNumberItsForm) {
  const TPluralCase& c = GetParam();
  // The rule is parsed once and asked for every number, and a rule that fails to parse must end
  // the test here, because the loop reads through the optional.
  const std::optional<TPluralForms> forms = TPluralForms::Parse(c.rule);
  ASSERT_TRUE(forms.has_value()) << c.rule;
  for (const auto& [n, form] : c.forms) EXPECT_EQ(forms->FormFor(n), form) << c.language << " n=" << n;
}

// The rules of gettext's manual, each with the numbers where its forms change.
INSTANTIATE_TEST_SUITE_P(
    Languages, PluralFormsRules,
    testing::Values(
        TPluralCase{"ja", "nplurals=1; plural=0;", {{0, 0}, {1, 0}, {2, 0}, {1000000, 0}}},
        TPluralCase{"de", "nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {101, 1}}},
        TPluralCase{"fr", "nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}, {1000, 1}}},
        TPluralCase{"ru",
                    "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
                    "n%100>=20) ? 1 : 2);",
                    {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {21, 0}, {22, 1}, {25, 2}, {111, 2}, {121, 0}}},
        TPluralCase{"pl",
                    "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
                    {{0, 2}, {1, 0}, {2, 1}, {5, 2}, {12, 2}, {22, 1}, {21, 2}}},
        TPluralCase{"cs", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", {{1, 0}, {3, 1}, {5, 2}}},
        TPluralCase{"ar",
                    "nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 "
                    ": n%100>=11 ? 4 : 5;",
                    {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}, {103, 3}}},
        // Spaces anywhere, no final ";", and the operators that the manual's rules leave out.
        TPluralCase{"made up", " nplurals = 4 ;plural= !(n - 1) ? 0 : n * 2 / 4 <= 1 + 1 ? 1 : n % 7 == 0 ? 2 : 3 ",
                    {{1, 0}, {2, 1}, {4, 1}, {5, 1}, {6, 3}, {7, 2}, {0, 1}}}),
    [](const testing::TestParamInfo<TPluralCase>& param) {
      // GoogleTest takes only letters, digits and underscores in a test's name, so "made up"
      // becomes "made_up". The cast is needed because std::isalnum is undefined for negative char
      // values. Two languages that map to the same name would clash.
      std::string name;
      for (const char c : std::string(param.param.language)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// One fault per rule: a missing half, a count of 0 or 101, a count that is no number, a
// parenthesis too few or too many, a lone "!", a "?" without its ":", a variable other than n, an
// empty expression, a minus sign before a number, and a number that does not fit into 64 bits.
TEST(PluralForms, RefusesWhatIsNotARule) {
  for (const char* rule :
       {"", "nplurals=2;", "plural=n!=1;", "nplurals=0; plural=0;", "nplurals=101; plural=0;", "nplurals=x; plural=0;",
        "nplurals=2; plural=(n != 1;", "nplurals=2; plural=n != 1);", "nplurals=2; plural=n ! 1;",
        "nplurals=2; plural=n ? 1;", "nplurals=2; plural=m;", "nplurals=2; plural=;", "nplurals=2; plural=-1;",
        "nplurals=2; plural=99999999999999999999;"})
    EXPECT_FALSE(TPluralForms::Parse(rule).has_value()) << rule;
}

// Nesting and length are different things: 500 parentheses or 500 "!" in a row must be refused,
// while 400 additions side by side must parse and evaluate. As "+" binds tighter than "!=", the
// long rule reads (n+0+...+0) != 1, which gives 0 for 1 and 1 for 3.
TEST(PluralForms, RefusesNestingBeyondItsLimitAndSurvivesDeepChains) {
  const std::string deep = "nplurals=2; plural=" + std::string(500, '(') + "n" + std::string(500, ')') + ";";
  EXPECT_FALSE(TPluralForms::Parse(deep).has_value());
  const std::string nots = "nplurals=2; plural=" + std::string(500, '!') + "n;";
  EXPECT_FALSE(TPluralForms::Parse(nots).has_value());
  std::string chain = "nplurals=2; plural=n";
  for (int i = 0; i < 400; ++i) chain += "+0";
  const std::optional<TPluralForms> forms = TPluralForms::Parse(chain + "!=1;");
  ASSERT_TRUE(forms.has_value());
  EXPECT_EQ(forms->FormFor(1), 0);
  EXPECT_EQ(forms->FormFor(3), 1);
}

// With two forms, n=2 asks for form 2, which does not exist, and falls back to form 0. In the
// second rule both the quotient and the remainder by zero must count as 0, so that the sum for n=5
// is 0 + 0 + 2 = 2, a form that exists among three.
TEST(PluralForms, ANumberBeyondTheFormsOrADivisionByZeroGivesTheFirstForm) {
  const std::optional<TPluralForms> beyond = TPluralForms::Parse("nplurals=2; plural=n;");
  ASSERT_TRUE(beyond.has_value());
  EXPECT_EQ(beyond->FormFor(1), 1);
  EXPECT_EQ(beyond->FormFor(2), 0);
  const std::optional<TPluralForms> zero = TPluralForms::Parse("nplurals=3; plural=n / 0 + n % 0 + 2;");
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->FormFor(5), 2);
}

// A default-constructed rule has two forms and behaves as n != 1, so 0 takes the plural.
// MoCatalogue falls back on the same behaviour when the header names no rule.
TEST(PluralForms, EnglishIsTheRuleWithoutOne) {
  const TPluralForms english;
  EXPECT_EQ(english.Count(), 2);
  EXPECT_EQ(english.FormFor(0), 1);
  EXPECT_EQ(english.FormFor(1), 0);
  EXPECT_EQ(english.FormFor(2), 1);
}

// ---------------------------------------------------------------------------------------------
// Catalogues in gettext's binary format

struct TEntry {
  // An original with a plural needs a std::string literal (the s suffix), since a plain literal
  // converted to a string would end at the first NUL.
  std::string original;     // with its context and plural: "ctx\x04text", "text\0plural"
  std::string translation;  // forms separated by NUL
};

// A catalogue laid out as msgfmt lays it out: header, the two tables, then the strings, each
// followed by a NUL; originals sorted.
std::vector<unsigned char> BuildMo(std::vector<TEntry> entries, bool bigEndian = false) {
  // The vector is taken by value, so the caller's order stays as it was. The header's empty
  // original sorts first, which the test of damaged files relies on.
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.original < b.original; });
  std::vector<unsigned char> bytes;
  // Appends 32 bits in the chosen byte order: 28 becomes 1c 00 00 00, or 00 00 00 1c when
  // bigEndian is set.
  auto word = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
  };
  const auto count = static_cast<std::uint32_t>(entries.size());
  // The header is seven words, hence 28 bytes, and each table has 8 bytes per message, a length
  // and an offset. With kPolish's four entries the originals' table starts at 28, the
  // translations' at 60 and the strings at 92.
  const std::uint32_t originals = 28;
  const std::uint32_t translations = originals + 8 * count;
  std::uint32_t strings = translations + 8 * count;
  // The magic number is written in the same byte order as the rest, which is how a reader can tell
  // the order.
  word(0x950412de);
  word(0);
  word(count);
  word(originals);
  word(translations);
  // A hash table of size 0 means that there is none; the next word, its offset, then points to
  // where the strings begin.
  word(0);
  word(strings);
  std::string pool;
  // Holds the offsets of all originals first and of all translations after them, so translation i
  // is at count + i. They count from the start of the file, not of the pool.
  std::vector<std::uint32_t> offsets;
  for (const TEntry& entry : entries) {
    offsets.push_back(strings + static_cast<std::uint32_t>(pool.size()));
    pool += entry.original;
    pool += '\0';
  }
  for (const TEntry& entry : entries) {
    offsets.push_back(strings + static_cast<std::uint32_t>(pool.size()));
    pool += entry.translation;
    pool += '\0';
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    // The length leaves out the closing NUL but includes those between plural forms, which is why
    // it comes from size() and not from a search for a NUL.
    word(static_cast<std::uint32_t>(entries[i].original.size()));
    word(offsets[i]);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    word(static_cast<std::uint32_t>(entries[i].translation.size()));
    word(offsets[count + i]);
  }
  bytes.insert(bytes.end(), pool.begin(), pool.end());
  return bytes;
}

using namespace std::string_literals;

// Not sorted, as BuildMo sees to that; a test below changes the last entry by its index, 3. A hex
// escape takes in every hex digit that follows, so "\x04" works before "Open" but would swallow
// the "C" of "Clean".
const std::vector<TEntry> kPolish = {
    {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && "
         "n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"},
    {"Clean", "Wyczyść"},
    {"button\x04Open", "Otwórz"},
    {"%1 file\0%1 files"s, "%1 plik\0%1 pliki\0%1 plików"s},
};

TEST(MoCatalogue, FindsTranslationsContextsAndPluralFormsInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    const std::vector<unsigned char> bytes = BuildMo(kPolish, bigEndian);
    const std::optional<TMoCatalogue> catalogue = TMoCatalogue::Read(bytes.data(), bytes.size());
    ASSERT_TRUE(catalogue.has_value()) << bigEndian;
    // Four entries were written, but the header with its empty original does not count as a
    // message.
    EXPECT_EQ(catalogue->Size(), 3u);
    EXPECT_EQ(catalogue->PluralForms().Count(), 3);
    EXPECT_EQ(catalogue->Find("", "Clean"), "Wyczyść");
    EXPECT_EQ(catalogue->Find("button", "Open"), "Otwórz");
    EXPECT_FALSE(catalogue->Find("", "Open").has_value()) << "a context is part of the key";
    EXPECT_FALSE(catalogue->Find("", "Analyze").has_value());
    // By the Polish rule 1 takes form 0 and 3 form 1, while 5 takes form 2. 22 takes form 1 again,
    // since 22 % 10 is 2 and 22 % 100 is not below 20.
    EXPECT_EQ(catalogue->FindPlural("", "%1 file", 1), "%1 plik");
    EXPECT_EQ(catalogue->FindPlural("", "%1 file", 3), "%1 pliki");
    EXPECT_EQ(catalogue->FindPlural("", "%1 file", 5), "%1 plików");
    EXPECT_EQ(catalogue->FindPlural("", "%1 file", 22), "%1 pliki");
    EXPECT_FALSE(catalogue->FindPlural("", "Clean", 2).has_value()) << "not a plural message";
  }
}

// For n=5 the rule asks for form 2 while the translation holds only forms 0 and 1. The answer must
// be "not found" rather than another form, so that a wrong plural is never passed off as the
// translation.
TEST(MoCatalogue, APluralFormThatTheTranslationLacksIsNotFound) {
  std::vector<TEntry> entries = kPolish;
  entries[3].translation = "%1 plik\0%1 pliki"s;  // the third form missing
  const std::vector<unsigned char> bytes = BuildMo(entries);
  const std::optional<TMoCatalogue> catalogue = TMoCatalogue::Read(bytes.data(), bytes.size());
  ASSERT_TRUE(catalogue.has_value());
  EXPECT_EQ(catalogue->FindPlural("", "%1 file", 2), "%1 pliki");
  EXPECT_FALSE(catalogue->FindPlural("", "%1 file", 5).has_value());
}

// The header is there but has no Plural-Forms line, so n != 1 applies: 1 takes the first form and
// 0 the second.
TEST(MoCatalogue, WithoutAPluralRuleEnglishsIsTaken) {
  const std::vector<unsigned char> bytes = BuildMo({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                                    {"%1 file\0%1 files"s, "%1 Datei\0%1 Dateien"s}});
  const std::optional<TMoCatalogue> catalogue = TMoCatalogue::Read(bytes.data(), bytes.size());
  ASSERT_TRUE(catalogue.has_value());
  EXPECT_EQ(catalogue->FindPlural("", "%1 file", 1), "%1 Datei");
  EXPECT_EQ(catalogue->FindPlural("", "%1 file", 0), "%1 Dateien");
}

// Each case damages a copy of one good catalogue in a single place. The good one is read first, so
// that a refusal can only come from the damage.
TEST(MoCatalogue, RefusesDamagedFiles) {
  const std::vector<unsigned char> good = BuildMo(kPolish);
  ASSERT_TRUE(TMoCatalogue::Read(good.data(), good.size()).has_value());
  auto refused = [](std::vector<unsigned char> bytes) { return !TMoCatalogue::Read(bytes.data(), bytes.size()); };
  // Overwrites one word in little-endian order, the order in which "good" was built. The positions
  // follow BuildMo: 4 is the revision, 8 the count, 12 and 16 the tables' offsets, 28 and 32 the
  // first original's length and offset.
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::vector<unsigned char> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    return bytes;
  };
  // The data pointer of an empty vector may be null, so the reader has to judge by the size alone.
  EXPECT_TRUE(refused({}));
  // One byte short of the 28-byte header.
  EXPECT_TRUE(refused(std::vector<unsigned char>(good.begin(), good.begin() + 27)));
  EXPECT_TRUE(refused(patched(0, 0x12345678))) << "magic number";
  EXPECT_TRUE(refused(patched(4, 0x00020000))) << "major revision 2";
  EXPECT_TRUE(refused(patched(8, 0x10000000))) << "more messages than the file holds";
  EXPECT_TRUE(refused(patched(12, static_cast<std::uint32_t>(good.size())))) << "originals' table beyond the end";
  // This table starts inside the file, but only 4 bytes are left for its 32, so checking the start
  // alone would not be enough.
  EXPECT_TRUE(refused(patched(16, static_cast<std::uint32_t>(good.size() - 4)))) << "translations' table beyond the end";
  EXPECT_TRUE(refused(patched(28, 0x7fffffff))) << "a string longer than the file";
  EXPECT_TRUE(refused(patched(32, static_cast<std::uint32_t>(good.size())))) << "a string beyond the end";
  // A string whose NUL is missing: the first original's length one too long takes the NUL in.
  std::vector<unsigned char> noNul = good;
  // The two low bytes are enough, as this catalogue is far smaller than 64 KiB. The first original
  // is the header's empty string, so the length is 0 and the offset 92, and the byte overwritten
  // below is its closing NUL.
  const std::uint32_t first = noNul[28] | noNul[29] << 8;
  const std::uint32_t offset = noNul[32] | noNul[33] << 8;
  noNul[offset + first] = 'x';
  EXPECT_TRUE(refused(noNul));
  EXPECT_TRUE(refused(std::vector<unsigned char>(good.begin(), good.end() - 1))) << "the last NUL cut off";
  // A rule that cannot be read makes the whole catalogue unusable, unlike a missing one, which is
  // replaced by the English rule.
  EXPECT_TRUE(refused(BuildMo({{"", "Plural-Forms: nplurals=2; plural=n +;\n"}}))) << "an unreadable plural rule";
  // The major revision is in the upper 16 bits and the minor in the lower: this is 1.1, while
  // 0x00020000 above is 2.0.
  EXPECT_FALSE(refused(patched(4, 0x00010001))) << "major revision 1 has the same layout";
}

// ---------------------------------------------------------------------------------------------
// Placeholders and texts

TEST(Translation, PlaceholdersAreFilledInOnePass) {
  EXPECT_EQ(FillPlaceholders("%2 before %1", {"a", "b"}), "b before a");
  EXPECT_EQ(FillPlaceholders("%1 and %1", {"x"}), "x and x");
  EXPECT_EQ(FillPlaceholders("%1", {"%2"}), "%2") << "an argument is not read for placeholders";
  EXPECT_EQ(FillPlaceholders("%3 of %1", {"a"}), "%3 of a") << "no argument: the placeholder stays";
  // A "%" followed by a space, a 0 or a letter, or by nothing at all, starts no placeholder and is
  // kept as it is.
  EXPECT_EQ(FillPlaceholders("100% %0 %a %", {"a"}), "100% %0 %a %");
  EXPECT_EQ(FillPlaceholders("%10", {"one"}), "one0") << "one digit: %1 then 0";
}

TEST(Translation, EnglishUntilALanguageIsChosen) {
  // The chosen language is shared by the whole process, so it is set here and not assumed; an
  // empty list means English.
  UseLanguage({});
  EXPECT_EQ(CurrentLanguage(), "en");
  EXPECT_EQ(Tr("Remove %1?", {"Temp"}), "Remove Temp?");
  // The number that picks the form and the text that fills %1 are separate arguments, and the
  // caller has to keep them in step.
  EXPECT_EQ(TrN("%1 location skipped", "%1 locations skipped", 1, {"1"}), "1 location skipped");
  EXPECT_EQ(TrN("%1 location skipped", "%1 locations skipped", 0, {"0"}), "0 locations skipped");
  // The context only serves to find a translation and does not show in the English text.
  EXPECT_EQ(TrC("a context", "Open"), "Open");
}

// ---------------------------------------------------------------------------------------------
// Choosing the language

struct TEnvironmentCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* language;
  std::vector<std::string> wanted;
};

TEST(Translation, LanguagesFromTheEnvironmentAsGettextReadsThem) {
  // The first of LC_ALL, LC_MESSAGES and LANG that is not empty gives the locale, cut at "." or
  // "@". LANGUAGE, a list parted by colons, replaces it only if that locale is not C or POSIX, and
  // having no locale at all counts as C. Empty items are dropped: "pt_BR.UTF-8::es@x:" gives pt_BR
  // and es.
  const TEnvironmentCase cases[] = {
      {"", "", "", "", {}},
      {"", "", "de_DE.UTF-8", "", {"de_DE"}},
      {"", "", "de_DE.UTF-8@euro", "", {"de_DE"}},
      {"", "fr_FR.UTF-8", "de_DE.UTF-8", "", {"fr_FR"}},
      {"ja_JP.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "", {"ja_JP"}},
      {"", "", "de_DE.UTF-8", "pt_BR:fr", {"pt_BR", "fr"}},
      {"", "", "de_DE.UTF-8", "pt_BR.UTF-8::es@x:", {"pt_BR", "es"}},
      // The C locale keeps every text English, whatever LANGUAGE says.
      {"", "", "", "de", {}},
      {"C", "", "de_DE.UTF-8", "de", {}},
      {"", "POSIX", "de_DE.UTF-8", "", {}},
      {"", "", "C.UTF-8", "fr", {}},
  };
  for (const TEnvironmentCase& c : cases)
    EXPECT_EQ(LanguagesFromEnvironment(c.lcAll, c.lcMessages, c.lang, c.language), c.wanted)
        << "LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang << " LANGUAGE=" << c.language;
}

// The script subtag is dropped, except that for Chinese without a region it decides: Hans gives
// zh_CN and Hant zh_TW. Case is put right ("FR-fr" gives fr_FR), an empty name vanishes, and order
// and duplicates are kept.
TEST(Translation, LanguagesFromWindowsPreferredInterfaceLanguages) {
  EXPECT_EQ(LanguagesFromUiLanguages({"de-DE", "en-US"}), (std::vector<std::string>{"de_DE", "en_US"}));
  EXPECT_EQ(LanguagesFromUiLanguages({"pt-BR"}), (std::vector<std::string>{"pt_BR"}));
  EXPECT_EQ(LanguagesFromUiLanguages({"zh-Hans-CN", "zh-Hans", "zh-Hant", "zh-TW"}),
            (std::vector<std::string>{"zh_CN", "zh_CN", "zh_TW", "zh_TW"}));
  EXPECT_EQ(LanguagesFromUiLanguages({"ja", "FR-fr", "sr-Latn-RS", ""}),
            (std::vector<std::string>{"ja", "fr_FR", "sr_RS"}));
}

// A region without a catalogue falls back on its bare language, so de_AT gives de. A catalogue of
// another region does not stand in: zh_TW passes over zh_CN and the next wish, ja_JP, gives ja.
// When no wish matches, English remains.
TEST(Translation, TheFirstLanguageThatThePogramSpeaksIsChosen) {
  const struct {
    std::vector<std::string> wanted;
    const char* chosen;
  } cases[] = {
      {{"de_DE"}, "de"},
      {{"de"}, "de"},
      {{"de_AT", "fr"}, "de"},
      {{"pt_BR"}, "pt_BR"},
      {{"pt_PT"}, "en"},  // Brazilian Portuguese is not taken for Portugal's
      {{"zh_CN"}, "zh_CN"},
      {{"zh_TW", "ja_JP"}, "ja"},
      {{"xx", "es_MX"}, "es"},
      {{"en_GB", "de"}, "en"},  // English, when it comes first, is spoken without a catalogue
      {{"fr_CA"}, "fr"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UseLanguage(c.wanted), c.chosen);
    EXPECT_EQ(CurrentLanguage(), c.chosen);
  }
  // Puts English back, as later tests in the same process share the choice.
  UseLanguage({});
}

// ---------------------------------------------------------------------------------------------
// The program's own catalogues

// The placeholders %1 to %9 that a text holds.
std::set<char> Placeholders(std::string_view text) {
  // A set, so a translation may reorder or repeat placeholders without a difference showing.
  // Comparing i + 1 with the size, rather than i with size() - 1, keeps an empty text from
  // wrapping round.
  std::set<char> found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(text[i + 1]);
  return found;
}

TEST(Catalogues, EveryLanguageIsCompiledInAndEveryTranslationKeepsItsPlaceholders) {
  // A language added to the program has to be added here too, as the sets are compared for
  // equality at the end.
  const std::set<std::string> expected = {"de", "es", "fr", "ja", "pt_BR", "zh_CN"};
  std::set<std::string> present;
  std::map<std::string, std::size_t> sizes;
  for (const TEmbeddedCatalogue& embedded : EmbeddedCatalogues()) {
    present.emplace(embedded.language);
    const std::optional<TMoCatalogue> catalogue = TMoCatalogue::Read(embedded.bytes, embedded.size);
    ASSERT_TRUE(catalogue.has_value()) << embedded.language;
    sizes[std::string(embedded.language)] = catalogue->Size();
    catalogue->ForEach([&](std::string_view context, std::string_view text, std::string_view plural,
                           std::string_view forms) {
      // Takes the placeholders of singular and plural together: with "One file" and "%1 files",
      // every translated form must hold %1, the one for a single item included.
      std::set<char> english = Placeholders(text);
      const std::set<char> pluralPlaceholders = Placeholders(plural);
      english.insert(pluralPlaceholders.begin(), pluralPlaceholders.end());
      int count = 0;
      // Walks the forms between the NULs; the last one has no NUL after it and ends the loop.
      // "a\0b" is thus counted as two forms, and an empty translation as one.
      while (true) {
        const std::size_t end = forms.find('\0');
        EXPECT_EQ(Placeholders(forms.substr(0, end)), english)
            << embedded.language << ": \"" << text << "\" (" << context << ") form " << count;
        ++count;
        if (end == std::string_view::npos) break;
        forms.remove_prefix(end + 1);
      }
      // The count comes from the catalogue's own rule, so a Japanese plural message needs one form
      // and a German one two.
      EXPECT_EQ(count, plural.empty() ? 1 : catalogue->PluralForms().Count()) << embedded.language << ": " << text;
    });
  }
  EXPECT_EQ(present, expected);
  // The completeness against the code is scripts/check-catalogues.sh's; here every catalogue holds
  // as many messages as the others.
  for (const auto& [language, size] : sizes) EXPECT_EQ(size, sizes.begin()->second) << language;
}

}  // namespace
}  // namespace brisko
