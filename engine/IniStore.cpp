#include "IniStore.h"

#include <string_view>
#include <utility>

#include "SettingsLocation.h"
#include "platform/Paths.h"

namespace brisko {
namespace {

constexpr std::string_view kUnableToOpen = "Unable to open file";
constexpr std::string_view kUnableToCreate = "Unable to create file";
constexpr std::string_view kCouldNotCreateDirectory = "Could not create directory";
constexpr std::string_view kLineBreaksRefused = "Line breaks cannot be stored in file";

// A settings file is a few kilobytes; anything this large is refused rather than read into memory.
constexpr std::size_t kFileLimit = 64u << 20;

[[noreturn]] void Fail(std::string_view message, const std::string& path) {
  std::string text(message);
  text += " \"";
  text += path;
  text += '"';
  throw EIniStoreError(text);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// An empty file name stands for a settings file that has no place: nothing is read from it, and
// nothing is written anywhere in its stead (a relative ".ini" would land in the working folder).
[[noreturn]] void FailWithoutPlace() { throw EIniStoreError(kUnknownProgramFileMessage); }

// The whole file. A missing file or a folder reads as no bytes unless the file must exist.
std::string ReadSettings(platform::PathFiles& files, const std::string& fileName, bool mustExist) {
  if (fileName.empty()) {
    if (mustExist) FailWithoutPlace();
    return {};
  }
  std::string bytes;
  switch (files.ReadWholeFile(fileName, bytes, kFileLimit)) {
    case platform::ReadResult::kRead:
      return bytes;
    case platform::ReadResult::kMissing:
    case platform::ReadResult::kIsFolder:
      if (!mustExist) return {};
      break;
    case platform::ReadResult::kFailed:
    case platform::ReadResult::kTooLarge:
      break;
  }
  Fail(kUnableToOpen, fileName);
}

// Replaces the file with `bytes` in one step, through a temporary file beside it, so that a
// failure at any point leaves the old file as it was.
void ReplaceWhole(platform::PathFiles& fs, const std::string& fileName, std::string_view bytes) {
  RequireChangeable(fileName);
  if (fileName.empty()) FailWithoutPlace();
  std::string folder = platform::FolderOfPath(fileName);
  if (!folder.empty() && !fs.CreateFolders(folder)) Fail(kCouldNotCreateDirectory, folder);
  // The rename would replace a file that may not be written; refuse it as writing in place would.
  if (fs.IsExistingFile(fileName) && !fs.CanWriteFile(fileName)) Fail(kUnableToCreate, fileName);

  std::string tempPath;
  platform::FileHandle file = fs.CreateTempFileBeside(fileName, tempPath);
  if (file == platform::kNoFile) Fail(kUnableToCreate, fileName);
  bool written = fs.WriteFile(file, bytes) && fs.SyncFile(file);
  bool closed = fs.CloseFile(file);
  if (!written || !closed || !fs.ReplaceFile(tempPath, fileName)) {
    fs.RemoveFile(tempPath);
    Fail(kUnableToCreate, fileName);
  }
}

}  // namespace

void RequireChangeable(const std::string& fileName) {
  if (fileName == IniFileName() && !IniFileReadOnlyReason().empty()) throw EIniStoreError(IniFileReadOnlyReason());
}

TIniStore::TIniStore(std::string fileName, platform::PathFiles& files) : files_(files), fileName_(std::move(fileName)) {
  Parse(ReadSettings(files_, fileName_, /*mustExist=*/false));
}

void TIniStore::Parse(const std::string& bytes) { sections_ = ini::Parse(bytes); }

void TIniStore::Rewrite(const ini::Sections& sections) {
  std::string bytes = ini::Format(sections);
  ReplaceWhole(files_, fileName_, bytes);
  // Hold what the file now holds: a name that the text cannot carry reads back as the file says.
  Parse(bytes);
}

void TIniStore::ReadSectionNames(std::vector<std::string>& names) const {
  names.clear();
  for (const ini::Section& section : sections_)
    if (!section.comment) names.push_back(section.name);
}

std::string TIniStore::ReadValue(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  std::size_t s = ini::FindSection(sections_, section);
  if (s == sections_.size()) return defaultValue;
  const ini::Section& found = sections_[s];
  std::size_t k = ini::FindKey(found, key);
  if (k == found.keys.size()) return defaultValue;
  return std::string(ini::Unquote(found.keys[k].value));
}

void TIniStore::WriteValue(const std::string& section, const std::string& key, const std::string& value) {
  ini::Sections changed = sections_;
  if (!section.empty() && !key.empty()) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) Fail(kLineBreaksRefused, fileName_);
    std::size_t s = ini::FindSection(changed, section);
    if (s == changed.size()) changed.push_back({section, false, {}, 0});
    ini::Section& target = changed[s];
    std::size_t k = ini::FindKey(target, key);
    std::string stored = ini::QuoteIfNeeded(value);
    if (k == target.keys.size())
      target.keys.push_back({key, std::move(stored), false});
    else
      target.keys[k].value = std::move(stored);
  }
  Rewrite(changed);
}

void TIniStore::DeleteValue(const std::string& section, const std::string& key) {
  std::size_t s = ini::FindSection(sections_, section);
  if (s == sections_.size()) return;
  std::size_t k = ini::FindKey(sections_[s], key);
  if (k == sections_[s].keys.size()) return;
  ini::Sections changed = sections_;
  changed[s].keys.erase(changed[s].keys.begin() + static_cast<std::ptrdiff_t>(k));
  Rewrite(changed);
}

void ClearSectionHeader(const std::string& fileName, const std::string& name, platform::PathFiles& files) {
  RequireChangeable(fileName);
  std::string bytes = ReadSettings(files, fileName, /*mustExist=*/true);
  ReplaceWhole(files, fileName, ini::ClearHeaderLines(bytes, name));
}

void RemoveEntry(const std::string& fileName, const std::string& name, platform::PathFiles& files) {
  RequireChangeable(fileName);
  std::string bytes = ReadSettings(files, fileName, /*mustExist=*/true);
  ini::Sections sections = ini::Parse(bytes);
  std::size_t entry = ini::FindEntry(sections, name);
  if (entry == sections.size()) return;
  // Its keys go first, all of them: once the header is blanked, any line left below it would be
  // read as part of the section above.
  if (!sections[entry].keys.empty()) {
    sections[entry].keys.clear();
    bytes = ini::Format(sections);
    ReplaceWhole(files, fileName, bytes);
    sections = ini::Parse(bytes);
  }
  ReplaceWhole(files, fileName, ini::BlankLine(bytes, sections[entry].line));
}

}  // namespace brisko
