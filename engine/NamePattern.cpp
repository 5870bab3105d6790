#include "NamePattern.h"

#include "AsciiText.h"

namespace brisko {
namespace {

// Matches the bracket expression that starts at pattern[at] (the "[") against `c`. Sets `end` to
// the position after its "]"; false with `end` at `at` when there is no "]".
bool MatchesSet(std::string_view pattern, std::size_t at, char c, bool fold, std::size_t& end, bool& inSet) {
  std::size_t i = at + 1;
  bool negate = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negate) ++i;
  std::size_t first = i;
  bool found = false;
  for (; i < pattern.size() && (pattern[i] != ']' || i == first); ++i) {
    char low = pattern[i], high = low;
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      high = pattern[i + 2];
      i += 2;
    }
    if (fold) {
      char folded = AsciiLower(c);
      found |= (AsciiLower(low) <= folded && folded <= AsciiLower(high)) || (low <= c && c <= high);
    } else {
      found |= low <= c && c <= high;
    }
  }
  if (i >= pattern.size()) return false;
  end = i + 1;
  inSet = found != negate;
  return true;
}

}  // namespace

bool MatchesNamePattern(std::string_view pattern, std::string_view name, bool ignoreAsciiCase) {
  // Greedy matching with one point to come back to: the last "*" and where its run would end.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
      continue;
    }
    if (p < pattern.size()) {
      std::size_t end = p + 1;
      bool matches;
      if (pattern[p] == '?') {
        matches = true;
      } else if (bool inSet; pattern[p] == '[' && MatchesSet(pattern, p, name[n], ignoreAsciiCase, end, inSet)) {
        matches = inSet;
      } else {
        matches = ignoreAsciiCase ? AsciiLower(pattern[p]) == AsciiLower(name[n]) : pattern[p] == name[n];
      }
      if (matches) {
        p = end;
        ++n;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace brisko
