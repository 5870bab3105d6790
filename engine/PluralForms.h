// The rule that picks a plural form: the "Plural-Forms" line of a gettext catalogue's header,
// such as "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 ||
// n%100>=20) ? 1 : 2);". The expression is C's, as gettext reads it: the number n, unsigned
// decimal constants, parentheses, ! * / % + - < > <= >= == != && || and ?:, with C's
// precedence, evaluated in unsigned 64-bit arithmetic. A division by zero gives 0 rather than a
// crash.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brisko {

class TPluralForms {
 public:
  // English's rule, which is also gettext's when a catalogue names none: two forms, the first for
  // n == 1.
  TPluralForms();

  // Reads "nplurals=<count>; plural=<expression>;" (spaces anywhere, the last ";" optional).
  // Nothing when the text does not hold both parts, when the count is not 1 to 100, or when the
  // expression is malformed or nested deeper than 100 levels.
  static std::optional<TPluralForms> Parse(std::string_view text);

  int Count() const { return count_; }
  // The form for `n`: 0 to Count() - 1. An expression that yields a form beyond the last gives 0,
  // as gettext does.
  int FormFor(std::uint64_t n) const;

 private:
  enum class TOp : std::uint8_t {
    kNumber, kN, kNot, kMul, kDiv, kMod, kAdd, kSub, kLess, kGreater, kLessEqual, kGreaterEqual,
    kEqual, kNotEqual, kAnd, kOr, kChoose
  };
  // A node of the expression's tree; its operands are nodes of the same vector.
  struct TNode {
    TOp op = TOp::kNumber;
    std::uint64_t value = 0;
    int a = -1, b = -1, c = -1;
  };
  class TParser;

  std::uint64_t Evaluate(int node, std::uint64_t n) const;

  int count_ = 2;
  std::vector<TNode> nodes_;
  int root_ = -1;
};

}  // namespace brisko
