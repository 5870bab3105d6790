// Helpers of the settings-file tests.
#pragma once

#include <string>
#include <vector>

#include "IniStore.h"
#include "TestSupport.h"

namespace brisko::test {

inline constexpr const char* kNoError = "(no error)";

// The message of the EIniStoreError that `operation` throws, or kNoError.
template <class Operation>
std::string ErrorOf(Operation&& operation) {
  try {
    operation();
  } catch (const EIniStoreError& e) {
    return e.what();
  }
  return kNoError;
}

inline std::string Message(const std::string& text, const std::string& path) { return text + " \"" + path + "\""; }

inline std::vector<std::string> NamesIn(const std::string& fileName) {
  std::vector<std::string> names{"(not replaced)"};
  TIniStore(fileName).ReadSectionNames(names);
  return names;
}

// A settings file's path in a fresh folder; the file itself is made by each test.
struct SettingsFile {
  TempDir dir;
  std::string path = dir / "brisko.ini";
};

enum class Op { kWrite, kDelete, kClear, kRemove };

inline void Apply(Op op, const std::string& path, const char* name, const char* key, const char* value) {
  switch (op) {
    case Op::kWrite: TIniStore(path).WriteValue(name, key, value); break;
    case Op::kDelete: TIniStore(path).DeleteValue(name, key); break;
    case Op::kClear: ClearSectionHeader(path, name); break;
    case Op::kRemove: RemoveEntry(path, name); break;
  }
}

}  // namespace brisko::test
