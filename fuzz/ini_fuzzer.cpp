// Feeds any bytes to the settings file's text functions and checks what the store relies on:
// the canonical text reads back as the same sections and is a fixed point, every section knows
// the line that opened it, removing an entry leaves every other section as it was, and a stored
// value reads back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "IniFormat.h"

namespace {

using brisko::ini::Key;
using brisko::ini::Section;
using brisko::ini::Sections;

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "ini_fuzzer: %s\n", what);
  std::abort();
}

bool SameKey(const Key& a, const Key& b) { return a.name == b.name && a.value == b.value && a.comment == b.comment; }

// Equal names, kinds and keys; the line numbers may differ.
bool SameContent(const Sections& a, const Sections& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].comment != b[i].comment || a[i].keys.size() != b[i].keys.size()) return false;
    for (std::size_t k = 0; k < a[i].keys.size(); ++k)
      if (!SameKey(a[i].keys[k], b[i].keys[k])) return false;
  }
  return true;
}

// Each section's line, trimmed, is its header or its comment line.
bool LinesOpenSections(std::string_view text, const Sections& sections) {
  std::vector<std::string_view> lines = brisko::ini::Lines(text);
  for (const Section& section : sections) {
    if (section.line >= lines.size()) return false;
    std::string_view line = brisko::ini::Trim(lines[section.line]);
    if (section.comment ? line != section.name : line != "[" + section.name + "]") return false;
  }
  return true;
}

// Removing entry `k` as the store does: its keys first (one canonical rewrite), then its header
// line blanked; or, when it has no keys, its header line blanked in the text as it is.
void CheckRemoval(std::string_view input, const Sections& sections, std::size_t k) {
  Sections expected = sections;
  expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(k));

  Sections cleared = sections;
  cleared[k].keys.clear();
  std::string text = brisko::ini::Format(cleared);
  Sections reread = brisko::ini::Parse(text);
  Require(reread.size() == sections.size(), "clearing an entry's keys changed the sections");
  Require(SameContent(brisko::ini::Parse(brisko::ini::BlankLine(text, reread[k].line)), expected),
          "removing an entry changed another section");
  if (sections[k].keys.empty())
    Require(SameContent(brisko::ini::Parse(brisko::ini::BlankLine(input, sections[k].line)), expected),
            "blanking a header without keys changed another section");
}

// A value (its first line) stored with QuoteIfNeeded reads back unchanged.
void CheckValue(std::string_view input) {
  std::string_view value = input.substr(0, input.find_first_of("\r\n"));
  std::string text = "[s]\r\nk=" + brisko::ini::QuoteIfNeeded(value) + "\r\n";
  Sections sections = brisko::ini::Parse(text);
  Require(sections.size() == 1 && sections[0].keys.size() == 1, "a stored value broke the section");
  Require(brisko::ini::Unquote(sections[0].keys[0].value) == value, "a stored value read back changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  Sections first = brisko::ini::Parse(input);
  Require(LinesOpenSections(input, first), "a section's line is not the line that opened it");
  std::string canonical = brisko::ini::Format(first);
  Sections second = brisko::ini::Parse(canonical);
  Require(SameContent(first, second), "the canonical text reads back as other sections");
  Require(brisko::ini::Format(second) == canonical, "the canonical text is not a fixed point");
  Require(LinesOpenSections(canonical, second), "a section's line in the canonical text is wrong");

  std::size_t removals = 0;
  for (std::size_t k = 0; k < first.size() && removals < 16; ++k) {
    if (first[k].comment) continue;
    CheckRemoval(input, first, k);
    ++removals;
    Require(brisko::ini::FindEntry(first, first[k].name) <= k, "an entry's own name does not find it");
  }

  std::size_t lineCount = brisko::ini::Lines(input).size();
  std::string_view name = first.empty() ? input.substr(0, 8) : std::string_view(first.front().name);
  Require(brisko::ini::Lines(brisko::ini::ClearHeaderLines(input, name)).size() == lineCount,
          "clearing headers changed the number of lines");
  CheckValue(input);
  return 0;
}
