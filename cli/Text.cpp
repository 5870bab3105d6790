#include "Text.h"

#include <vector>

namespace brisko::cli {
namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// A POSIX name may hold a backslash, which is then written out too, so that "\x1b" in a name
// cannot pass for an escaped character; on Windows it is the path delimiter, and never in a name.
#ifdef _WIN32
constexpr bool kEscapeBackslash = false;
#else
constexpr bool kEscapeBackslash = true;
#endif

// Decodes the UTF-8 sequence at `text[at]`; sets `length` to the bytes it takes (1 for a byte
// that begins no valid sequence, which then gives kInvalid).
char32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t count = 0;
  char32_t value = 0;
  char32_t least = 0;  // the smallest value that needs this many bytes: shorter forms are invalid
  if (lead >= 0xC2 && lead <= 0xDF) {
    count = 1;
    value = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 2;
    value = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 3;
    value = lead & 0x07u;
    least = 0x10000;
  } else {
    return kInvalid;
  }
  for (std::size_t i = 1; i <= count; ++i) {
    if (at + i >= text.size() || (byte(at + i) & 0xC0) != 0x80) return kInvalid;
    value = value << 6 | (byte(at + i) & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
  length = count + 1;
  return value;
}

// The lower-case letter of an upper-case one in the scripts that SameNameIgnoringCase folds.
char32_t Fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  // Latin-1: À to Þ, without the multiplication sign.
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c < 0x100) return c;
  // Latin Extended-A: pairs of capital and small letters.
  if (c <= 0x137) return c == 0x130 ? U'i' : (c | 1u);
  if (c >= 0x139 && c <= 0x148) return (c & 1u) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1u;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1u) ? c + 1 : c;
  if (c == 0x17F) return U's';
  if (c == 0x1E9E) return 0xDF;  // capital sharp s
  // Greek.
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
  if (c == 0x3C2) return 0x3C3;  // final sigma
  // Cyrillic.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) return c | 1u;
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE) return (c & 1u) ? c + 1 : c;
  return c;
}

std::vector<char32_t> Folded(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length;
    const char32_t c = Decode(text, at, length);
    // A byte that is no character compares as itself, apart from every character.
    out.push_back(c == kInvalid ? 0x80000000u | static_cast<unsigned char>(text[at]) : Fold(c));
    at += length;
  }
  return out;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

std::string HumanSize(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes < 0 ? 0 : bytes) + " B";
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  const auto value = static_cast<std::uint64_t>(bytes);
  std::uint64_t scale = 1024;
  std::size_t unit = 0;
  std::uint64_t tenths;
  // Whole tenths of the unit, rounded half up, in integers that cannot overflow; a value that
  // rounds up to 1024 of a unit is written in the next one.
  for (;;) {
    tenths = value / scale * 10 + ((value % scale) * 10 + scale / 2) / scale;
    if (tenths < 10240 || unit + 1 == std::size(kUnits)) break;
    scale *= 1024;
    ++unit;
  }
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length;
    const char32_t c = Decode(text, at, length);
    if (c == kInvalid || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c == '\\' && kEscapeBackslash)) {
      for (std::size_t i = 0; i < length; ++i) AppendEscaped(out, static_cast<unsigned char>(text[at + i]));
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size(); ++width) {
    std::size_t length;
    Decode(text, at, length);
    at += length;
  }
  return width;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return Folded(a) == Folded(b); }

}  // namespace brisko::cli
