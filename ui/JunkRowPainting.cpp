#include "JunkRowPainting.h"

namespace brisko::ui {
namespace {

constexpr int kRowHeight = 32;
constexpr int kGlyphLeft = 2;
constexpr int kGlyphTop = 8;
constexpr int kGlyphSize = 16;
constexpr int kIconLeft = 32;
constexpr int kIconRight = 66;  // 34 pixels wide: the icon is stretched
constexpr int kTextLeft = 76;
constexpr int kTextTop = 5;

constexpr TColour kEvenStripe{249, 249, 249};
constexpr TColour kOddStripe{255, 255, 255};
constexpr TColour kSilver{192, 192, 192};
constexpr TColour kWhite{255, 255, 255};
constexpr TColour kGrey{128, 128, 128};
constexpr TColour kTickedText{0, 0, 255};
constexpr TColour kPlainText{0, 0, 0};
constexpr TColour kFocusedText{255, 204, 0};

// Locations whose text says this show no icon; the search is case-sensitive.
constexpr std::string_view kNoIconText = "Windows Update";

}  // namespace

int Scaled(int layoutPixels, int dpi) {
  const long long product = static_cast<long long>(layoutPixels) * dpi;
  return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}

int RowHeight(int dpi) { return Scaled(kRowHeight, dpi); }

std::vector<TDrawStep> PaintJunkRow(const TRowToPaint& row) {
  const TRect& r = row.rect;
  const int dpi = row.dpi;
  std::vector<TDrawStep> steps;
  steps.reserve(6);
  TColour textColour = kPlainText;
  if (const TSystemColours* system = row.highContrast) {
    const bool highlighted = row.selected && row.focused;
    steps.emplace_back(TFillStep{r, highlighted ? system->highlight : system->window});
    textColour = highlighted ? system->highlightText : system->windowText;
  } else {
    steps.emplace_back(TFillStep{r, row.index % 2 == 0 ? kEvenStripe : kOddStripe});
    if (row.ticked) {
      steps.emplace_back(TGradientStep{r, kSilver, kWhite, TGradientDirection::kLeftToRight});
      textColour = kTickedText;
    }
    if (row.selected && row.focused) {
      steps.emplace_back(TGradientStep{r, kSilver, kGrey, TGradientDirection::kTopToBottom});
      textColour = kFocusedText;
    }
  }
  const int glyphLeft = Scaled(kGlyphLeft, dpi);
  const int glyphTop = r.Top + Scaled(kGlyphTop, dpi);
  const int glyphSize = Scaled(kGlyphSize, dpi);
  steps.emplace_back(TGlyphStep{{glyphLeft, glyphTop, glyphLeft + glyphSize, glyphTop + glyphSize}, row.ticked});
  if (row.icon != nullptr && row.text.find(kNoIconText) == std::string_view::npos)
    steps.emplace_back(TIconStep{{Scaled(kIconLeft, dpi), r.Top, Scaled(kIconRight, dpi), r.Bottom}, row.icon});
  steps.emplace_back(TTextStep{Scaled(kTextLeft, dpi), r.Top + Scaled(kTextTop, dpi), textColour, std::string(row.text)});
  return steps;
}

platform::Image IconPicture(const TIconBitmap& icon) {
  const int size = TIconBitmap::kSize;
  platform::Image picture;
  picture.width = size;
  picture.height = size;
  picture.pixels.resize(static_cast<std::size_t>(size * size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      picture.pixels[static_cast<std::size_t>(y * size + x)] =
          icon.IsTransparent(x, y) ? 0u : (0xFF000000u | icon.Pixel(x, y));
  return picture;
}

}  // namespace brisko::ui
