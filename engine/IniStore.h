// The settings file: an INI text file holding one section per custom clean path.
//
// A TIniStore lives for one operation: it parses the whole file when it is made, answers reads
// from what it parsed, and rewrites the whole file on every change. The file is bytes: names and
// values pass through unchanged, whatever their encoding. A UTF-8 byte-order mark at the start of
// the file is skipped when reading. The canonical rewrite never writes one; the edits that keep
// the file's lines (ClearSectionHeader, and RemoveEntry on a section without keys) keep it in
// front of them. Failures throw EIniStoreError carrying the message the user sees, with the path
// in it:
//   "Unable to open file "<file>""          the file exists but cannot be read;
//   "Unable to create file "<file>""        the file, or its temporary copy, cannot be written;
//   "Could not create directory "<folder>"" the file's missing folder cannot be created.
// An empty file name means that the settings file has no place (the program's own path is
// unknown): it reads as a missing file, and every write throws EIniStoreError
// "Settings cannot be saved: ..." without writing anything anywhere. The program's own settings
// file (IniFileName) is read but never written when the program may not change it
// (IniFileReadOnlyReason): every write throws EIniStoreError with that reason (RequireChangeable).
//
// Every write replaces the file in one step: the new text goes to a temporary file in the same
// folder, is flushed to the disk and renamed over the old file, which keeps its permissions. On
// any failure the temporary file is removed and the old file stays as it was, byte for byte. A
// file that this process may not write is refused before anything is written, even where the
// folder would allow the rename.
//
// The file is read and written through a PathFiles: the installed one unless one is handed in.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "IniFormat.h"
#include "platform/PathFiles.h"

namespace brisko {

class EIniStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniStore {
 public:
  // Parses the file at `fileName`, read (and later rewritten) through `files`. A missing file, or a
  // folder, gives a store without sections. Throws EIniStoreError "Unable to open file "<path>""
  // when the file exists but cannot be read.
  explicit TIniStore(std::string fileName, platform::PathFiles& files = platform::Paths());

  // Replaces `names` with the name of every named section in file order, duplicates included,
  // comment blocks left out.
  void ReadSectionNames(std::vector<std::string>& names) const;
  // The value of `key` in the first section named `section` (names matched ignoring the case of
  // ASCII letters only), without one pair of enclosing quotes; `defaultValue` when either is
  // missing. Empty names and names beginning with ";" are never found.
  std::string ReadValue(const std::string& section, const std::string& key,
                        const std::string& defaultValue) const;
  // Sets `key` in the first section named `section`, appending the section or key when missing,
  // and rewrites the file. An empty section name adds nothing, yet the file is rewritten. A name
  // beginning with ";" is appended as a section of that name (lookups never find it). A value
  // that reading would change (blanks at either end, enclosing quotes) is stored in double quotes
  // so that ReadValue gives it back exactly. Throws EIniStoreError, writing nothing, when the
  // section, key or value holds a line break, which the file cannot hold.
  void WriteValue(const std::string& section, const std::string& key, const std::string& value);
  // Removes `key` from the first section named `section`; rewrites the file only when it did.
  void DeleteValue(const std::string& section, const std::string& key);

 private:
  void Parse(const std::string& bytes);
  // Writes the canonical text of `sections` over the file, then holds what it wrote.
  void Rewrite(const ini::Sections& sections);

  platform::PathFiles& files_;
  std::string fileName_;
  ini::Sections sections_;
};

// Throws EIniStoreError with IniFileReadOnlyReason when `fileName` is the program's settings file
// (IniFileName) and the program may not change it; does nothing otherwise. Every write below and
// every write of a TIniStore checks it before it touches anything.
void RequireChangeable(const std::string& fileName);

// Blanks every line of the file at `fileName` that is exactly "[" + name + "]" apart from bytes
// below 33 around it (names compared byte for byte, case included), and writes the file back with
// CR LF after every line (a byte-order mark in front of them stays). Throws EIniStoreError when
// the file cannot be read (a missing file included) or written.
void ClearSectionHeader(const std::string& fileName, const std::string& name,
                        platform::PathFiles& files = platform::Paths());

// Removes the entry `name` as the settings window's Remove does, in two writes: first the keys of
// the first section that the name finds (matched ignoring the case of ASCII letters; an empty name
// or one beginning with ";" finds the first section of exactly that name) are taken out and the
// file is rewritten, when there were any; then that section's header line alone is blanked, so the
// file keeps an empty line where the entry stood. Every other section keeps its name and keys,
// a second section of the same name included. Does nothing when no section matches. Throws
// EIniStoreError like the operations above, "Unable to open file" also when the file is missing.
void RemoveEntry(const std::string& fileName, const std::string& name, platform::PathFiles& files = platform::Paths());

}  // namespace brisko
