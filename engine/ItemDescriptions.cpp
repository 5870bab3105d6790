/*
 * Extracts a path from the bytes of a trash description and returns it as UTF-8. DescriptionText
 * picks the reader by format: TrashInfoPath scans text lines and undoes percent escapes, while
 * RecycleBinPath reads a binary layout holding UTF-16. Both replace malformed characters with
 * U+FFFD instead of failing. An empty string is the sole sign that no path was found.
 */
#include "ItemDescriptions.h"

#include <cstdint>

namespace brisko {
namespace {

using TFormat = TCleanRules::TDescribedItems::TFormat;

constexpr char32_t kReplacement = 0xFFFD;

// Encodes c as given, so callers must have ruled out surrogates and values above 0x10FFFF. For
// example, 0xE9 takes the second branch and becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The bytes as UTF-8 with every invalid sequence replaced, so that no caller shows or passes on
// bytes that are not text.
std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    unsigned char lead = byte(i);
    // The top bits of the lead byte give the length; 0 marks a byte that cannot start a sequence,
    // such as a stray continuation byte.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0 && i + length <= bytes.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not text either.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && c >= kSmallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    AppendUtf8(out, valid ? c : kReplacement);
    // A bad sequence costs one byte, so reading resumes at the very next one: C0 80 is overlong
    // and yields two replacements, while an "A" after a cut-off lead byte survives.
    i += valid ? length : 1;
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string TrashInfoPath(std::string_view text) {
  bool inGroup = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '[') {
      inGroup = line == "[Trash Info]";
      continue;
    }
    if (!inGroup || line.substr(0, 5) != "Path=") continue;
    std::string_view value = line.substr(5);
    std::string decoded;
    for (std::size_t i = 0; i < value.size(); ++i) {
      int high = -1, low = -1;
      // Both digits must lie inside the value; otherwise the "%" is kept literally, as in "100%".
      if (value[i] == '%' && i + 2 < value.size() && (high = HexValue(value[i + 1])) >= 0 &&
          (low = HexValue(value[i + 2])) >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
      } else {
        decoded += value[i];
      }
    }
    // Validation waits until everything is decoded, because one character may span several
    // escapes, as %C3%A9 does.
    return ValidUtf8(decoded);
  }
  return {};
}

// The caller must ensure that `at + size` stays within `bytes` and that `size` is at most 8. The
// bytes 34 12 give 0x1234.
std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// UTF-16LE units from `at`, at most `count` of them, up to the first NUL, as UTF-8.
std::string Utf16Text(std::string_view bytes, std::size_t at, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && at + 2 * i + 1 < bytes.size(); ++i) {
    auto unit = static_cast<char16_t>(LittleEndian(bytes, at + 2 * i, 2));
    if (unit == 0) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count && at + 2 * i + 3 < bytes.size()) {
      auto next = static_cast<char16_t>(LittleEndian(bytes, at + 2 * i + 2, 2));
      if (next >= 0xDC00 && next <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment skips the second
        // half; a half without its partner falls through to the replacement below.
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
  }
  return out;
}

std::string RecycleBinPath(std::string_view bytes) {
  constexpr std::size_t kPathAt = 24;
  if (bytes.size() < kPathAt + 2) return {};
  switch (LittleEndian(bytes, 0, 8)) {
    // No length is read here: the text ends at a NUL, after 260 units or where the bytes run out,
    // so a shortened file still gives what it holds.
    case 1: return Utf16Text(bytes, kPathAt, 260);
    case 2: {
      if (bytes.size() < kPathAt + 4) return {};
      std::uint64_t count = LittleEndian(bytes, kPathAt, 4);
      // Unlike the case above, a count that the bytes cannot hold is refused outright: 3 units
      // need 24 + 4 + 6 = 34 bytes.
      if (count == 0 || count > 32767 || kPathAt + 4 + 2 * count > bytes.size()) return {};
      return Utf16Text(bytes, kPathAt + 4, static_cast<std::size_t>(count));
    }
    default: return {};
  }
}

}  // namespace

std::string DescriptionText(TFormat format, std::string_view bytes) {
  switch (format) {
    case TFormat::kTrashInfo: return TrashInfoPath(bytes);
    case TFormat::kRecycleBinI: return RecycleBinPath(bytes);
    default: return {};
  }
}

}  // namespace brisko
