// The junk list of the Windows program as the user sees it: each row's pixels, painted by the
// list itself into a memory bitmap, and ticks given with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <set>

// The engine's headers before the system's, whose macros rename some of the engine's calls.
#include "BuiltinFolders.h"
#include "WindowTestSupport.h"

#include "JunkRowPainting.h"
#include "Pictures.h"

namespace brisko::ui::win32::test {
namespace {

using ui::test::TLogicFixture;

// Rows count from 0, so row 0 takes the slightly grey stripe and row 1 pure white. The tests
// compare these values exactly.
constexpr COLORREF kEven = RGB(249, 249, 249);
constexpr COLORREF kOdd = RGB(255, 255, 255);

COLORREF Stripe(int row) { return row % 2 == 0 ? kEven : kOdd; }

// Rows: 0 "Windows Update", 1 "windows update", then the four built-in locations.
void WriteRows(const TLogicFixture& fixture) {
  fixture.MakeFolder("wu");
  // The two sections differ only in letter case and share one folder. Both must appear as rows of
  // their own, since the icon test needs one name that matches "Windows Update" exactly and one
  // that doesn't.
  fixture.WriteIni("[Windows Update]\r\nPath=" + fixture.Path("wu") + "\r\n\r\n[windows update]\r\nPath=" +
                   fixture.Path("wu") + "\r\n");
  fixture.WriteFile(brisko::test::TBuiltinFolders::JunkFolder(0) + "/a.lnk", 100);
}

// Whether the row's text area holds a pixel of the given kind.
bool TextHas(const TClientPicture& picture, int top, int dpi, const std::function<bool(COLORREF)>& kind) {
  // At 96 dots per inch this scans x 76 to 199 and y 5 to 21 of the row, which lies right of the
  // icon. One matching pixel is enough, and the width check keeps the scan inside a narrow list.
  for (int y = top + Scale(5, dpi); y < top + Scale(22, dpi); ++y)
    for (int x = Scale(76, dpi); x < Scale(200, dpi) && x < picture.Width(); ++x)
      if (kind(picture.Pixel(x, y))) return true;
  return false;
}

// Grey has equal channels, so every difference is 0 and neither the stripes nor the grey gradients
// can pass for blue, amber or coloured. Only the text can make those tests true.
bool Blue(COLORREF c) { return GetBValue(c) - GetRValue(c) > 100 && GetBValue(c) - GetGValue(c) > 100; }
bool Amber(COLORREF c) { return GetRValue(c) - GetBValue(c) > 100 && GetGValue(c) - GetBValue(c) > 60; }
// The limit of 90 lies below 128, the darkest end of the selected row's gradient, so a background
// is not taken for black text.
bool Dark(COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }
bool Coloured(COLORREF c) {
  return std::abs(GetRValue(c) - GetBValue(c)) > 40 || std::abs(GetGValue(c) - GetBValue(c)) > 40;
}

COLORREF Grey(int level) { return RGB(level, level, level); }

std::string At(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

TEST(JunkList, UntickedRowsAreStripedWithBlackText) {
  TLogicFixture fixture;
  WriteRows(fixture);
  TProgram program(fixture);
  const int dpi = program.Dpi();
  const TClientPicture picture(program.List());
  for (int row = 0; row < 5; ++row) {
    const int top = program.LineRect(row).top;
    EXPECT_EQ(program.LineRect(row).bottom - top, Scale(32, dpi));
    // The three probes avoid everything drawn on the row: its top left corner, the gap between
    // icon and text, and the far right near the bottom. Each must show the bare stripe.
    for (POINT at : {POINT{0, top}, POINT{Scale(70, dpi), top + Scale(16, dpi)},
                     POINT{picture.Width() - 1, top + Scale(31, dpi)}})
      EXPECT_EQ(picture.Pixel(at.x, at.y), Stripe(row)) << "row " << row << " at " << At(at.x, at.y);
    EXPECT_TRUE(TextHas(picture, top, dpi, Dark)) << "row " << row;
    EXPECT_FALSE(TextHas(picture, top, dpi, Coloured)) << "row " << row;
  }
}

TEST(JunkList, TickedRowsShowASilverToWhiteGradientAndBlueText) {
  TLogicFixture fixture;
  WriteRows(fixture);
  TProgram program(fixture);
  program.Click(IDC_btnAnalyze);
  // The focus goes to the button because a selected row in a focused list is painted in another
  // style, which would hide the look of a ticked row.
  FocusOn(program.Window(), program.Control(IDC_btnAnalyze));
  ASSERT_NE(GetFocus(), program.List());
  const TClientPicture picture(program.List());
  const int n = picture.Width();
  // The integer division keeps the last column just short of white. With n = 400 it gives 63 * 399
  // / 400 = 62, so level 254, and the middle column gets 192 + 31 = 223.
  const int last = 192 + 63 * (n - 1) / n;
  for (int row : {0, 1}) {
    const int top = program.LineRect(row).top;
    // The gradient runs from left to right only, so the same column must have the same level at
    // each height, and these offsets need no scaling.
    for (int y : {top, top + 16, top + 31}) {
      EXPECT_EQ(picture.Pixel(0, y), Grey(192));
      EXPECT_EQ(picture.Pixel(n / 2, y), Grey(192 + 63 * (n / 2) / n));
      EXPECT_EQ(picture.Pixel(n - 1, y), Grey(last));
    }
    EXPECT_TRUE(TextHas(picture, top, program.Dpi(), Blue)) << "row " << row;
  }
}

TEST(JunkList, TheSelectedRowWithTheFocusShowsAVerticalGradientAmberTextAndTheFocusRectangle) {
  TLogicFixture fixture;
  WriteRows(fixture);
  TProgram program(fixture);
  const int dpi = program.Dpi();
  FocusOn(program.Window(), program.List());
  // Row 1 is selected but not ticked, so the amber text and the gradient come from selection and
  // focus alone.
  SendMessageW(program.List(), LB_SETCURSEL, 1, 0);
  ASSERT_EQ(GetFocus(), program.List());
  TClientPicture picture(program.List());
  const RECT line = program.LineRect(1);
  const int height = line.bottom - line.top;
  const int x = Scale(71, dpi);  // between the icon and the text
  // The first and last lines are left out because the focus rectangle is drawn over them.
  for (int y = 1; y < height - 1; ++y) {
    // The level falls from 192 at the top towards 128. In a row 32 high, y = 1 gives 192 - 2 =
    // 190, y = 16 gives 160 and y = 30 gives 132.
    const int level = 192 + (128 - 192) * y / height;
    EXPECT_EQ(picture.Pixel(x, line.top + y), Grey(level)) << "line " << y;
  }
  EXPECT_TRUE(TextHas(picture, line.top, dpi, Amber));
  // The dotted focus rectangle inverts every other pixel of the row's edge.
  int inverted = 0, kept = 0;
  // These columns lie in the gap before the text, 8 of them at 96 dots per inch. About half should
  // be inverted to 63 and half left at 192, so asking for more than 2 of each works whichever
  // pixel the dots start on.
  for (int px = Scale(68, dpi); px < Scale(76, dpi); ++px) {
    const COLORREF edge = picture.Pixel(px, line.top);
    if (edge == Grey(255 - 192)) ++inverted;
    if (edge == Grey(192)) ++kept;
  }
  EXPECT_GT(inverted, 2);
  EXPECT_GT(kept, 2);

  // Without the focus the same row is painted like any unselected one.
  FocusOn(program.Window(), program.Control(IDC_btnAnalyze));
  ASSERT_NE(GetFocus(), program.List());
  // The earlier picture still holds the focused painting, so a new one is taken. Row 1 remains
  // selected; only the focus has moved.
  picture = TClientPicture(program.List());
  EXPECT_EQ(picture.Pixel(x, line.top + height / 2), Stripe(1));
  EXPECT_EQ(picture.Pixel(Scale(70, dpi), line.top), Stripe(1));
  EXPECT_FALSE(TextHas(picture, line.top, dpi, Amber));
}

TEST(JunkList, CheckGlyphsAreTheImageListsPicturesBlendedOverTheRow) {
  TLogicFixture fixture;
  WriteRows(fixture);
  TProgram program(fixture);
  const int dpi = program.Dpi();
  const int size = Scale(16, dpi);
  // Ticking row 1 directly leaves its neighbours unticked, so one picture shows both glyphs.
  SetCheckLineTicked(program.List(), 1, true);
  const TClientPicture picture(program.List());
  // The glyphs are loaded at the scaled size, so they can be compared with the screen pixel for
  // pixel.
  const platform::Image unchecked = LoadPicture(Instance(), IDP_UNCHECKED_16, size);
  const platform::Image checked = LoadPicture(Instance(), IDP_CHECKED_16, size);
  static const struct {
    int row;
    bool ticked;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& c : cases) {
    const platform::Image& glyph = c.ticked ? checked : unchecked;
    const int top = program.LineRect(c.row).top;
    int opaque = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The picture keeps alpha in the top byte, then red, green and blue, while a COLORREF has
        // red lowest. So 0xFF204060 must be repacked as RGB(0x20, 0x40, 0x60) before comparing.
        const std::uint32_t pixel = glyph.pixels[static_cast<std::size_t>(y * size + x)];
        const COLORREF shown = picture.Pixel(Scale(2, dpi) + x, top + Scale(8, dpi) + y);
        // Only the two extremes of alpha are checked; partly transparent pixels are passed over.
        // Fully transparent ones are compared on unticked rows only, as a ticked row has a
        // gradient behind the glyph instead of one flat colour.
        if (pixel >> 24 == 255) {
          ++opaque;
          EXPECT_EQ(shown, RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF))
              << "row " << c.row << " at " << At(x, y);
        } else if (pixel >> 24 == 0 && !c.ticked) {
          EXPECT_EQ(shown, Stripe(c.row)) << "row " << c.row << " at " << At(x, y);
        }
      }
    // Without this, a glyph with no opaque pixel would pass with nothing compared.
    EXPECT_GT(opaque, 0);
  }
}

TEST(JunkList, TheIconIsDrawnUnlessTheTextSaysWindowsUpdate) {
  TLogicFixture fixture;
  WriteRows(fixture);
  TProgram program(fixture);
  const int dpi = program.Dpi();
  const TClientPicture picture(program.List());
  const TJunkItemList& items = program.Main().Scanner().Items();
  // Row 1 reads "windows update" and still gets its icon, so the exception for the text is
  // case-sensitive.
  static const struct {
    int row;
    bool drawn;
  } cases[] = {{0, false}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    // Collecting the icon's colours lets the check ignore position, so it also holds where the 32
    // by 32 icon is stretched. Stretching must not mix neighbouring pixels, since a blended colour
    // would not be in the set.
    std::set<COLORREF> iconColours;
    const TIconBitmap& icon = items[c.row].Icon();
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (!icon.IsTransparent(x, y)) {
          const std::uint32_t p = icon.Pixel(x, y);
          iconColours.insert(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    const int top = program.LineRect(c.row).top;
    int iconPixels = 0;
    for (int y = top; y < top + Scale(32, dpi); ++y)
      for (int x = Scale(32, dpi); x < Scale(66, dpi); ++x) {
        const COLORREF shown = picture.Pixel(x, y);
        // An icon pixel of the same colour as the stripe can't be told from background and isn't
        // counted.
        if (shown == Stripe(c.row)) continue;
        EXPECT_EQ(iconColours.count(shown), 1u) << "row " << c.row << " at " << At(x, y);
        ++iconPixels;
      }
    EXPECT_EQ(iconPixels > 0, c.drawn) << "row " << c.row << ": " << iconPixels;
    // Black, the icon's transparent colour, lets the stripe show; the icon leaves x 66 alone.
    if (icon.IsTransparent(0, 0)) {
      EXPECT_EQ(picture.Pixel(Scale(32, dpi), top), Stripe(c.row));
    }
    EXPECT_EQ(picture.Pixel(Scale(66, dpi), top + Scale(16, dpi)), Stripe(c.row));
  }
}

TEST(JunkList, AMousePressInTheTickSquareTogglesTheLine) {
  static const struct {
    const char* label;
    POINT at;  // in the line, pixels at 96 dots per inch
    bool doubleClick;
    // A double click in the square counts as two toggles, which cancel out, so the line ends
    // unticked. An odd number leaves it ticked.
    int toggles;
  } cases[] = {
      {"press in the square", {10, 10}, false, 1},  {"the square's last pixel", {31, 31}, false, 1},
      {"just right of it", {32, 10}, false, 0},     {"on the text", {120, 10}, false, 0},
      {"double click in the square", {5, 20}, true, 2}, {"double click on the text", {120, 20}, true, 0},
  };
  TLogicFixture fixture;
  WriteRows(fixture);
  TProgram program(fixture);
  const int dpi = program.Dpi();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SendMessageW(program.List(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetCheckLineTicked(program.List(), 2, false);
    PumpFor(600);  // no double click with the press before
    const int top = program.LineRect(2).top;
    // The last pixel of the square at 96 dots per inch is the last one at any resolution.
    const int x = c.at.x == 31 ? Scale(32, dpi) - 1 : Scale(c.at.x, dpi);
    const int y = c.at.y == 31 ? Scale(32, dpi) - 1 : Scale(c.at.y, dpi);
    MouseClick(program.List(), POINT{x, top + y}, c.doubleClick);
    EXPECT_EQ(CheckLineTicked(program.List(), 2), c.toggles % 2 == 1);
    EXPECT_EQ(program.Selected(), 2);
    for (int row : {0, 1, 3, 4}) EXPECT_FALSE(CheckLineTicked(program.List(), row)) << row;
  }
  // The point lies inside the tick square, where a left press would toggle, so only the button
  // differs.
  RightClick(program.List(), POINT{Scale(10, dpi), program.LineRect(0).top + Scale(10, dpi)});
  EXPECT_FALSE(CheckLineTicked(program.List(), 0)) << "the right button ticks nothing";
}

TEST(JunkList, TheSpaceBarTogglesTheSelectedLine) {
  TLogicFixture fixture;
  WriteRows(fixture);
  TProgram program(fixture);
  FocusOn(program.Window(), program.List());
  ASSERT_EQ(program.Selected(), LB_ERR);
  PressKey(VK_SPACE);
  EXPECT_EQ(program.Selected(), 0);
  EXPECT_TRUE(CheckLineTicked(program.List(), 0));
  PressKey(VK_SPACE, {VK_SHIFT});
  PressKey(VK_SPACE, {VK_CONTROL});
  EXPECT_TRUE(CheckLineTicked(program.List(), 0));
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  EXPECT_EQ(program.Selected(), 3);
  PressKey(VK_SPACE);
  EXPECT_TRUE(CheckLineTicked(program.List(), 3));
  PressKey(VK_SPACE);
  EXPECT_FALSE(CheckLineTicked(program.List(), 3));
  EXPECT_TRUE(CheckLineTicked(program.List(), 0));
  EXPECT_EQ(program.Lines().size(), 6u) << "a space starts no search for a line";
}

TEST(JunkList, NamesBeyondTheAnsiCodePageStayWhole) {
  TLogicFixture fixture;
  // The name is written as UTF-8 bytes and mixes Cyrillic, Japanese and an emoji.
  const std::string name = "\xd0\x9a\xd1\x8d\xd1\x88 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\xa7\xb9";  // Кэш 日本 🧹
  fixture.WriteFile("cache/f", 2048);
  fixture.WriteIni("[" + name + "]\r\nPath=" + fixture.Path("cache") + "\r\n");
  TProgram program(fixture);
  // The emoji lies beyond U+FFFF, so UTF-16 needs the surrogate pair D83E DDF9 for it. Losing
  // either half would break the comparison.
  EXPECT_EQ(ListBoxText(program.List(), 0), L"\x041a\x044d\x0448 \x65e5\x672c \xd83e\xddf9");
  program.Click(IDC_btnAnalyze);
  // After the analysis the line also carries the size: the 2048 byte file shows as 2 kb.
  EXPECT_EQ(program.Lines().front(), name + " 2 kb");
}

}  // namespace
}  // namespace brisko::ui::win32::test
