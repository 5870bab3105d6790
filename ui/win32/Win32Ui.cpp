/*
 * Wraps the user32 and GDI calls that windows need for text, resolution, placement, fonts, icons
 * and colours. A resolution read through DpiOf is meant to be passed on to Scale, MakeFonts and
 * SetProgramIcon, which turn 96-dpi sizes into real pixels. Calls that older systems lack are
 * looked up once, kept in function-local statics and tested for null before use. Fonts and icons
 * come back in owning handles, so the caller must keep them as long as a window uses them.
 */
#include "Win32Ui.h"

#include <optional>
#include <vector>

#include "JunkRowPainting.h"
#include "platform/win32/Win32Text.h"

namespace brisko::ui::win32 {
namespace {

// Calls that Windows 10 (1607) brought; older systems lack them, so they are looked up.
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TSystemParametersInfoForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// T must match the function's real signature and calling convention, since the casts check
// nothing. The result is null when the system lacks the function, so callers need a fallback.
template <class T>
T User32Call(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 != nullptr ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

// System-wide vertical resolution, with 96 standing in when no screen context can be had or it
// reports nothing usable.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The face of the system's message font, the font the system's own dialogs use.
std::wstring MessageFontFace(int dpi) {
  NONCLIENTMETRICSW metrics{};
  // The system reads cbSize to learn which version of the structure it is given, so it must be set
  // before the call.
  metrics.cbSize = sizeof metrics;
  static const auto forDpi = User32Call<TSystemParametersInfoForDpi>("SystemParametersInfoForDpi");
  // Only the face name is used, so the older call does as well here; the height comes from
  // MakeFonts.
  const BOOL read = forDpi != nullptr
                        ? forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))
                        : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  if (read && metrics.lfMessageFont.lfFaceName[0] != L'\0') return metrics.lfMessageFont.lfFaceName;
  return L"Segoe UI";
}

TFont Font(const wchar_t* face, int height, BYTE charset, BYTE pitch, BYTE quality) {
  LOGFONTW font{};
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the whole cell and give smaller letters.
  font.lfHeight = -height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = charset;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = quality;
  font.lfPitchAndFamily = pitch;
  // Cuts a long face name to 31 characters and keeps the terminating null.
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return TFont(CreateFontIndirectW(&font));
}

}  // namespace

std::wstring Wide(std::string_view text) {
  if (std::optional<std::wstring> exact = platform::win32::Widen(text)) return *exact;
  // Flags of 0 let the system replace unreadable input instead of failing. The first call only
  // measures, the second fills the buffer.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view text) { return platform::win32::Narrow(text); }

std::wstring WindowText(HWND window) {
  // The reported length excludes the terminator and may exceed the real one, so the buffer gets
  // one more and is then cut to what was copied: "abc" takes 4 places and ends as 3.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring ListBoxText(HWND list, int line) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
  // LB_ERR is -1, returned for a line that doesn't exist; it must not reach the size calculation
  // below.
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
  return text;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

int DpiOf(HWND window) {
  static const auto forWindow = User32Call<TGetDpiForWindow>("GetDpiForWindow");
  // A null window, or a 0 for an invalid one, falls through to the screen's resolution.
  if (forWindow != nullptr && window != nullptr) {
    const UINT dpi = forWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

int Scale(int layoutPixels, int dpi) { return Scaled(layoutPixels, dpi); }

void CentreOnMonitor(HWND window, HWND neighbour) {
  HMONITOR monitor = neighbour != nullptr ? MonitorFromWindow(neighbour, MONITOR_DEFAULTTONEAREST)
                                     : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT frame{};
  if (!GetMonitorInfoW(monitor, &info) || !GetWindowRect(window, &frame)) return;
  const RECT& work = info.rcWork;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Adding the work area's origin matters on monitors that don't start at 0,0. With a work area of
  // 1920 by 1040 at the origin, a 400 by 300 window lands at 760,370.
  SetWindowPos(window, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TakeOverDpiChanges(HWND window) {
  using TSetDialogDpiChangeBehavior = BOOL(WINAPI*)(HWND, int, int);
  static const auto setBehavior = User32Call<TSetDialogDpiChangeBehavior>("SetDialogDpiChangeBehavior");
  constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
  // The first value is the mask of flags to change, the second their new state, so passing the
  // same flag twice switches it on.
  if (setBehavior != nullptr) setBehavior(window, kDisableAll, kDisableAll);
}

TWindowIcons SetProgramIcon(HWND window, int dpi) {
  TWindowIcons icons;
  // Loaded without LR_SHARED, so each icon is a private copy that its owner may destroy.
  icons.large.reset(static_cast<HICON>(
      LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, Scale(32, dpi), Scale(32, dpi), 0)));
  icons.little.reset(static_cast<HICON>(
      LoadImageW(Instance(), L"MAINICON", IMAGE_ICON, Scale(16, dpi), Scale(16, dpi), 0)));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.large.get()));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.little.get()));
  return icons;
}

TFonts MakeFonts(int dpi) {
  TFonts fonts;
  fonts.window = Font(MessageFontFace(dpi).c_str(), Scale(13, dpi), DEFAULT_CHARSET, DEFAULT_PITCH | FF_DONTCARE,
                      CLEARTYPE_QUALITY);
  fonts.list = Font(L"Microsoft Sans Serif", Scale(13, dpi), DEFAULT_CHARSET, VARIABLE_PITCH | FF_SWISS, DRAFT_QUALITY);
  return fonts;
}

void SetChildFonts(HWND window, HFONT font) {
  // Visits direct children only. Controls don't take ownership of the font, so hand them a new one
  // before releasing the old. FALSE leaves repainting to the caller.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

std::optional<TSystemColours> HighContrastColours() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  // A failed query counts as high contrast being off.
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) ||
      (contrast.dwFlags & HCF_HIGHCONTRASTON) == 0)
    return std::nullopt;
  auto colour = [](int index) {
    const COLORREF c = GetSysColor(index);
    return TColour{GetRValue(c), GetGValue(c), GetBValue(c)};
  };
  return TSystemColours{colour(COLOR_WINDOW), colour(COLOR_WINDOWTEXT), colour(COLOR_HIGHLIGHT),
                        colour(COLOR_HIGHLIGHTTEXT)};
}

}  // namespace brisko::ui::win32
