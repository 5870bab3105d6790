// The texts that users read, in their language. Every such text is written in English in the
// code, inside one of the calls below, whose first arguments scripts/update-catalogues.sh
// collects into the catalogues' template (po/brisko.pot); translators translate it in one gettext
// catalogue per language (po/<language>.po), which the build compiles into the program. There is
// one catalogue per language for every program, and each text is translated once.
//
// Texts may hold the placeholders %1 to %9, which the calls fill with their further arguments in
// one pass (an argument's own "%1" stays as it is); a translation may put them in another order.
// Plural texts pick their form by the catalogue's plural rule ("1 location skipped", "2 locations
// skipped").
//
// Until UseLanguage picks a catalogue, every text stays English: tests compare English texts and
// call UseLanguage only to see a translation. What must stay English whatever the language (the
// settings file, the console program's JSON) keeps the English form: a TText holds both.
//
// One thread: the language is chosen at start-up, before any window exists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brisko {

// Marks `english` for the catalogue where it is written, for a text translated later (Tr(x)).
constexpr const char* Msg(const char* english) { return english; }

// `english` in the chosen language, placeholders filled with `args`.
std::string Tr(const char* english, std::initializer_list<std::string_view> args = {});
// The same, for a text whose English may mean different things: `context` tells which
// ("thousands separator").
std::string TrC(const char* context, const char* english, std::initializer_list<std::string_view> args = {});
// The form that `n` takes of a text with a singular and a plural in English, in the chosen
// language, placeholders filled with `args` (the number itself is one of them if it shows).
std::string TrN(const char* singular, const char* plural, std::uint64_t n,
                std::initializer_list<std::string_view> args = {});

// Fills the placeholders %1 to %9 of `pattern` with `args`; a placeholder without an argument
// stays as it is.
std::string FillPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args);
std::string FillPlaceholders(std::string_view pattern, std::span<const std::string_view> args);

// A text for the user that can be shown in English or in the chosen language: an English text of
// the catalogue with its arguments, each an untranslated string (a path, a program's name) or a
// text of its own.
class TText {
 public:
  // The empty text.
  TText() = default;
  // An untranslated string, shown as it is in every language.
  TText(std::string verbatim) : verbatim_(std::move(verbatim)) {}  // NOLINT: a string is a text

  bool empty() const { return english_ == nullptr && verbatim_.empty(); }
  std::string English() const;
  // In the chosen language.
  std::string Local() const;

  friend bool operator==(const TText& a, const TText& b) { return a.English() == b.English(); }

 private:
  friend TText Text(const char* english, std::vector<TText> args);
  friend TText TextN(const char* singular, const char* plural, std::uint64_t n, std::vector<TText> args);
  std::string Shown(bool local) const;

  const char* english_ = nullptr;  // nullptr: verbatim_
  const char* plural_ = nullptr;
  std::uint64_t n_ = 0;
  std::string verbatim_;
  std::vector<TText> args_;
};

// `english` with `args`, kept for showing in either language.
TText Text(const char* english, std::vector<TText> args = {});
// The form of `singular`/`plural` that `n` takes, with `args`, kept for showing in either language.
TText TextN(const char* singular, const char* plural, std::uint64_t n, std::vector<TText> args = {});

// An error for the user: what() is its English text, Text() the text to show in the chosen
// language. The windows' error box shows the latter.
class ETextError : public std::runtime_error {
 public:
  explicit ETextError(TText text) : std::runtime_error(text.English()), text_(std::move(text)) {}
  const TText& Text() const { return text_; }

 private:
  TText text_;
};

// The languages wanted by a POSIX environment, best first, as gettext reads them from the
// variables LC_ALL, LC_MESSAGES, LANG and LANGUAGE ("" when unset). The locale is the first set of
// LC_ALL, LC_MESSAGES and LANG; when it is "C" or "POSIX" (or "C.<codeset>", or none is set) the
// texts stay English and LANGUAGE is not read. Otherwise LANGUAGE's list (colon-separated) is the
// answer when it is set, else the locale. Each name loses its codeset and modifier
// ("de_DE.UTF-8@euro" gives "de_DE").
std::vector<std::string> LanguagesFromEnvironment(const std::string& lcAll, const std::string& lcMessages,
                                                  const std::string& lang, const std::string& language);
// The languages of Windows' list of preferred interface languages (BCP 47 names such as
// "de-DE", "zh-Hans-CN"), best first, as catalogue names ("de_DE", "zh_CN").
std::vector<std::string> LanguagesFromUiLanguages(const std::vector<std::string>& names);
// The system's interface languages, best first: Linux's environment, Windows' preferred
// interface languages of the user.
std::vector<std::string> SystemLanguages();

// The languages that have a catalogue in the program ("de", "pt_BR", ...), English not counted.
std::vector<std::string> CatalogueLanguages();
// Chooses the first of `wanted` that the program speaks: a catalogue of that name ("pt_BR"), else
// of its language alone ("de" for "de_AT"); English ("en", "en_GB") speaks for itself, with no
// catalogue. Returns the catalogue's name, or "en" when the texts stay English (also for an
// empty list).
std::string UseLanguage(const std::vector<std::string>& wanted);
// The language chosen: a catalogue's name, or "en".
std::string CurrentLanguage();

}  // namespace brisko
