// The windows' texts in other languages: plural forms by each language's rule, numbers with the
// language's separators, and texts put together from translated parts. The English texts are the
// other tests' (they run without a language chosen).
#include <gtest/gtest.h>

#include "LocationDetails.h"
#include "MainFormLogic.h"
#include "Translation.h"

namespace brisko::ui {
namespace {

// Chooses a language for one test, and English again after it.
class Languages : public testing::Test {
 protected:
  void TearDown() override { UseLanguage({}); }
  static void Speak(const char* language) { ASSERT_EQ(UseLanguage({language}), language); }
};

const std::string kNbsp = "\u00a0";

TEST_F(Languages, TheStatusBarCountsSkippedLocationsByEachLanguagesPluralRule) {
  const std::vector<std::string> one = {"", "x", ""};
  const std::vector<std::string> two = {"x", "", "y"};
  Speak("de");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(one), "1 Speicherort übersprungen: x");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(two), "2 Speicherorte übersprungen: x; y");
  Speak("fr");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(one), "1 emplacement ignoré" + kNbsp + ": x");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(two), "2 emplacements ignorés" + kNbsp + ": x" + kNbsp + "; y");
  Speak("ja");  // one form for every number
  EXPECT_EQ(TMainFormLogic::SkippedSummary(one), "1 個の場所をスキップしました: x");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(two), "2 個の場所をスキップしました: x; y");
  Speak("zh_CN");
  EXPECT_EQ(TMainFormLogic::SkippedSummary(two), "已跳过 2 个位置：x；y");
  EXPECT_EQ(TMainFormLogic::SkippedSummary({"", ""}), "");
}

TEST_F(Languages, SizesTakeTheLanguagesUnitsSeparatorsAndPlurals) {
  static const struct {
    const char* language;
    std::int64_t bytes;
    std::string text;
  } cases[] = {
      {"de", 1, "1 Byte"},        {"de", 0, "0 Bytes"},          {"de", 1023, "1.023 Bytes"},
      {"de", 1536, "1,5 KB"},     {"fr", 0, "0 octet"},          {"fr", 1, "1 octet"},
      {"fr", 2, "2 octets"},      {"fr", 1023, "1" + kNbsp + "023 octets"},
      {"fr", 1536, "1,5 Ko"},     {"fr", 3 * 1024 * 1024, "3,0 Mo"},
      {"pt_BR", 0, "0 byte"},     {"pt_BR", 2, "2 bytes"},       {"es", 1536, "1,5 KB"},
      {"ja", 1, "1 バイト"},       {"ja", 2048, "2.0 KB"},        {"zh_CN", 5, "5 字节"},
  };
  for (const auto& c : cases) {
    Speak(c.language);
    EXPECT_EQ(SizeText(c.bytes), c.text) << c.language << " " << c.bytes;
  }
  Speak("de");
  EXPECT_EQ(GroupedNumber(-1234567), "-1.234.567");
}

TEST_F(Languages, BuiltInLocationsAreNamedInTheLanguageAndCustomOnesAsTheirUserNamedThem) {
  TJunkItem builtin, custom;
  builtin.Name = custom.Name = "Google Chrome cache";
  custom.SettingsFile = "/home/ann/.config/brisko/brisko.ini";
  Speak("de");
  EXPECT_EQ(TMainFormLogic::ShownName(builtin), "Cache von Google Chrome") << "the program's name as it is";
  EXPECT_EQ(TMainFormLogic::ShownName(custom), "Google Chrome cache");
  EXPECT_EQ(TMainFormLogic::SizeLine(builtin), "Cache von Google Chrome 0 kb");
  EXPECT_EQ(builtin.Name, "Google Chrome cache") << "what the settings and the console's JSON use";
  Speak("ja");
  EXPECT_EQ(TMainFormLogic::ShownName(builtin), "Google Chrome のキャッシュ");
}

TEST_F(Languages, TheTotalOfTheTickedLinesKeepsTheListsUnit) {
  Speak("de");
  EXPECT_EQ(TMainFormLogic::TickedTotal(1234), "Summe der angehakten Zeilen: 1234 kb");
  Speak("fr");
  EXPECT_EQ(TMainFormLogic::TickedTotal(7), "Total des lignes cochées" + kNbsp + ": 7 kb");
}

TEST_F(Languages, TheAboutTextNamesTheTranslatedButtons) {
  Speak("de");
  const std::string rule(27, '=');
  EXPECT_EQ(TMainFormLogic::AboutText(), "Brisko 2.0\r\n" + rule +
                                             "\r\n 1. Auf „Analysieren“ klicken\r\n 2. Warten …\r\n 3. Auf „Bereinigen“ "
                                             "klicken\r\n" +
                                             rule);
}

}  // namespace
}  // namespace brisko::ui
