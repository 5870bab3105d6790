// Name patterns as the cleaning rules use them.
#include "NamePattern.h"

#include <gtest/gtest.h>

namespace brisko {
namespace {

TEST(NamePattern, MatchesAsTheShellDoes) {
  static const struct {
    const char* pattern;
    const char* name;
    bool matches;
    bool matchesIgnoringCase;
  } cases[] = {
      {"*", "", true, true},
      {"*", ".hidden", true, true},
      {"", "", true, true},
      {"", "a", false, false},
      {"a", "A", false, true},
      {"?", "", false, false},
      {"?", "x", true, true},
      {"??", "x", false, false},
      {"*.png", "a.png", true, true},
      {"*.png", "a.png.part", false, false},
      {"*.png", "a.PNG", false, true},
      {"a*b*c", "a-b-b-c", true, true},
      {"a*b*c", "a-c-b", false, false},
      {"*-unix", ".X11-unix", true, true},
      {".*-unix", ".X11-unix", true, true},
      {".*-unix", "X11-unix", false, false},
      {".X*-lock", ".X0-lock", true, true},
      {".X*-lock", ".x0-lock", false, true},
      {"xauth*", "xauth_Abc", true, true},
      {"xauth*", "Xauthority", false, true},
      {"[0-9a-f]", "c", true, true},
      {"[0-9a-f]", "C", false, true},
      {"[0-9a-f]", "g", false, false},
      {"[!0-9]", "a", true, true},
      {"[!0-9]", "5", false, false},
      {"[^0-9]", "5", false, false},
      {"[]]", "]", true, true},
      {"[a-]", "-", true, true},
      {"[abc", "[abc", true, true},  // no closing bracket: the text itself
      {"[abc", "a", false, false},
      {"Low", "low", false, true},
      {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false, false},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(MatchesNamePattern(row.pattern, row.name, false), row.matches) << row.pattern << " / " << row.name;
    EXPECT_EQ(MatchesNamePattern(row.pattern, row.name, true), row.matchesIgnoringCase)
        << row.pattern << " / " << row.name << " ignoring case";
  }
}

}  // namespace
}  // namespace brisko
