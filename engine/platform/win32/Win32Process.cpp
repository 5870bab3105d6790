// The process on Windows: its environment, its executable, and the shell's icons.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "IconReader.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Internal.h"
#include "platform/win32/Win32Text.h"

#include <shellapi.h>

namespace brisko::platform {

using win32::Handle;

namespace {

// Icons are read from files of at most this size; a larger file is not read at all.
constexpr std::size_t kIconFileLimit = 64u << 20;
constexpr int kIconSide = 32;

// The path in the form that the shell takes, which knows no "\\?\": nullopt when it is too long.
std::optional<std::wstring> ShellPath(const std::wstring& longPath) {
  std::wstring shortForm;
  if (longPath.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    shortForm = L"\\\\" + longPath.substr(8);
  else if (longPath.compare(0, 4, L"\\\\?\\") == 0)
    shortForm = longPath.substr(4);
  else
    return std::nullopt;
  if (shortForm.size() >= MAX_PATH) return std::nullopt;
  return shortForm;
}

// Draws `icon` at 32 x 32 over a background of one colour and returns the pixels (0x00RRGGBB).
std::vector<std::uint32_t> DrawOver(HICON icon, std::uint32_t background) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kIconSide;
  info.bmiHeader.biHeight = -kIconSide;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return pixels;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ previous = SelectObject(dc, bitmap);
    auto* dib = static_cast<std::uint32_t*>(bits);
    std::fill(dib, dib + kIconSide * kIconSide, background);
    if (DrawIconEx(dc, 0, 0, icon, kIconSide, kIconSide, 0, nullptr, DI_NORMAL)) {
      GdiFlush();
      pixels.assign(dib, dib + kIconSide * kIconSide);
    }
    SelectObject(dc, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

// The icon as straight ARGB. It is drawn twice, over black and over white: where the two agree
// the icon is opaque, where they differ by everything it is transparent, and in between the
// difference is its coverage. This takes an icon's alpha channel where it has one and its AND mask
// where it has none, alike, without looking into the icon's bitmaps.
bool IconToImage(HICON icon, Image& out) {
  std::vector<std::uint32_t> black = DrawOver(icon, 0x000000), white = DrawOver(icon, 0xFFFFFF);
  if (black.empty() || white.empty()) return false;
  Image image{kIconSide, kIconSide, std::vector<std::uint32_t>(black.size())};
  for (std::size_t i = 0; i < black.size(); ++i) {
    int alphaSum = 0;
    for (int shift : {0, 8, 16}) {
      int over = static_cast<int>((black[i] >> shift) & 0xFF), under = static_cast<int>((white[i] >> shift) & 0xFF);
      alphaSum += 255 - std::clamp(under - over, 0, 255);
    }
    std::uint32_t alpha = static_cast<std::uint32_t>((alphaSum + 1) / 3);
    std::uint32_t argb = 0;
    if (alpha != 0) {
      argb = alpha << 24;
      for (int shift : {0, 8, 16}) {
        std::uint32_t premultiplied = (black[i] >> shift) & 0xFF;
        argb |= std::min<std::uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha) << shift;
      }
    }
    image.pixels[i] = argb;
  }
  out = std::move(image);
  return true;
}

bool ShellIcon(const std::wstring& longPath, Image& out) {
  std::optional<std::wstring> path = ShellPath(longPath);
  if (!path) return false;
  HICON icon = ExtractIconW(GetModuleHandleW(nullptr), path->c_str(), 0);
  // NULL: no icon in the file; 1: not a file that holds icons.
  if (icon == nullptr || icon == reinterpret_cast<HICON>(1)) return false;
  bool drawn = IconToImage(icon, out);
  DestroyIcon(icon);
  return drawn;
}

bool ReadIconBytes(HANDLE file, std::string& bytes) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > kIconFileLimit)
    return false;
  bytes.resize(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    if (!::ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) || got == 0)
      break;
    done += got;
  }
  bytes.resize(done);
  return true;
}

}  // namespace

bool Win32FileSystem::IsElevated() {
  // A token that cannot be asked is taken as elevated: that run only opens locations more warily.
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return true;
  Handle token(raw);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size)) return true;
  return elevation.TokenIsElevated != 0;
}

std::string Win32FileSystem::GetEnv(std::string_view name) {
  std::optional<std::wstring> wide = win32::Widen(name);
  if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos) return {};
  // The system matches names without regard to case, as the engine asks.
  std::wstring value(256, L'\0');
  for (;;) {
    DWORD got = GetEnvironmentVariableW(wide->c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (got == 0) return {};
    if (got < value.size()) {
      value.resize(got);
      return win32::Narrow(value);
    }
    value.resize(got);
  }
}

std::string Win32FileSystem::ExecutablePath() {
  // GetModuleFileNameW cuts a path that does not fit and then fills the whole buffer: grow it
  // until the path ends before the buffer does.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got == 0) return {};
    if (got < path.size()) {
      path.resize(got);
      return win32::Narrow(path);
    }
    if (path.size() >= 0x10000) return {};
    path.resize(path.size() * 2);
  }
}

// The shell draws the icon where it can. Where it cannot (a path too long for it, or no shell
// icon), the engine's own reader decodes the file's bytes, as it does on every other system.
bool Win32FileSystem::ExtractFirstIcon(const std::string& path, Image& out) {
  std::optional<std::wstring> longPath = win32::LongPath(path);
  if (!longPath || longPath->compare(0, 4, L"\\\\.\\") == 0) return false;
  // Opened first, so that a folder, a device or a pipe never reaches the shell.
  Handle file(CreateFileW(longPath->c_str(), GENERIC_READ, win32::kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.IsOpen() || GetFileType(file.Get()) != FILE_TYPE_DISK) return false;
  if (ShellIcon(*longPath, out)) return true;
  std::string bytes;
  if (!ReadIconBytes(file.Get(), bytes)) return false;
  return ReadFirstIcon(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), out);
}

}  // namespace brisko::platform
