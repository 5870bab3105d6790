// A message catalogue in GNU gettext's binary format (a ".mo" file, as msgfmt writes it), read
// from bytes in memory: the program carries its catalogues compiled in.
//
// The format: a header of 32-bit words in either byte order (the magic number 0x950412de tells
// which), the number of messages and the offsets of two tables of (length, offset) pairs, one for
// the original strings and one for their translations, each string followed by a NUL byte. An
// original may hold a context before it ("context" 0x04 "text") and a plural after it ("text" NUL
// "plural"); a plural translation holds its forms one after another, separated by NUL. The
// translation of the empty original is the catalogue's header, whose "Plural-Forms" line tells
// how many forms there are and which one a number takes (PluralForms.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PluralForms.h"

namespace brisko {

class TMoCatalogue {
 public:
  // The catalogue in `bytes`, which must outlive it. Nothing when they are not a well-formed
  // catalogue: a wrong magic number, an unknown major revision, a table or a string beyond the
  // end, a string without its NUL, or a plural rule that cannot be read.
  static std::optional<TMoCatalogue> Read(const unsigned char* bytes, std::size_t size);

  // The translation of `text` in `context` ("" for none); nothing when the catalogue has none.
  std::optional<std::string_view> Find(std::string_view context, std::string_view text) const;
  // The form of a plural translation that `n` takes, the original's plural being `plural`;
  // nothing when the catalogue has no plural translation of `singular`.
  std::optional<std::string_view> FindPlural(std::string_view context, std::string_view singular,
                                             std::uint64_t n) const;

  std::size_t Size() const { return messages_.size(); }
  const TPluralForms& PluralForms() const { return plural_; }
  // Every message: `visit(context, original, plural, translation)`, `plural` empty for a message
  // without one, `translation` holding every form separated by NUL. The header is left out.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& [key, message] : messages_) {
      const std::size_t separator = key.find('\x04');
      const std::string_view context = separator == std::string_view::npos ? std::string_view() : key.substr(0, separator);
      const std::string_view text = separator == std::string_view::npos ? key : key.substr(separator + 1);
      visit(context, text, message.plural, message.translation);
    }
  }

 private:
  struct TMessage {
    std::string_view plural;       // the original's plural; empty for none
    std::string_view translation;  // every form, separated by NUL
  };
  // Keys are the originals without their plurals: "context" 0x04 "text", or "text".
  const TMessage* Lookup(std::string_view context, std::string_view text) const;

  std::unordered_map<std::string_view, TMessage> messages_;
  TPluralForms plural_;
};

}  // namespace brisko
