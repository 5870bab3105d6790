/*
 * Turns the text of a plural rule into a small expression tree and evaluates that tree for a given
 * number. Parse cuts the count and the expression out of the text and hands the expression to
 * TParser, which appends nodes to the new object's nodes_ and returns the index of the root.
 * FormFor walks the tree from that root through Evaluate and maps the result to a form within the
 * count. Nodes name their operands by index, so the links survive a growing vector or a copied
 * object. Operands are stored before the node that uses them, so the tree has no cycles.
 */
#include "PluralForms.h"

namespace brisko {
namespace {

constexpr int kMaxCount = 100;
// Counts open Choice calls and pending "!" operators, the two ways in which the parser's own
// recursion can grow with the text.
constexpr int kMaxDepth = 100;
// A chain such as n+n+n makes the tree one level deeper per operator without raising the parser's
// depth_, so this limit is also what bounds the recursion in Evaluate.
constexpr std::size_t kMaxNodes = 1000;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The value after "<name>=" in one of the header's ";"-separated parts; nothing when no part
// names it.
std::optional<std::string_view> Part(std::string_view text, std::string_view name) {
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view part = Trimmed(text.substr(0, end));
    // The first "=" separates name and value; later ones belong to the value, as in "plural=n==1".
    // The whole name has to match, so asking for "plural" does not find "nplurals".
    const std::size_t equals = part.find('=');
    if (equals != std::string_view::npos && Trimmed(part.substr(0, equals)) == name)
      return Trimmed(part.substr(equals + 1));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace

// A recursive-descent parser over C's precedence levels; each level's function parses the
// levels that bind tighter.
class TPluralForms::TParser {
 public:
  TParser(std::string_view text, std::vector<TNode>& nodes) : text_(text), nodes_(nodes) {}

  // The root node of the whole text; -1 when it is not one well-formed expression.
  int ParseAll() {
    const int root = Choice();
    Skip();
    // Text left over is a failure: "n 1" parses the n and stops before the 1.
    return ok_ && at_ == text_.size() ? root : -1;
  }

 private:
  void Skip() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }
  // Takes `token` when the text goes on with it.
  bool Take(std::string_view token) {
    Skip();
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
  }
  // The next token is `token` and not the start of a longer one ("<" of "<=", "!" of "!=").
  bool TakeAlone(std::string_view token, char notFollowedBy) {
    Skip();
    if (text_.substr(at_, token.size()) != token) return false;
    if (at_ + token.size() < text_.size() && text_[at_ + token.size()] == notFollowedBy) return false;
    at_ += token.size();
    return true;
  }
  // ok_ never goes back to true. After a failure Node adds nothing more and the operator loops
  // stop, so callers may pass a -1 operand on without checking it, and early returns need not
  // restore depth_.
  int Fail() {
    ok_ = false;
    return -1;
  }
  int Node(TOp op, int a = -1, int b = -1, int c = -1, std::uint64_t value = 0) {
    if (!ok_ || nodes_.size() >= kMaxNodes) return Fail();
    nodes_.push_back(TNode{op, value, a, b, c});
    return static_cast<int>(nodes_.size()) - 1;
  }

  int Choice() {
    if (++depth_ > kMaxDepth) return Fail();
    const int condition = Or();
    int result = condition;
    if (ok_ && Take("?")) {
      const int yes = Choice();
      if (!Take(":")) return Fail();
      // The last branch is a whole Choice again, so "n==1 ? 0 : n==2 ? 1 : 2" groups as n==1 ? 0 :
      // (n==2 ? 1 : 2).
      const int no = Choice();
      result = Node(TOp::kChoose, condition, yes, no);
    }
    --depth_;
    return result;
  }
  int Or() {
    int left = And();
    while (ok_ && Take("||")) left = Node(TOp::kOr, left, And());
    return left;
  }
  int And() {
    int left = Equality();
    while (ok_ && Take("&&")) left = Node(TOp::kAnd, left, Equality());
    return left;
  }
  int Equality() {
    int left = Relation();
    while (ok_) {
      if (Take("=="))
        left = Node(TOp::kEqual, left, Relation());
      else if (Take("!="))
        left = Node(TOp::kNotEqual, left, Relation());
      else
        break;
    }
    return left;
  }
  int Relation() {
    int left = Sum();
    while (ok_) {
      // The two-character operators are tried first. If "<" came before "<=", it would take the
      // "<" and leave "=" where Sum expects an operand.
      if (Take("<="))
        left = Node(TOp::kLessEqual, left, Sum());
      else if (Take(">="))
        left = Node(TOp::kGreaterEqual, left, Sum());
      else if (Take("<"))
        left = Node(TOp::kLess, left, Sum());
      else if (Take(">"))
        left = Node(TOp::kGreater, left, Sum());
      else
        break;
    }
    return left;
  }
  int Sum() {
    // Folding each result into `left` groups operators from the left: 10-3-2 becomes (10-3)-2,
    // which is 5. The other binary levels work the same way.
    int left = Product();
    while (ok_) {
      if (Take("+"))
        left = Node(TOp::kAdd, left, Product());
      else if (Take("-"))
        left = Node(TOp::kSub, left, Product());
      else
        break;
    }
    return left;
  }
  int Product() {
    int left = Unary();
    while (ok_) {
      if (Take("*"))
        left = Node(TOp::kMul, left, Unary());
      else if (Take("/"))
        left = Node(TOp::kDiv, left, Unary());
      else if (Take("%"))
        left = Node(TOp::kMod, left, Unary());
      else
        break;
    }
    return left;
  }
  int Unary() {
    if (TakeAlone("!", '=')) {
      // A run of "!" recurses here without passing through Choice, so it has to count against the
      // depth limit itself.
      if (++depth_ > kMaxDepth) return Fail();
      const int operand = Unary();
      --depth_;
      return Node(TOp::kNot, operand);
    }
    return Primary();
  }
  int Primary() {
    Skip();
    if (at_ >= text_.size()) return Fail();
    if (text_[at_] == 'n') {
      ++at_;
      return Node(TOp::kN);
    }
    if (IsDigit(text_[at_])) {
      std::uint64_t value = 0;
      while (at_ < text_.size() && IsDigit(text_[at_])) {
        const auto digit = static_cast<std::uint64_t>(text_[at_] - '0');
        // Tests for overflow before it happens. With value 1844674407370955161 a further digit 5
        // gives exactly UINT64_MAX and passes; a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) return Fail();
        value = value * 10 + digit;
        ++at_;
      }
      return Node(TOp::kNumber, -1, -1, -1, value);
    }
    if (Take("(")) {
      const int inner = Choice();
      if (!Take(")")) return Fail();
      return inner;
    }
    return Fail();
  }

  std::string_view text_;
  std::vector<TNode>& nodes_;
  std::size_t at_ = 0;
  int depth_ = 0;
  bool ok_ = true;
};

TPluralForms::TPluralForms() {
  // n != 1
  nodes_ = {TNode{TOp::kN}, TNode{TOp::kNumber, 1}, TNode{TOp::kNotEqual, 0, 0, 1}};
  root_ = 2;
}

std::optional<TPluralForms> TPluralForms::Parse(std::string_view text) {
  const std::optional<std::string_view> count = Part(text, "nplurals");
  const std::optional<std::string_view> expression = Part(text, "plural");
  // At most three digits, so `number` stays within 999 and cannot overflow before the range check
  // below.
  if (!count || !expression || count->empty() || count->size() > 3) return std::nullopt;
  int number = 0;
  for (const char c : *count) {
    if (!IsDigit(c)) return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kMaxCount) return std::nullopt;
  TPluralForms forms;
  forms.count_ = number;
  // The default constructor has put its own rule here; it must go before parsing, or its nodes
  // would stay in front of the new ones and use up part of the node limit.
  forms.nodes_.clear();
  TParser parser(*expression, forms.nodes_);
  forms.root_ = parser.ParseAll();
  if (forms.root_ < 0) return std::nullopt;
  return forms;
}

// The first switch holds the leaves and the operators that may leave an operand unevaluated, as in
// C; the second gets both operand values. For "n%10==1 && n%100!=11 ? 0 : 1", n = 21 gives form 0,
// while n = 11 fails the second test and gives 1.
std::uint64_t TPluralForms::Evaluate(int index, std::uint64_t n) const {
  const TNode& node = nodes_[static_cast<std::size_t>(index)];
  switch (node.op) {
    case TOp::kNumber: return node.value;
    case TOp::kN: return n;
    case TOp::kNot: return Evaluate(node.a, n) == 0 ? 1 : 0;
    case TOp::kAnd: return Evaluate(node.a, n) != 0 && Evaluate(node.b, n) != 0 ? 1 : 0;
    case TOp::kOr: return Evaluate(node.a, n) != 0 || Evaluate(node.b, n) != 0 ? 1 : 0;
    case TOp::kChoose: return Evaluate(node.a, n) != 0 ? Evaluate(node.b, n) : Evaluate(node.c, n);
    default: break;
  }
  const std::uint64_t a = Evaluate(node.a, n);
  const std::uint64_t b = Evaluate(node.b, n);
  switch (node.op) {
    case TOp::kMul: return a * b;
    case TOp::kDiv: return b == 0 ? 0 : a / b;
    case TOp::kMod: return b == 0 ? 0 : a % b;
    case TOp::kAdd: return a + b;
    // Wraps below zero: n-1 for n = 0 is UINT64_MAX, which counts as true in a condition and as
    // out of range in FormFor.
    case TOp::kSub: return a - b;
    case TOp::kLess: return a < b ? 1 : 0;
    case TOp::kGreater: return a > b ? 1 : 0;
    case TOp::kLessEqual: return a <= b ? 1 : 0;
    case TOp::kGreaterEqual: return a >= b ? 1 : 0;
    case TOp::kEqual: return a == b ? 1 : 0;
    case TOp::kNotEqual: return a != b ? 1 : 0;
    default: return 0;
  }
}

int TPluralForms::FormFor(std::uint64_t n) const {
  const std::uint64_t form = Evaluate(root_, n);
  // Compared in 64 bits before narrowing, so a huge result cannot be cut down to an int that looks
  // like a valid form.
  return form < static_cast<std::uint64_t>(count_) ? static_cast<int>(form) : 0;
}

}  // namespace brisko
