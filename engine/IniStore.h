// The settings file: an INI text file holding one section per custom clean path.
//
// A TIniStore lives for one operation: it parses the whole file when it is made, answers reads
// from what it parsed, and rewrites the whole file on every change. The file is bytes: names and
// values pass through unchanged, whatever their encoding. Failures throw EIniStoreError carrying
// the message the user sees.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace brisko {

class EIniStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniStore {
 public:
  // Parses the file at `fileName`. A missing file, or a folder, gives a store without sections.
  // Throws EIniStoreError "Unable to open file "<path>"" when the file exists but cannot be read.
  explicit TIniStore(std::string fileName);

  // Replaces `names` with the name of every named section in file order, duplicates included,
  // comment blocks left out.
  void ReadSectionNames(std::vector<std::string>& names) const;
  // The value of `key` in the first section named `section` (names matched ignoring the case of
  // ASCII letters only), without one pair of enclosing quotes; `defaultValue` when either is
  // missing. Empty names and names beginning with ";" are never found.
  std::string ReadValue(const std::string& section, const std::string& key,
                        const std::string& defaultValue) const;
  // Sets `key` in the first section named `section`, appending the section or key when missing,
  // and rewrites the file. An empty section name adds nothing, yet the file is rewritten.
  void WriteValue(const std::string& section, const std::string& key, const std::string& value);
  // Removes `key` from the first section named `section`; rewrites the file only when it did.
  void DeleteValue(const std::string& section, const std::string& key);

  const std::string& FileName() const { return fileName_; }

 private:
  struct Key {
    std::string name;   // for a comment line, the whole line
    std::string value;
    bool comment = false;
  };
  struct Section {
    std::string name;   // for a comment block, the comment line that opened it
    bool comment = false;
    std::vector<Key> keys;
  };
  void Parse(const std::string& bytes);
  void Rewrite();

  std::string fileName_;
  std::vector<Section> sections_;
};

// Blanks every line of the file at `fileName` that is exactly "[" + name + "]" apart from bytes
// below 33 around it, and writes the file back with CR LF after every line. Throws
// EIniStoreError when the file cannot be read (a missing file included) or written.
void ClearSectionHeader(const std::string& fileName, const std::string& name);

// Removes the entry `name` as the settings window's Remove does, in two writes: first the keys of
// the first section that the name finds (matched ignoring the case of ASCII letters; an empty name
// or one beginning with ";" finds the first section of exactly that name) are taken out and the
// file is rewritten, when there were any; then that section's header line alone is blanked, so the
// file keeps an empty line where the entry stood. Every other section keeps its name and keys,
// a second section of the same name included. Does nothing when no section matches. Throws
// EIniStoreError like the operations above.
void RemoveEntry(const std::string& fileName, const std::string& name);

}  // namespace brisko
