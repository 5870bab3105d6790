/*
 * Turns settings bytes into sections and back, and edits single lines, by two separate routes.
 * Parse and Format go through the Sections model and normalise the text, so empty lines and
 * spacing are lost. BlankLine and ClearHeaderLines work on the lines themselves and change just
 * the line ends and the chosen lines. Both routes split with Lines, so a section's line index fits
 * BlankLine only for the very bytes that were parsed. The Find functions report a miss as the
 * container's size, which callers must test before indexing.
 */
#include "IniFormat.h"

#include "AsciiText.h"

namespace brisko::ini {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineBreak = "\r\n";

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, count as
// below 33 and be trimmed off names.
bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }


bool IsHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// Empty names and names beginning with ";" would otherwise reach comment blocks and comment lines.
bool IsLookupName(std::string_view name) { return !name.empty() && name.front() != ';'; }

void AppendLine(std::string& out, std::string_view line) {
  out.append(line);
  out.append(kLineBreak);
}

// The line with its text deleted: only the bytes below 33 before and after the text stay.
void AppendBlanked(std::string& out, std::string_view line) {
  std::string_view text = Trim(line);
  if (text.empty()) {
    AppendLine(out, line);
    return;
  }
  // Trim returns a view into the same buffer, so the pointer difference counts the leading blanks:
  // for "  [a] " it is 2, and the two spaces and the last one are written without the text.
  std::size_t textBegin = static_cast<std::size_t>(text.data() - line.data());
  out.append(line.substr(0, textBegin));
  AppendLine(out, line.substr(textBegin + text.size()));
}

// What a rewrite that keeps the lines puts before them: the byte-order mark that the text began
// with, if any. Dropping it could make a second mark the first, and the line behind it a header.
std::string LeadingMark(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.size() - SkipByteOrderMark(bytes).size()));
}

}  // namespace

std::string_view SkipByteOrderMark(std::string_view bytes) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

std::vector<std::string_view> Lines(std::string_view bytes) {
  bytes = SkipByteOrderMark(bytes);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    // Steps over the LF of a CR LF so that the pair ends one line: "a\r\nb" gives "a" and "b" with
    // no empty line between.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

Sections Parse(std::string_view bytes) {
  Sections sections;
  std::vector<std::string_view> lines = Lines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = Trim(lines[i]);
    if (line.empty()) continue;
    bool comment = line.front() == ';';
    // Only the first comment line ahead of any header opens a block; later lines up to the header,
    // pairs included, become that block's keys.
    if (comment && sections.empty()) {
      sections.push_back({std::string(line), true, {}, i});
    } else if (IsHeader(line)) {
      sections.push_back({std::string(line.substr(1, line.size() - 2)), false, {}, i});
    } else if (sections.empty()) {
      continue;  // a stray line before the first header
    } else if (comment) {
      sections.back().keys.push_back({std::string(line), {}, true});
    } else if (std::size_t equals = line.find('='); equals != std::string_view::npos) {
      sections.back().keys.push_back(
          {std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1))), false});
    } else {
      // A line without "=" is held as a value with an empty name. Format writes it as "=text",
      // which the branch above reads back as the same pair.
      sections.back().keys.push_back({{}, std::string(line), false});
    }
  }
  return sections;
}

std::string Format(const Sections& sections) {
  std::string out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& section = sections[i];
    if (section.comment) {
      AppendLine(out, section.name);
    } else {
      out += '[';
      out += section.name;
      out += ']';
      out.append(kLineBreak);
    }
    for (const Key& key : section.keys) {
      out += key.name;
      if (!key.comment) {
        out += '=';
        out += key.value;
      }
      out.append(kLineBreak);
    }
    if (!section.comment && i + 1 < sections.size()) out.append(kLineBreak);
  }
  return out;
}

bool NamesMatch(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

std::size_t FindSection(const Sections& sections, std::string_view name) {
  if (!IsLookupName(name)) return sections.size();
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (!sections[i].comment && NamesMatch(sections[i].name, name)) return i;
  return sections.size();
}

std::size_t FindKey(const Section& section, std::string_view name) {
  if (!IsLookupName(name)) return section.keys.size();
  for (std::size_t i = 0; i < section.keys.size(); ++i)
    if (!section.keys[i].comment && NamesMatch(section.keys[i].name, name)) return i;
  return section.keys.size();
}

std::size_t FindEntry(const Sections& sections, std::string_view name) {
  if (IsLookupName(name)) return FindSection(sections, name);
  // The comment flag separates a block opened by the line ";x" from a section headed "[;x]", since
  // both are stored under the name ";x".
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (!sections[i].comment && sections[i].name == name) return i;
  return sections.size();
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
    return value.substr(1, value.size() - 2);
  return value;
}

std::string QuoteIfNeeded(std::string_view value) {
  // A shorter result from Unquote means that reading would strip a pair. The value 'a',
  // apostrophes included, is therefore stored as "'a'", and a quote at one end only stays bare.
  // Line breaks inside the value are not handled here; WriteValue refuses them first.
  bool changedByReading =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || Unquote(value).size() != value.size());
  if (!changedByReading) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += '"';
  quoted += value;
  quoted += '"';
  return quoted;
}

std::string BlankLine(std::string_view bytes, std::size_t line) {
  std::vector<std::string_view> lines = Lines(bytes);
  std::string out = LeadingMark(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == line)
      AppendBlanked(out, lines[i]);
    else
      AppendLine(out, lines[i]);
  }
  return out;
}

std::string ClearHeaderLines(std::string_view bytes, std::string_view name) {
  std::string header;
  header.reserve(name.size() + 2);
  header += '[';
  header += name;
  header += ']';
  std::string out = LeadingMark(bytes);
  for (std::string_view line : Lines(bytes)) {
    // Case counts here, unlike in FindSection, and every matching line is blanked. Pairs below a
    // blanked header stay in the text, so the next Parse gives them to the section above, if there
    // is one.
    if (Trim(line) == header)
      AppendBlanked(out, line);
    else
      AppendLine(out, line);
  }
  return out;
}

}  // namespace brisko::ini
