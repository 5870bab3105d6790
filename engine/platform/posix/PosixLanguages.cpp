// The interface languages of a POSIX system: its environment, as gettext reads it.
#include <cstdlib>

#include "Translation.h"

namespace brisko {

std::vector<std::string> SystemLanguages() {
  auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  return LanguagesFromEnvironment(get("LC_ALL"), get("LC_MESSAGES"), get("LANG"), get("LANGUAGE"));
}

}  // namespace brisko
