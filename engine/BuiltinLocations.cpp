#include "BuiltinLocations.h"

namespace brisko {
namespace {

constexpr char kD = platform::kPathDelimiter;

// `base` followed by `rest`; empty when `base` is empty, so that a location whose variable is not
// set never stands for a folder at the root of the drive.
std::string Under(const std::string& base, const std::string& rest) { return base.empty() ? base : base + rest; }

void Append(TBriskoObject& scanner, const char* name, const std::string& path, const char* filter) {
  auto item = std::make_unique<TJunkItem>();
  item->Name = name;
  item->SetPath(path);
  item->Filter = filter;
  item->SetIconSource(kBuiltinIconSource);
  scanner.Items().Add(std::move(item));
}

}  // namespace

void AppendBuiltinJunkItems(TBriskoObject& scanner) {
  using platform::Fs;
  Append(scanner, "Recent", Under(Fs().GetEnv("UserProfile"), std::string{kD} + "Recent" + kD), "");
  Append(scanner, "Temporary Internet Files",
         Under(Fs().GetEnv("UserProfile"),
               std::string{kD} + "Local Settings" + kD + "Temporary Internet Files" + kD),
         "");
  Append(scanner, "Windows Temp Folders", Under(Fs().GetEnv("WINDIR"), std::string{kD}), "Temp");
}

}  // namespace brisko
