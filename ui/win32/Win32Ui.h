// What every part of the Win32 face shares: the system's headers, text at the boundary (the
// shared layer's UTF-8, the system's UTF-16), resolutions, and owners for the system's handles.
// Only wide (W) calls are made.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Dialogs.h"
#include "JunkRowPainting.h"
#include "Translation.h"

namespace brisko::ui::win32 {

// UTF-16 for the system. Text that is neither UTF-8 nor WTF-8 (a name in the settings file written
// by hand) gets a replacement character for each byte that cannot be read.
std::wstring Wide(std::string_view text);
// UTF-8 for the shared layer; lone surrogates are kept as WTF-8, as the engine writes them.
std::string Narrow(std::wstring_view text);

// An English text of the catalogue (Translation.h) in the windows' language, for the system.
inline std::wstring TrWide(const char* english) { return Wide(Tr(english)); }

// The system's window and highlight colours while its high-contrast mode is on
// (SPI_GETHIGHCONTRAST); nothing while it is off.
std::optional<TSystemColours> HighContrastColours();

// A window's text, and a list box line's.
std::wstring WindowText(HWND window);
std::wstring ListBoxText(HWND list, int line);

// The module that holds the program's resources: the running program's.
HINSTANCE Instance();

// A window's resolution in dots per inch (96 is 100 %): its monitor's where the system tells it
// per window, else the screen's.
int DpiOf(HWND window);
// Pixels at 96 dots per inch, at `dpi`.
int Scale(int layoutPixels, int dpi);

// The window over which a dialog of the dialogs layer stands, and back.
inline TDialogOwner OwnerOf(HWND window) { return {window}; }
inline HWND WindowOf(TDialogOwner owner) { return static_cast<HWND>(owner.window); }

// Puts `window` at the centre of the work area of the monitor that holds most of `neighbour` (the
// primary monitor when `neighbour` is nullptr).
void CentreOnMonitor(HWND window, HWND neighbour);

// Windows 10 (1703) scales a dialog and its controls' fonts by itself when its resolution
// changes; the program's windows lay themselves out from their layouts instead (Layout.h). Older
// systems do neither.
void TakeOverDpiChanges(HWND window);

// Owners of GDI objects and image lists, released with DeleteObject and ImageList_Destroy.
struct TGdiDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
template <class T>
using TGdiObject = std::unique_ptr<std::remove_pointer_t<T>, TGdiDeleter>;
using TFont = TGdiObject<HFONT>;
using TBitmap = TGdiObject<HBITMAP>;
struct TImageListDeleter {
  void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
};
using TImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, TImageListDeleter>;
struct TIconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using TIcon = std::unique_ptr<std::remove_pointer_t<HICON>, TIconDeleter>;

// The program's icon (MAINICON) as a window shows it: large (32 pixels at 96 dots per inch, the task
// switcher's) and little (16, the title bar's).
struct TWindowIcons {
  TIcon large;
  TIcon little;
};
// Gives `window` the program's icon at `dpi`; the window shows it while the result lives.
TWindowIcons SetProgramIcon(HWND window, int dpi);

// The fonts of a window at one resolution: the window's (the system's message font face, 13
// pixels at 96 dots per inch, ClearType) and the junk list's ("Microsoft Sans Serif", 13 pixels,
// draft quality).
struct TFonts {
  TFont window;
  TFont list;
};
TFonts MakeFonts(int dpi);
// Gives `font` to every child of `window`.
void SetChildFonts(HWND window, HFONT font);

}  // namespace brisko::ui::win32
