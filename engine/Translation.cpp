#include "Translation.h"

#include <optional>

#include "Catalogues.h"
#include "MoCatalogue.h"

namespace brisko {
namespace {

struct TChosen {
  std::string language = "en";
  std::optional<TMoCatalogue> catalogue;
};

TChosen& Chosen() {
  static TChosen chosen;
  return chosen;
}

const TMoCatalogue* Catalogue() {
  const TChosen& chosen = Chosen();
  return chosen.catalogue ? &*chosen.catalogue : nullptr;
}

std::string_view Translated(const char* context, const char* english) {
  if (const TMoCatalogue* catalogue = Catalogue())
    if (const std::optional<std::string_view> found = catalogue->Find(context, english)) return *found;
  return english;
}

std::string_view TranslatedPlural(const char* singular, const char* plural, std::uint64_t n) {
  if (const TMoCatalogue* catalogue = Catalogue())
    if (const std::optional<std::string_view> found = catalogue->FindPlural("", singular, n)) return *found;
  return n == 1 ? singular : plural;
}

// "de_DE.UTF-8@euro" without its codeset and modifier.
std::string BareName(std::string_view name) {
  return std::string(name.substr(0, name.find_first_of(".@")));
}

bool IsCLocale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

bool IsEnglish(std::string_view language) {
  return language == "en" || language.starts_with("en_");
}

std::optional<TMoCatalogue> LoadCatalogue(std::string_view language) {
  for (const TEmbeddedCatalogue& embedded : EmbeddedCatalogues())
    if (embedded.language == language) return TMoCatalogue::Read(embedded.bytes, embedded.size);
  return std::nullopt;
}

}  // namespace

std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args) {
  return FillPlaceholders(pattern, std::span<const std::string_view>(args.begin(), args.size()));
}

std::string FillPlaceholders(std::string_view pattern, std::span<const std::string_view> args) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
      const auto index = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (index < args.size()) {
        text += args[index];
        ++i;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

std::string Tr(const char* english, std::initializer_list<std::string_view> args) {
  return FillPlaceholders(Translated("", english), args);
}

std::string TrC(const char* context, const char* english, std::initializer_list<std::string_view> args) {
  return FillPlaceholders(Translated(context, english), args);
}

std::string TrN(const char* singular, const char* plural, std::uint64_t n,
                std::initializer_list<std::string_view> args) {
  return FillPlaceholders(TranslatedPlural(singular, plural, n), args);
}

TText Text(const char* english, std::vector<TText> args) {
  TText text;
  text.english_ = english;
  text.args_ = std::move(args);
  return text;
}

TText TextN(const char* singular, const char* plural, std::uint64_t n, std::vector<TText> args) {
  TText text;
  text.english_ = singular;
  text.plural_ = plural;
  text.n_ = n;
  text.args_ = std::move(args);
  return text;
}

std::string TText::English() const { return Shown(false); }

std::string TText::Local() const { return Shown(true); }

std::string TText::Shown(bool local) const {
  if (english_ == nullptr) return verbatim_;
  std::vector<std::string> shown;
  shown.reserve(args_.size());
  for (const TText& arg : args_) shown.push_back(arg.Shown(local));
  std::string_view pattern;
  if (plural_ != nullptr)
    pattern = local ? TranslatedPlural(english_, plural_, n_) : (n_ == 1 ? english_ : plural_);
  else
    pattern = local ? Translated("", english_) : english_;
  const std::vector<std::string_view> views(shown.begin(), shown.end());
  return FillPlaceholders(pattern, std::span<const std::string_view>(views));
}

std::vector<std::string> LanguagesFromEnvironment(const std::string& lcAll, const std::string& lcMessages,
                                                  const std::string& lang, const std::string& language) {
  const std::string& locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
  if (IsCLocale(locale)) return {};
  std::vector<std::string> languages;
  if (language.empty()) {
    languages.push_back(BareName(locale));
    return languages;
  }
  std::string_view list = language;
  while (true) {
    const std::size_t end = list.find(':');
    const std::string name = BareName(list.substr(0, end));
    if (!name.empty()) languages.push_back(name);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return languages;
}

std::vector<std::string> LanguagesFromUiLanguages(const std::vector<std::string>& names) {
  std::vector<std::string> languages;
  for (const std::string& name : names) {
    // language[-Script][-REGION], subtags separated by "-" (or "_").
    std::vector<std::string> parts;
    std::string_view rest = name;
    while (!rest.empty()) {
      const std::size_t end = rest.find_first_of("-_");
      parts.emplace_back(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    if (parts.empty() || parts[0].empty()) continue;
    std::string language = parts[0];
    for (char& c : language) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string script, region;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (parts[i].size() == 4 && script.empty())
        script = parts[i];
      else if ((parts[i].size() == 2 || parts[i].size() == 3) && region.empty())
        region = parts[i];
    }
    for (char& c : region) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // Chinese is told apart by its script: Simplified is mainland China's, Traditional Taiwan's.
    if (language == "zh" && region.empty() && !script.empty())
      region = (script == "Hans" || script == "hans") ? "CN" : "TW";
    languages.push_back(region.empty() ? language : language + "_" + region);
  }
  return languages;
}

std::vector<std::string> CatalogueLanguages() {
  std::vector<std::string> languages;
  for (const TEmbeddedCatalogue& embedded : EmbeddedCatalogues()) languages.emplace_back(embedded.language);
  return languages;
}

std::string UseLanguage(const std::vector<std::string>& wanted) {
  TChosen& chosen = Chosen();
  chosen.catalogue.reset();
  chosen.language = "en";
  for (const std::string& name : wanted) {
    if (IsEnglish(name)) return chosen.language;
    for (const std::string& candidate : {name, name.substr(0, name.find('_'))}) {
      std::optional<TMoCatalogue> catalogue = LoadCatalogue(candidate);
      if (!catalogue) continue;
      chosen.catalogue = std::move(catalogue);
      chosen.language = candidate;
      return chosen.language;
    }
  }
  return chosen.language;
}

std::string CurrentLanguage() { return Chosen().language; }

}  // namespace brisko
