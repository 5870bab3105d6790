// The settings file's text format as pure functions on bytes, with no file access: splitting into
// lines, parsing into sections, the canonical text of a parsed file, name matching, and the line
// edits that remove an entry. TIniStore does the file access around them; the fuzzer drives them
// directly.
//
// Everything is bytes. Nothing is decoded, and no byte is special except CR, LF, the bytes below
// 33 (trimmed from the ends of lines, names and values), "[", "]", "=" and ";".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brisko::ini {

struct Key {
  std::string name;  // for a comment line, the whole line
  std::string value;  // as written in the file, quotes included; empty for a comment line
  bool comment = false;
};

struct Section {
  std::string name;  // for a comment block, the comment line that opened it
  bool comment = false;  // a comment block: the lines before the first header
  std::vector<Key> keys;
  // Index, among Lines() of the parsed bytes, of the line that opened the section.
  std::size_t line = 0;
};

using Sections = std::vector<Section>;

// The bytes without a UTF-8 byte-order mark at their very start.
std::string_view SkipByteOrderMark(std::string_view bytes);

// The lines of a file after its byte-order mark: CR LF, a lone LF and a lone CR each end a line; a
// last line without a line break counts, and a line break at the very end adds no empty line. The
// views point into `bytes`.
std::vector<std::string_view> Lines(std::string_view bytes);

// `text` without the bytes below 33 (control characters and the space) at either end.
std::string_view Trim(std::string_view text);

// The sections of a file in file order; never fails, whatever the bytes.
Sections Parse(std::string_view bytes);

// The canonical text of `sections`: headers "[name]", comment lines as they stand, pairs as
// "name=value", one empty line after every named section but the last, CR LF after every line.
// No sections give no bytes. Parse(Format(s)) gives s back (line numbers apart) for every s that
// Parse made, so the canonical text is a fixed point of Parse and Format.
std::string Format(const Sections& sections);

// Whether two names are equal ignoring the case of the ASCII letters A-Z only.
bool NamesMatch(std::string_view a, std::string_view b);

// The index of the first named section that a lookup of `name` finds, or `sections.size()`.
// Empty names and names beginning with ";" are never found.
std::size_t FindSection(const Sections& sections, std::string_view name);
// The index of the first pair named `name` in `section`, or `section.keys.size()`; the same rule
// for empty names and names beginning with ";".
std::size_t FindKey(const Section& section, std::string_view name);
// The section that removing the entry `name` takes out: like FindSection, except that an empty
// name or one beginning with ";" finds the first named section of exactly that name.
std::size_t FindEntry(const Sections& sections, std::string_view name);

// A value as a reader sees it: without its first and last byte when it is at least two bytes long
// and both are the same quote character (double quote or apostrophe).
std::string_view Unquote(std::string_view value);
// The value to store so that reading gives back exactly `value`: `value` itself, unless the
// reading would change it (blanks or control bytes at either end, or enclosing quotes), in which
// case it is enclosed in double quotes.
std::string QuoteIfNeeded(std::string_view value);

// The lines of `bytes` with CR LF after each, the line at index `line` (of Lines(bytes)) reduced to
// the bytes below 33 that stood before and after its text. Other lines stay as they are, and so
// does a byte-order mark in front of them.
std::string BlankLine(std::string_view bytes, std::size_t line);

// The lines of `bytes` with CR LF after each, the text "[" + name + "]" deleted from every line
// that consists of exactly that text apart from bytes below 33 around it (case included). A
// byte-order mark in front of the lines stays.
std::string ClearHeaderLines(std::string_view bytes, std::string_view name);

}  // namespace brisko::ini
