// How one row of the junk list looks, as a short list of drawing steps that each face carries out
// on its own canvas: the stripe or gradient background, the check glyph, the location's icon and
// the row's text with its colour and place. The pixel rules live here and nowhere else.
//
// Coordinates are device pixels, counted from the left edge of the list's client area and from
// the top of the list; right and bottom are exclusive. The layout's sizes are pixels at 96 dots
// per inch, scaled to the list's resolution.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Icon.h"
#include "platform/FileSystem.h"

namespace brisko::ui {

struct TColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const TColour&, const TColour&) = default;
};

// Fills `rect` with one colour.
struct TFillStep {
  TRect rect;
  TColour colour;
};

enum class TGradientDirection { kLeftToRight, kTopToBottom };

// Paints `rect` as n lines one pixel thick: n is its width for a left-to-right gradient (vertical
// lines from the left edge on), its height for a top-to-bottom one (horizontal lines from the top
// down). Line i has, per channel, start + (stop - start) * i / n, truncated; ForEachGradientLine
// gives every line.
struct TGradientStep {
  TRect rect;
  TColour start;
  TColour stop;
  TGradientDirection direction = TGradientDirection::kLeftToRight;
};

// Draws the ticked or the empty check glyph scaled into `rect`, blended over the row by its alpha.
struct TGlyphStep {
  TRect rect;
  bool checked = false;
};

// Draws `icon` stretched into `rect`, blended over the row by its alpha: a location's own icon has
// only opaque pixels and transparent ones (alpha 0), which are left out; an icon of the desktop's
// theme has soft edges too.
struct TIconStep {
  TRect rect;
  const platform::Image* icon = nullptr;
};

// Draws `text` on one line in the list's font and `colour`, its top-left corner at (left, top),
// over the background as it stands (no fill behind the letters), neither clipped nor shortened
// except by the list's edge.
struct TTextStep {
  int left = 0;
  int top = 0;
  TColour colour;
  std::string text;  // UTF-8
};

using TDrawStep = std::variant<TFillStep, TGradientStep, TGlyphStep, TIconStep, TTextStep>;

// The system's colours, which a row takes instead of its own while the system's high-contrast mode
// is on (Windows: SPI_GETHIGHCONTRAST), so that it stays as readable as the user made it.
struct TSystemColours {
  TColour window;         // the background (COLOR_WINDOW)
  TColour windowText;     // the text on it (COLOR_WINDOWTEXT)
  TColour highlight;      // the selected row's background while the list has the focus (COLOR_HIGHLIGHT)
  TColour highlightText;  // the text on it (COLOR_HIGHLIGHTTEXT)
};

// The states of a row that its painting depends on, as the list box reports them.
struct TOwnerDrawState {
  bool selected = false;
  bool focused = false;  // the row is the current one and the list has the keyboard focus
};

// The row to paint and what its look depends on.
struct TRowToPaint {
  int index = 0;        // the row; its location is item `index` of the scanner
  TRect rect;           // the whole row: the list's client width, RowHeight(dpi) high
  std::string_view text;
  bool ticked = false;
  bool selected = false;
  bool focused = false;  // the row is the current one and the list has the keyboard focus
  const platform::Image* icon = nullptr;  // the location's icon; nullptr: none
  int dpi = 96;
  // The system's colours while a high-contrast mode is on; nullptr: the row's own.
  const TSystemColours* highContrast = nullptr;
};

// The steps that paint a row, in order. The face draws the focus rectangle after them when the
// row has the focus, as its list box does.
//
// In the row's own colours: stripes of light grey (even rows) and white, a silver-to-white gradient
// from the left with blue text when ticked, and a silver-to-grey gradient from the top with amber
// text when selected in a list that has the focus; black text otherwise. In a high-contrast mode:
// the system's window colours, its highlight colours for the selected row of a list that has the
// focus, and no stripes or gradients; the glyph alone tells a ticked row.
std::vector<TDrawStep> PaintJunkRow(const TRowToPaint& row);

// Calls `line(rect, colour)` for every line of the gradient, in order.
template <class Line>
void ForEachGradientLine(const TGradientStep& step, Line&& line) {
  const bool leftToRight = step.direction == TGradientDirection::kLeftToRight;
  const int n = leftToRight ? step.rect.Right - step.rect.Left : step.rect.Bottom - step.rect.Top;
  for (int i = 0; i < n; ++i) {
    auto mix = [&](std::uint8_t from, std::uint8_t to) {
      return static_cast<std::uint8_t>(from + (to - from) * i / n);
    };
    const TColour colour{mix(step.start.red, step.stop.red), mix(step.start.green, step.stop.green),
                         mix(step.start.blue, step.stop.blue)};
    if (leftToRight)
      line(TRect{step.rect.Left + i, step.rect.Top, step.rect.Left + i + 1, step.rect.Bottom}, colour);
    else
      line(TRect{step.rect.Left, step.rect.Top + i, step.rect.Right, step.rect.Top + i + 1}, colour);
  }
}

// `layoutPixels` (pixels at 96 dots per inch) at `dpi`, rounded to the nearest pixel.
int Scaled(int layoutPixels, int dpi);
// The height of every row.
int RowHeight(int dpi);

// The location's icon as a picture whose pure black pixels (the icon's transparent colour) have
// alpha 0 and whose other pixels are opaque.
platform::Image IconPicture(const TIconBitmap& icon);

}  // namespace brisko::ui
