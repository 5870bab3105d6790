/*
 * Fills a list of junk locations from the settings file and analyses them one after another. Busy
 * ties the parts together: the list asks its owner before it grows or empties, so the references
 * and count a run holds stay valid. Handlers and the event hook run inside Analyze, on its thread,
 * and can call back into the scanner, for instance to request a stop.
 */
#include "Scanner.h"

#include <stdexcept>
#include <utility>

#include "AsciiText.h"
#include "IniStore.h"
#include "Translation.h"

namespace brisko {

namespace {

// The first `count` characters of a UTF-8 text (bytes that do not begin a character count with
// the character before them).
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t end = 0, seen = 0;
  while (end < text.size()) {
    bool begins = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    // Only a byte that begins a character counts, so the cut never splits one: with count 2,
    // "D:\Temp" stops at the backslash and gives "D:".
    if (begins && seen++ == count) break;
    ++end;
  }
  return text.substr(0, end);
}

}  // namespace

int TJunkItemList::Add(std::unique_ptr<TJunkItem> item) {
  if (owner_.Busy()) throw EJunkBusy(Tr("The list of locations cannot change while it is being analysed or cleaned."));
  items_.push_back(std::move(item));
  return Count() - 1;
}

TJunkItem& TJunkItemList::operator[](int index) const {
  // Negative values must be refused before the cast below, which would turn them into huge
  // indexes.
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index (" + std::to_string(index) + ") out of bounds");
  return *items_[static_cast<std::size_t>(index)];
}

void TJunkItemList::Clear() {
  if (owner_.Busy()) throw EJunkBusy(Tr("The list of locations cannot change while it is being analysed or cleaned."));
  items_.clear();
}

TBriskoObject::TBriskoObject() : items_(*this) {}

TBriskoObject::~TBriskoObject() = default;

bool TBriskoObject::Busy() const {
  if (analysing_) return true;
  // An item can be running by itself, without the scanner's Analyze.
  for (const auto& item : items_.items_)
    if (item->Busy()) return true;
  return false;
}

void TBriskoObject::RequestStop() {
  stopRequested_ = true;
  for (const auto& item : items_.items_) item->RequestStop();
}

void TBriskoObject::LoadCustomPaths(const std::string& fileName) {
  items_.Clear();
  platform::SystemFacts& system = platform::System();
  std::string temp = system.GetEnv("TEMP");
  if (temp.empty()) temp = system.GetEnv("TMP");
  std::string drive = temp.empty() ? std::string() : FirstCharacters(platform::ChildPrefix(temp), 2);
  std::string user = system.GetEnv("USERNAME");

  TIniStore store(fileName);
  std::vector<std::string> names;
  store.ReadSectionNames(names);
  for (const std::string& name : names) {
    auto item = std::make_unique<TJunkItem>();
    item->Name = name;
    item->SettingsFile = fileName;
    std::string path = store.ReadValue(name, "Path", "");
    // The drive goes in first, so a user name is never searched for "C:". With drive "D:" and user
    // "ann", "C:\Users\USERNAME" becomes "D:\Users\ann".
    item->SetPath(ReplaceAll(ReplaceAll(path, "C:", drive), "USERNAME", user));
    item->SetIconSource(store.ReadValue(name, "Application", ""));
    items_.Add(std::move(item));
  }
}

void TBriskoObject::Analyze() {
  if (Busy()) throw EJunkBusy(Tr("The locations are already being analysed or cleaned."));
  analysing_ = true;
  // Forgets earlier stop requests; one made during the run ends the loop before the next item.
  stopRequested_ = false;
  struct Done {
    bool& flag;
    // Also runs when an item or handler throws, so the scanner doesn't stay busy.
    ~Done() { flag = false; }
  } done{analysing_};
  // The run's own copies: a handler may replace the scanner's while it runs.
  const TJunkFoundEvent report = onJunkFound_;
  const TProcessMessagesEvent pump = ProcessMessages;
  int count = items_.Count();
  for (int i = 0; i < count && !stopRequested_; ++i) {
    TJunkItem& item = items_[i];
    item.SetOnJunkFound(report);
    item.SetProcessMessages(pump);
    item.Analyze();
    if (pump) pump();
  }
}

}  // namespace brisko
