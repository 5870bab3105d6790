// The painting of a junk list row as drawing steps: backgrounds, gradients, glyph, icon and text
// for every state of a row, the "Windows Update" rule, and the layout at other resolutions.
#include <gtest/gtest.h>

#include "FakeViews.h"
#include "JunkRowPainting.h"

namespace brisko::ui {
namespace {

constexpr TColour kEven{249, 249, 249};
constexpr TColour kOdd{255, 255, 255};
constexpr TColour kSilver{192, 192, 192};
constexpr TColour kWhite{255, 255, 255};
constexpr TColour kGrey{128, 128, 128};
constexpr TColour kBlack{0, 0, 0};
constexpr TColour kBlue{0, 0, 255};
constexpr TColour kAmber{255, 204, 0};

platform::Image SomeIcon() {
  platform::Image icon;
  icon.width = icon.height = 32;
  icon.pixels.assign(32 * 32, 0xFF336699u);
  return icon;
}

// A row 406 pixels wide (the list's client width), `index` rows down.
TRowToPaint Row(int index, std::string_view text, bool ticked, bool selected, bool focused,
                const platform::Image* icon) {
  TRowToPaint row;
  row.index = index;
  row.rect = {0, 32 * index, 406, 32 * index + 32};
  row.text = text;
  row.ticked = ticked;
  row.selected = selected;
  row.focused = focused;
  row.icon = icon;
  return row;
}

template <class T>
std::vector<T> StepsOf(const std::vector<TDrawStep>& steps) {
  std::vector<T> found;
  for (const TDrawStep& step : steps)
    if (const T* s = std::get_if<T>(&step)) found.push_back(*s);
  return found;
}

TEST(JunkRowPainting, EveryStateOfARow) {
  const platform::Image icon = SomeIcon();
  static const struct {
    const char* label;
    int index;
    bool ticked, selected, focused;
    TColour stripe;
    std::vector<TGradientDirection> gradients;
    TColour text;
  } cases[] = {
      {"even, unticked", 0, false, false, false, kEven, {}, kBlack},
      {"odd, unticked", 1, false, false, false, kOdd, {}, kBlack},
      {"ticked", 2, true, false, false, kEven, {TGradientDirection::kLeftToRight}, kBlue},
      {"selected and focused", 3, false, true, true, kOdd, {TGradientDirection::kTopToBottom}, kAmber},
      {"ticked, selected and focused", 4, true, true, true, kEven,
       {TGradientDirection::kLeftToRight, TGradientDirection::kTopToBottom}, kAmber},
      {"selected in a list without the focus", 5, true, true, false, kOdd, {TGradientDirection::kLeftToRight}, kBlue},
      {"focused but not selected", 6, false, false, true, kEven, {}, kBlack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const TRowToPaint row = Row(c.index, "Recent 12 kb", c.ticked, c.selected, c.focused, &icon);
    const std::vector<TDrawStep> steps = PaintJunkRow(row);
    ASSERT_FALSE(steps.empty());
    // The stripe first, over the whole row; then the gradients, each over the whole row.
    const auto* fill = std::get_if<TFillStep>(&steps[0]);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->rect, row.rect);
    EXPECT_EQ(fill->colour, c.stripe);
    const std::vector<TGradientStep> gradients = StepsOf<TGradientStep>(steps);
    ASSERT_EQ(gradients.size(), c.gradients.size());
    for (std::size_t i = 0; i < gradients.size(); ++i) {
      EXPECT_EQ(gradients[i].rect, row.rect);
      EXPECT_EQ(gradients[i].direction, c.gradients[i]);
      EXPECT_EQ(gradients[i].start, kSilver);
      EXPECT_EQ(gradients[i].stop, c.gradients[i] == TGradientDirection::kLeftToRight ? kWhite : kGrey);
    }
    // Then the glyph, the icon and the text, in that order.
    ASSERT_EQ(steps.size(), 1 + gradients.size() + 3);
    const auto& glyph = std::get<TGlyphStep>(steps[steps.size() - 3]);
    EXPECT_EQ(glyph.checked, c.ticked);
    EXPECT_EQ(glyph.rect, (TRect{2, row.rect.Top + 8, 18, row.rect.Top + 24}));
    const auto& iconStep = std::get<TIconStep>(steps[steps.size() - 2]);
    EXPECT_EQ(iconStep.rect, (TRect{32, row.rect.Top, 66, row.rect.Bottom}));
    EXPECT_EQ(iconStep.icon, &icon);
    const auto& text = std::get<TTextStep>(steps.back());
    EXPECT_EQ(text.text, "Recent 12 kb");
    EXPECT_EQ(text.colour, c.text);
    EXPECT_EQ(text.left, 76);
    EXPECT_EQ(text.top, row.rect.Top + 5);
  }
}

// High Contrast Black's colours, and a made-up scheme whose every colour differs, so that a row
// that took one colour for another shows.
constexpr TSystemColours kHighContrastBlack{{0, 0, 0}, {255, 255, 255}, {26, 235, 255}, {0, 0, 0}};
constexpr TSystemColours kDistinct{{10, 20, 30}, {200, 210, 220}, {40, 50, 60}, {230, 240, 250}};

TEST(JunkRowPainting, InHighContrastEveryStateTakesTheSystemsColours) {
  const platform::Image icon = SomeIcon();
  static const struct {
    const char* label;
    int index;
    bool ticked, selected, focused, highlighted;
  } cases[] = {
      {"even, unticked", 0, false, false, false, false},
      {"odd, unticked", 1, false, false, false, false},
      {"ticked", 2, true, false, false, false},
      {"selected and focused", 3, false, true, true, true},
      {"ticked, selected and focused", 4, true, true, true, true},
      {"selected in a list without the focus", 5, true, true, false, false},
      {"focused but not selected", 6, false, false, true, false},
  };
  for (const TSystemColours* system : {&kHighContrastBlack, &kDistinct}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      TRowToPaint row = Row(c.index, "Recent 12 kb", c.ticked, c.selected, c.focused, &icon);
      row.highContrast = system;
      const std::vector<TDrawStep> steps = PaintJunkRow(row);
      // One fill in the system's background over the whole row, no stripe and no gradient; the
      // glyph alone tells the tick; the text in the colour that the system pairs with the fill.
      ASSERT_EQ(steps.size(), 4u);
      const auto& fill = std::get<TFillStep>(steps[0]);
      EXPECT_EQ(fill.rect, row.rect);
      EXPECT_EQ(fill.colour, c.highlighted ? system->highlight : system->window);
      EXPECT_EQ(std::get<TGlyphStep>(steps[1]).checked, c.ticked);
      EXPECT_EQ(std::get<TIconStep>(steps[2]).icon, &icon);
      const auto& text = std::get<TTextStep>(steps[3]);
      EXPECT_EQ(text.colour, c.highlighted ? system->highlightText : system->windowText);
      EXPECT_EQ(text.text, "Recent 12 kb");
      EXPECT_EQ(text.left, 76);
    }
  }
}

TEST(JunkRowPainting, WithoutHighContrastTheRowKeepsItsOwnColours) {
  const platform::Image icon = SomeIcon();
  for (const bool ticked : {false, true})
    for (const bool selected : {false, true}) {
      TRowToPaint row = Row(3, "Recent 12 kb", ticked, selected, selected, &icon);
      const std::vector<TDrawStep> own = PaintJunkRow(row);
      row.highContrast = &kDistinct;
      const std::vector<TDrawStep> contrast = PaintJunkRow(row);
      row.highContrast = nullptr;
      EXPECT_EQ(PaintJunkRow(row).size(), own.size());
      EXPECT_EQ(std::get<TFillStep>(own[0]).colour, kOdd);
      EXPECT_NE(std::get<TTextStep>(own.back()).colour, std::get<TTextStep>(contrast.back()).colour);
    }
}

TEST(JunkRowPainting, OnlyTheCaseSensitiveWordsWindowsUpdateSuppressTheIcon) {
  const platform::Image icon = SomeIcon();
  static const struct {
    const char* text;
    bool icon;
  } cases[] = {{"Windows Update", false},    {"Windows Update 12 kb", false}, {"Old Windows Updates", false},
               {"windows update", true},     {"WINDOWS UPDATE 3 kb", true},   {"Windows  Update", true},
               {"Recent", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(StepsOf<TIconStep>(PaintJunkRow(Row(0, c.text, false, false, false, &icon))).size(), c.icon ? 1u : 0u)
        << c.text;
  }
  EXPECT_TRUE(StepsOf<TIconStep>(PaintJunkRow(Row(0, "Recent", false, false, false, nullptr))).empty())
      << "a location without an icon is painted without one";
}

TEST(JunkRowPainting, GradientLinesStopOneStepShortOfTheStopColour) {
  const TRowToPaint row = Row(1, "x", true, true, true, nullptr);
  const std::vector<TGradientStep> gradients = StepsOf<TGradientStep>(PaintJunkRow(row));
  ASSERT_EQ(gradients.size(), 2u);

  std::vector<int> greys;
  ForEachGradientLine(gradients[1], [&](const TRect& line, const TColour& colour) {
    EXPECT_EQ(line, (TRect{0, row.rect.Top + static_cast<int>(greys.size()), 406,
                           row.rect.Top + static_cast<int>(greys.size()) + 1}));
    EXPECT_EQ(colour.red, colour.blue);
    greys.push_back(colour.green);
  });
  ASSERT_EQ(greys.size(), 32u);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(greys[static_cast<std::size_t>(i)], 192 - 2 * i);

  int lines = 0;
  TColour last;
  ForEachGradientLine(gradients[0], [&](const TRect& line, const TColour& colour) {
    EXPECT_EQ(line, (TRect{lines, row.rect.Top, lines + 1, row.rect.Bottom}));
    last = colour;
    ++lines;
  });
  EXPECT_EQ(lines, 406);
  const auto expected = static_cast<std::uint8_t>(192 + 63 * 405 / 406);
  EXPECT_EQ(last, (TColour{expected, expected, expected}));
}

TEST(JunkRowPainting, TheLayoutScalesWithTheResolution) {
  static const struct {
    int dpi;
    int rowHeight;
    TRect glyph;  // in a row at the top of the list
    TRect icon;
    int textLeft, textTop;
  } cases[] = {
      {96, 32, {2, 8, 18, 24}, {32, 0, 66, 32}, 76, 5},
      {144, 48, {3, 12, 27, 36}, {48, 0, 99, 48}, 114, 8},
      {192, 64, {4, 16, 36, 48}, {64, 0, 132, 64}, 152, 10},
  };
  const platform::Image icon = SomeIcon();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(RowHeight(c.dpi), c.rowHeight);
    TRowToPaint row = Row(0, "x", false, false, false, &icon);
    row.rect = {0, 0, 600, c.rowHeight};
    row.dpi = c.dpi;
    const std::vector<TDrawStep> steps = PaintJunkRow(row);
    EXPECT_EQ(StepsOf<TGlyphStep>(steps).at(0).rect, c.glyph);
    EXPECT_EQ(StepsOf<TIconStep>(steps).at(0).rect, c.icon);
    EXPECT_EQ(StepsOf<TTextStep>(steps).at(0).left, c.textLeft);
    EXPECT_EQ(StepsOf<TTextStep>(steps).at(0).top, c.textTop);
  }
}

TEST(JunkRowPainting, AnIconsBlackPixelsBecomeTransparent) {
  TIconBitmap bitmap;
  platform::Image red;
  red.width = red.height = 2;
  red.pixels.assign(4, 0xFFFF0000u);
  bitmap.Draw(red, TRect{0, 0, 16, 32});  // the left half red, the right half still black
  const platform::Image picture = IconPicture(bitmap);
  ASSERT_EQ(picture.width, 32);
  ASSERT_EQ(picture.height, 32);
  EXPECT_EQ(picture.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(picture.pixels[31 * 32 + 15], 0xFFFF0000u);
  EXPECT_EQ(picture.pixels[16], 0u);
  EXPECT_EQ(picture.pixels[31 * 32 + 31], 0u);
}

// The window paints row i with location i's icon, and a row beyond the locations with none.
TEST(JunkRowPainting, TheWindowPaintsEachRowWithItsLocationsIcon) {
  test::TLogicFixture fixture;
  test::TFakeMainView view;
  TMainFormLogic logic(view);
  logic.Shown();
  const int rows = logic.Scanner().Items().Count();
  ASSERT_EQ(rows, 4);
  for (int i = 0; i <= rows; ++i) {
    const std::vector<TIconStep> icons =
        StepsOf<TIconStep>(logic.chkJunkItemsDrawItem(i, {0, 32 * i, 406, 32 * i + 32}, "Recent", false, {}));
    if (i == rows) {
      EXPECT_TRUE(icons.empty());
      continue;
    }
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon->pixels, IconPicture(logic.Scanner().Items()[i].Icon()).pixels);
  }
}

// A location that names icons of the desktop's theme shows the first that the theme holds; one
// that names none the theme holds, and every custom location, shows its own icon.
TEST(JunkRowPainting, ALocationShowsItsThemeIconWhereTheThemeHoldsIt) {
  test::TLogicFixture fixture;
  fixture.WriteIni("[Mine]\r\nPath=" + fixture.Path("mine") + "\r\n");
  test::TFakeMainView view;
  const platform::Image themed{2, 1, {0x80FF0000u, 0xFF00FF00u}};
  TMainFormLogic logic(view);
  logic.Shown();
  const TJunkItemList& items = logic.Scanner().Items();
  ASSERT_GE(items.Count(), 3);
  if (items[1].IconNames.empty()) GTEST_SKIP() << "the built-in locations of this system name no theme icons";
  view.themeIcons[items[1].IconNames.back()] = themed;  // the theme holds the last name only
  logic.SettingsClicked();                              // the list is rebuilt: its pictures are made anew
  for (int i = 0; i < items.Count(); ++i) {
    const std::vector<TIconStep> icons =
        StepsOf<TIconStep>(logic.chkJunkItemsDrawItem(i, {0, 32 * i, 406, 32 * i + 32}, items[i].Name, false, {}));
    ASSERT_EQ(icons.size(), 1u);
    const bool fromTheme = i == 1 || (i > 1 && !items[i].IconNames.empty() &&
                                      view.themeIcons.count(items[i].IconNames.back()) != 0);
    EXPECT_EQ(icons[0].icon->pixels, fromTheme ? themed.pixels : IconPicture(items[i].Icon()).pixels) << i;
  }
  EXPECT_TRUE(items[0].IconNames.empty()) << "a custom location names no theme icon";
}

}  // namespace
}  // namespace brisko::ui
