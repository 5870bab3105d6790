#include "MoCatalogue.h"

namespace brisko {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;
constexpr std::size_t kHeaderSize = 28;

class TWords {
 public:
  TWords(const unsigned char* bytes, std::size_t size, bool swapped) : bytes_(bytes), size_(size), swapped_(swapped) {}

  // The 32-bit word at `offset`; nothing beyond the end.
  std::optional<std::uint32_t> At(std::size_t offset) const {
    if (offset > size_ || size_ - offset < 4) return std::nullopt;
    const unsigned char* p = bytes_ + offset;
    if (swapped_) return static_cast<std::uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }

  // String `index` of the table at `table`: its bytes, which must lie inside the file and be
  // followed by a NUL.
  std::optional<std::string_view> String(std::size_t table, std::size_t index) const {
    const std::optional<std::uint32_t> length = At(table + index * 8);
    const std::optional<std::uint32_t> offset = At(table + index * 8 + 4);
    if (!length || !offset || *offset > size_ || size_ - *offset <= *length || bytes_[*offset + *length] != 0)
      return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes_ + *offset), *length);
  }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
  bool swapped_;
};

// The value of header field `name` ("Plural-Forms"): the rest of its line.
std::optional<std::string_view> HeaderField(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t end = header.find('\n');
    const std::string_view line = header.substr(0, end);
    if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':')
      return line.substr(name.size() + 1);
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// Form `form` of translation forms separated by NUL; nothing when there are fewer.
std::optional<std::string_view> Form(std::string_view forms, int form) {
  for (int i = 0; i < form; ++i) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    forms.remove_prefix(end + 1);
  }
  return forms.substr(0, forms.find('\0'));
}

}  // namespace

std::optional<TMoCatalogue> TMoCatalogue::Read(const unsigned char* bytes, std::size_t size) {
  if (bytes == nullptr || size < kHeaderSize) return std::nullopt;
  const std::uint32_t magic = TWords(bytes, size, false).At(0).value_or(0);
  if (magic != kMagic && magic != kSwappedMagic) return std::nullopt;
  const TWords words(bytes, size, magic == kSwappedMagic);
  const std::uint32_t revision = *words.At(4);
  if ((revision >> 16) > 1) return std::nullopt;  // major revisions 0 and 1 share this layout
  const std::uint32_t count = *words.At(8);
  const std::uint32_t originals = *words.At(12);
  const std::uint32_t translations = *words.At(16);
  // Both tables inside the file: count pairs of 8 bytes each.
  if (count > size / 8 || originals > size - count * std::size_t{8} ||
      translations > size - count * std::size_t{8})
    return std::nullopt;

  TMoCatalogue catalogue;
  catalogue.messages_.reserve(count);
  std::string_view header;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::optional<std::string_view> original = words.String(originals, i);
    const std::optional<std::string_view> translation = words.String(translations, i);
    if (!original || !translation) return std::nullopt;
    const std::size_t end = original->find('\0');
    const std::string_view key = original->substr(0, end);
    const std::string_view plural = end == std::string_view::npos ? std::string_view() : original->substr(end + 1);
    if (key.empty()) {
      header = *translation;
      continue;
    }
    catalogue.messages_.emplace(key, TMessage{plural, *translation});
  }
  if (const std::optional<std::string_view> rule = HeaderField(header, "Plural-Forms")) {
    std::optional<TPluralForms> forms = TPluralForms::Parse(*rule);
    if (!forms) return std::nullopt;
    catalogue.plural_ = std::move(*forms);
  }
  return catalogue;
}

const TMoCatalogue::TMessage* TMoCatalogue::Lookup(std::string_view context, std::string_view text) const {
  if (context.empty()) {
    const auto found = messages_.find(text);
    return found == messages_.end() ? nullptr : &found->second;
  }
  std::string key;
  key.reserve(context.size() + 1 + text.size());
  key.append(context).append(1, '\x04').append(text);
  const auto found = messages_.find(key);
  return found == messages_.end() ? nullptr : &found->second;
}

std::optional<std::string_view> TMoCatalogue::Find(std::string_view context, std::string_view text) const {
  const TMessage* message = Lookup(context, text);
  if (message == nullptr) return std::nullopt;
  // A plural message read without a number: its first form, as gettext gives it.
  return message->translation.substr(0, message->translation.find('\0'));
}

std::optional<std::string_view> TMoCatalogue::FindPlural(std::string_view context, std::string_view singular,
                                                         std::uint64_t n) const {
  const TMessage* message = Lookup(context, singular);
  if (message == nullptr || message->plural.empty()) return std::nullopt;
  return Form(message->translation, plural_.FormFor(n));
}

}  // namespace brisko
