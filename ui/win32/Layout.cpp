#include "Layout.h"

#include <cstring>
#include <stdexcept>

namespace brisko::ui::win32 {
namespace {

// Reads the fields of an extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX
// items), checking every read against the resource's end.
class TTemplateReader {
 public:
  TTemplateReader(const BYTE* data, std::size_t size) : data_(data), size_(size) {}

  template <class T>
  T Read() {
    Need(sizeof(T));
    T value;
    std::memcpy(&value, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  // A "sz_Or_Ord" field: 0x0000 (none), 0xFFFF and a 16-bit ordinal, or a NUL-terminated string.
  void SkipNameOrOrdinal() {
    const auto first = Read<WORD>();
    if (first == 0x0000) return;
    if (first == 0xFFFF) {
      Read<WORD>();
      return;
    }
    while (Read<WORD>() != 0) {
    }
  }
  void SkipString() {
    while (Read<WORD>() != 0) {
    }
  }
  void Skip(std::size_t bytes) {
    Need(bytes);
    at_ += bytes;
  }
  void AlignTo(std::size_t boundary) { at_ = (at_ + boundary - 1) / boundary * boundary; }

 private:
  void Need(std::size_t bytes) const {
    if (at_ > size_ || size_ - at_ < bytes) throw ETextError(Text("A window layout is damaged."));
  }
  const BYTE* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

TLayout ReadLayout(HINSTANCE instance, int templateId) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const auto* data = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  if (data == nullptr) throw ETextError(Text("A window layout is missing from the program."));
  TTemplateReader reader(data, SizeofResource(instance, found));

  if (reader.Read<WORD>() != 1 || reader.Read<WORD>() != 0xFFFF)
    throw ETextError(Text("A window layout is not an extended dialog template."));
  reader.Skip(sizeof(DWORD) * 2);  // help id, extended style
  const auto style = reader.Read<DWORD>();
  const auto count = reader.Read<WORD>();
  reader.Skip(sizeof(short) * 2);  // x, y
  TLayout layout;
  layout.client.cx = reader.Read<short>();
  layout.client.cy = reader.Read<short>();
  reader.SkipNameOrOrdinal();  // menu
  reader.SkipNameOrOrdinal();  // window class
  reader.SkipString();         // title
  if ((style & (DS_SETFONT | DS_SHELLFONT)) != 0) {
    reader.Skip(sizeof(WORD) * 2 + 2);  // point size, weight, italic, character set
    reader.SkipString();                // typeface
  }
  for (WORD i = 0; i < count; ++i) {
    reader.AlignTo(sizeof(DWORD));
    reader.Skip(sizeof(DWORD) * 3);  // help id, extended style, style
    const auto x = reader.Read<short>();
    const auto y = reader.Read<short>();
    const auto cx = reader.Read<short>();
    const auto cy = reader.Read<short>();
    const auto id = static_cast<int>(reader.Read<DWORD>());
    reader.SkipNameOrOrdinal();  // window class
    reader.SkipNameOrOrdinal();  // title
    reader.Skip(reader.Read<WORD>());  // creation data
    layout.controls[id] = RECT{x, y, x + cx, y + cy};
  }
  return layout;
}

RECT Scaled(const RECT& rect, int dpi) {
  // Each edge is scaled, so that neighbours that touch at 96 dots per inch still touch.
  return RECT{Scale(rect.left, dpi), Scale(rect.top, dpi), Scale(rect.right, dpi), Scale(rect.bottom, dpi)};
}

void ApplyLayout(HWND window, const TLayout& layout, int dpi, const POINT* at) {
  RECT frame{0, 0, Scale(layout.client.cx, dpi), Scale(layout.client.cy, dpi)};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = reinterpret_cast<TAdjustForDpi>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (adjustForDpi != nullptr)
    adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi));
  else
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  if (at == nullptr) flags |= SWP_NOMOVE;
  SetWindowPos(window, nullptr, at != nullptr ? at->x : 0, at != nullptr ? at->y : 0, frame.right - frame.left,
               frame.bottom - frame.top, flags);
  for (const auto& [id, rect] : layout.controls) {
    HWND control = GetDlgItem(window, id);
    if (control == nullptr) continue;
    const RECT place = Scaled(rect, dpi);
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int NeededWidth(HWND button, int dpi) {
  // The text in the button's font, its picture with the picture's margins, and room for the frame.
  // The system's own measure (BCM_GETIDEALSIZE) counts too, but is not trusted alone: some
  // versions leave out the picture's margin, and a long translation then loses its last letters.
  const std::wstring text = WindowText(button);
  const HDC dc = GetDC(button);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(button, dc);
  BUTTON_IMAGELIST images{};
  int picture = 0;
  if (SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)) && images.himl != nullptr) {
    int height = 0;
    ImageList_GetIconSize(images.himl, &picture, &height);
    picture += images.margin.left + images.margin.right;
  }
  SIZE ideal{};
  if (!SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal))) ideal.cx = 0;
  ideal.cx = std::max<LONG>(ideal.cx, extent.cx + picture + Scale(10, dpi));
  return static_cast<int>((static_cast<long long>(ideal.cx) * 96 + dpi - 1) / dpi);
}

}  // namespace brisko::ui::win32
