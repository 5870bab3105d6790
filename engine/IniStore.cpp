#include "IniStore.h"

namespace brisko {


TIniStore::TIniStore(std::string fileName) : fileName_(std::move(fileName)) {}
void TIniStore::ReadSectionNames(std::vector<std::string>& names) const { names.clear(); }
std::string TIniStore::ReadValue(const std::string&, const std::string&, const std::string& d) const { return d; }
void TIniStore::WriteValue(const std::string&, const std::string&, const std::string&) {}
void TIniStore::DeleteValue(const std::string&, const std::string&) {}
void ClearSectionHeader(const std::string&, const std::string&) {}
void RemoveEntry(const std::string&, const std::string&) {}

}  // namespace brisko
