// Well-formed text goes through the system's converters, which refuse rather than replace what
// they cannot convert when asked to; only then does the WTF-8 coding below take over.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <climits>

#include "platform/win32/Win32Text.h"

namespace brisko::platform::win32 {
namespace {

bool IsLeadSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUtf8(std::string& out, char32_t code) {
  auto put = [&](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

std::string NarrowWtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned unit = text[i];
    if (IsLeadSurrogate(unit) && i + 1 < text.size() && IsTrailSurrogate(text[i + 1])) {
      unsigned trail = text[++i];
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00));
    } else {
      AppendUtf8(out, unit);  // a lone surrogate too
    }
  }
  return out;
}

// Decodes one sequence at `at`, surrogates accepted; nullopt for bytes that are no sequence or an
// overlong one.
std::optional<char32_t> DecodeOne(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned first = byte(at);
  std::size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  char32_t code = length == 1 ? first : first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF) return std::nullopt;
  at += length;
  return code;
}

std::optional<std::wstring> WidenWtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  bool afterLead = false;
  for (std::size_t at = 0; at < text.size();) {
    std::optional<char32_t> code = DecodeOne(text, at);
    if (!code) return std::nullopt;
    // A pair must be written as one four-byte sequence: two lone halves in a row would widen to
    // the same units and could not be told apart from it.
    if (afterLead && IsTrailSurrogate(*code)) return std::nullopt;
    afterLead = IsLeadSurrogate(*code);
    if (*code >= 0x10000) {
      out.push_back(static_cast<wchar_t>(0xD800 + ((*code - 0x10000) >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + ((*code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(*code));
    }
  }
  return out;
}

bool FitsInt(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX / 4); }

}  // namespace

std::optional<std::wstring> Widen(std::string_view text) {
  if (text.empty()) return std::wstring();
  if (!FitsInt(text.size())) return std::nullopt;
  int length = static_cast<int>(text.size());
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (units <= 0) return WidenWtf8(text);
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), units);
  return out;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  if (!FitsInt(text.size())) return NarrowWtf8(text);
  int length = static_cast<int>(text.size());
  int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return NarrowWtf8(text);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace brisko::platform::win32
