// The settings file's format, its operations and its place, on any platform;
// IniStorePosixTest.cpp holds what depends on POSIX modes, owners and special files.
#include "IniStore.h"

#include <filesystem>
#include <string>
#include <vector>

#include "BriskoUtils.h"
#include "IniStoreTestSupport.h"
#include "platform/FaultInjectingFileSystem.h"

namespace brisko {
namespace {

using test::Exists;
using platform::FaultInjectingFileSystem;
using platform::FsCall;
using test::ReadText;
using platform::ScopedFileSystem;
using test::Snapshot;
using test::TempDir;
using test::WriteText;
using test::ErrorOf;
using test::kNoError;
using test::Message;
using test::NamesIn;
using test::SettingsFile;
using test::Op;
using test::Apply;

// The file's bytes before and after one operation. A null `before` means no file; a null `after`
// means that there must still be none.
static const struct {
  const char* label;
  const char* before;
  // The operation decides the form of the result. A write, or a delete that finds its key, puts
  // out the parsed file anew: CR LF ends, one empty line between sections, stray lines gone.
  // kClear keeps the other lines and changes only their ends. kRemove does the first and then
  // blanks the header if the entry has keys, so "[A]\nPath=1\n[B]\nPath=2\n" without A becomes
  // "\r\n\r\n[B]\r\nPath=2\r\n"; without keys it acts like kClear.
  Op op;
  const char* name;
  // Null for kClear and kRemove, where Apply passes on only the path and the name.
  const char* key;
  // Used by kWrite alone; Apply ignores it for the other operations.
  const char* value;
  const char* after;
} kGolden[] = {
    {"first Add creates the file", nullptr, Op::kWrite, "Logs", "Path", "D:\\Logs", "[Logs]\r\nPath=D:\\Logs\r\n"},
    {"second Add appends an empty line and the section", "[Logs]\r\nPath=D:\\Logs\r\n", Op::kWrite, "Cache", "Path",
     "E:\\Cache", "[Logs]\r\nPath=D:\\Logs\r\n\r\n[Cache]\r\nPath=E:\\Cache\r\n"},
    {"a name differing in ASCII case replaces the folder in place", "[Temp]\r\nPath=a\r\n\r\n[Other]\r\nPath=b\r\n",
     Op::kWrite, "tEMP", "Path", "c", "[Temp]\r\nPath=c\r\n\r\n[Other]\r\nPath=b\r\n"},
    {"a key differing in ASCII case keeps its own case", "[A]\r\nPATH=a\r\nApplication=x\r\n", Op::kWrite, "a", "path",
     "b", "[A]\r\nPATH=b\r\nApplication=x\r\n"},
    {"a non-ASCII letter differing in case is another section", "[\xC3\x84pfel]\r\nPath=a\r\n", Op::kWrite,
     "\xC3\xA4pfel", "Path", "b", "[\xC3\x84pfel]\r\nPath=a\r\n\r\n[\xC3\xA4pfel]\r\nPath=b\r\n"},
    {"Latin-1 letters 32 apart are other sections", "[\xC4]\r\nPath=a\r\n", Op::kWrite, "\xE4", "Path", "b",
     "[\xC4]\r\nPath=a\r\n\r\n[\xE4]\r\nPath=b\r\n"},
    {"@ and ` are not one letter in two cases", "[a@]\r\nPath=a\r\n", Op::kWrite, "A`", "Path", "b",
     "[a@]\r\nPath=a\r\n\r\n[A`]\r\nPath=b\r\n"},
    {"an empty section name adds nothing but rewrites", "stray\r\n[A]\n\n\nPath = x\n", Op::kWrite, "", "Path", "y",
     "[A]\r\nPath=x\r\n"},
    {"an empty key adds nothing but rewrites", "[A]\nPath=x", Op::kWrite, "A", "", "y", "[A]\r\nPath=x\r\n"},
    {"an empty section name on a missing file creates it empty", nullptr, Op::kWrite, "", "Path", "y", ""},
    {"a name with =, brackets and blanks goes inside the brackets as it is", nullptr, Op::kWrite, " a=[b] ", "Path",
     "x", "[ a=[b] ]\r\nPath=x\r\n"},
    {"the first of two sections of the same name is changed", "[A]\r\nPath=1\r\n\r\n[a]\r\nPath=2\r\n", Op::kWrite,
     "A", "Path", "3", "[A]\r\nPath=3\r\n\r\n[a]\r\nPath=2\r\n"},
    {"the first rewrite drops stray and blank lines and keeps comments",
     "stray\r\n\r\n[A]\r\n\r\n; note\r\n  Path = x  \r\n\r\n\r\n[B]\r\nkey only\r\n", Op::kWrite, "B", "Path", "y",
     "[A]\r\n; note\r\nPath=x\r\n\r\n[B]\r\n=key only\r\nPath=y\r\n"},
    {"a comment block at the top stays first with no empty line after it",
     ";top\r\n\r\n; more\r\nloose=1\r\n[A]\r\nPath=x\r\n", Op::kWrite, "B", "Path", "y",
     ";top\r\n; more\r\nloose=1\r\n[A]\r\nPath=x\r\n\r\n[B]\r\nPath=y\r\n"},
    {"CR, LF and CR LF end lines alike", "[A]\rPath=1\n[B]\r\nPath=2", Op::kWrite, "C", "Path", "3",
     "[A]\r\nPath=1\r\n\r\n[B]\r\nPath=2\r\n\r\n[C]\r\nPath=3\r\n"},
    {"a byte-order mark is skipped and not written back", "\xEF\xBB\xBF[A]\r\nPath=1\r\n", Op::kWrite, "a", "Path",
     "2", "[A]\r\nPath=2\r\n"},
    {"a name beginning with ; is stored as a section", nullptr, Op::kWrite, ";x", "Path", "p", "[;x]\r\nPath=p\r\n"},
    {"a value ending in a blank is quoted", "[A]\r\nPath=1\r\n", Op::kWrite, "A", "Path", "/tmp/cache ",
     "[A]\r\nPath=\"/tmp/cache \"\r\n"},
    {"a value in quotes of its own is quoted again", nullptr, Op::kWrite, "A", "Path", "'x'", "[A]\r\nPath=\"'x'\"\r\n"},
    {"a lone quote character is written as it is", nullptr, Op::kWrite, "A", "Path", "\"", "[A]\r\nPath=\"\r\n"},

    {"DeleteValue takes the key out and keeps the section", "[A]\r\nPath=1\r\nApplication=x\r\n", Op::kDelete, "a",
     "PATH", nullptr, "[A]\r\nApplication=x\r\n"},
    {"DeleteValue leaves a section without keys", "[A]\nPath=1\n[B]\nPath=2\n", Op::kDelete, "A", "Path", nullptr,
     "[A]\r\n\r\n[B]\r\nPath=2\r\n"},
    {"DeleteValue of a missing key writes nothing", "stray\n[A]\nX=1\n", Op::kDelete, "A", "Path", nullptr,
     "stray\n[A]\nX=1\n"},
    {"DeleteValue of a missing section writes nothing", "[A]\nPath=1", Op::kDelete, "B", "Path", nullptr,
     "[A]\nPath=1"},
    {"DeleteValue in the [] section finds nothing", "[]\nPath=1\n", Op::kDelete, "", "Path", nullptr, "[]\nPath=1\n"},
    {"DeleteValue on a missing file creates none", nullptr, Op::kDelete, "A", "Path", nullptr, nullptr},

    {"ClearSectionHeader blanks the header line", "[Logs]\r\nPath=D:\\Logs\r\n", Op::kClear, "Logs", nullptr, nullptr,
     "\r\nPath=D:\\Logs\r\n"},
    {"ClearSectionHeader keeps the blanks around the header", " \t[Logs] \n", Op::kClear, "Logs", nullptr, nullptr,
     " \t \r\n"},
    {"ClearSectionHeader compares case", "[logs]\nPath=1", Op::kClear, "Logs", nullptr, nullptr,
     "[logs]\r\nPath=1\r\n"},
    {"ClearSectionHeader blanks every matching line", "[A]\n[A]x\n[A]\n", Op::kClear, "A", nullptr, nullptr,
     "\r\n[A]x\r\n\r\n"},
    {"ClearSectionHeader keeps an empty file empty", "", Op::kClear, "A", nullptr, nullptr, ""},
    {"ClearSectionHeader keeps a byte-order mark", "\xEF\xBB\xBF[A]\r\nPath=1\r\n", Op::kClear, "A", nullptr,
     nullptr, "\xEF\xBB\xBF\r\nPath=1\r\n"},
    {"ClearSectionHeader keeps a second mark from starting the file",
     "\xEF\xBB\xBF\xEF\xBB\xBF[B]\n[A]\n", Op::kClear, "A", nullptr, nullptr,
     "\xEF\xBB\xBF\xEF\xBB\xBF[B]\r\n\r\n"},

    {"removing Logs leaves two empty lines above Cache", "[Logs]\r\nPath=D:\\Logs\r\n\r\n[Cache]\r\nPath=E:\\Cache\r\n",
     Op::kRemove, "Logs", nullptr, nullptr, "\r\n\r\n[Cache]\r\nPath=E:\\Cache\r\n"},
    {"removing an entry takes its Application key too",
     "[Logs]\r\nPath=D\r\n\r\n[Tool]\r\nPath=T\r\nApplication=T\\tool.exe\r\n", Op::kRemove, "Tool", nullptr, nullptr,
     "[Logs]\r\nPath=D\r\n\r\n\r\n"},
    {"removing takes only the first of two sections of the same name", "[Logs]\r\nPath=1\r\n\r\n[Logs]\r\nPath=2\r\n",
     Op::kRemove, "Logs", nullptr, nullptr, "\r\n\r\n[Logs]\r\nPath=2\r\n"},
    {"removing matches ASCII case and spares the second section",
     "[Logs]\r\nPath=1\r\n\r\n[LOGS]\r\nPath=2\r\nApplication=a\r\n", Op::kRemove, "lOGS", nullptr, nullptr,
     "\r\n\r\n[LOGS]\r\nPath=2\r\nApplication=a\r\n"},
    {"removing the [] entry", "[A]\r\nPath=1\r\n\r\n[]\r\nPath=2\r\n\r\n[B]\r\nPath=3\r\n", Op::kRemove, "", nullptr,
     nullptr, "[A]\r\nPath=1\r\n\r\n\r\n\r\n[B]\r\nPath=3\r\n"},
    {"removing a ; entry by its exact name", "[;x]\r\nPath=1\r\n", Op::kRemove, ";x", nullptr, nullptr, "\r\n"},
    {"a ; name is matched with its case", "[;x]\r\nPath=1\r\n", Op::kRemove, ";X", nullptr, nullptr,
     "[;x]\r\nPath=1\r\n"},
    {"a comment block is no entry", ";top\r\n[A]\r\n", Op::kRemove, ";top", nullptr, nullptr, ";top\r\n[A]\r\n"},
    {"a comment block above keeps its lines", ";top\r\n[A]\r\nPath=1\r\n", Op::kRemove, "A", nullptr, nullptr,
     ";top\r\n\r\n"},
    {"an entry without keys has its header blanked in the file as it is",
     "stray\n  [Logs]\t\n\n[Cache]\nPath=E\n", Op::kRemove, "Logs", nullptr, nullptr,
     "stray\r\n  \t\r\n\r\n[Cache]\r\nPath=E\r\n"},
    {"removing an entry with keys drops a byte-order mark", "\xEF\xBB\xBF[A]\nPath=1\n[B]\nPath=2\n",
     Op::kRemove, "A", nullptr, nullptr, "\r\n\r\n[B]\r\nPath=2\r\n"},
    {"removing an entry without keys keeps a byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF[x]\n[A]\n",
     Op::kRemove, "A", nullptr, nullptr, "\xEF\xBB\xBF\xEF\xBB\xBF[x]\r\n\r\n"},
    {"removing an unknown name writes nothing", "[A]\nPath=1\n", Op::kRemove, "B", nullptr, nullptr,
     "[A]\nPath=1\n"},
};

// Each row gets a folder of its own, so counting the folder's entries shows exactly what that one
// operation left behind.
TEST(IniStore, GoldenBytes) {
  for (const auto& row : kGolden) {
    SettingsFile file;
    // An empty string is not null: it makes a file of zero bytes, which ClearSectionHeader
    // accepts, while a null makes no file at all.
    if (row.before) WriteText(file.path, row.before);
    // ErrorOf turns an EIniStoreError into text, so a failing row is reported with its label and
    // the loop goes on to the next.
    EXPECT_EQ(ErrorOf([&] { Apply(row.op, file.path, row.name, row.key, row.value); }), kNoError) << row.label;
    // Here too an empty string differs from null. Writing with an empty section name to a missing
    // file must leave a file of zero bytes, not no file.
    if (row.after) {
      EXPECT_EQ(ReadText(file.path), row.after) << row.label;
      EXPECT_EQ(Snapshot(file.dir.Path()).size(), 1u) << row.label << ": only the settings file is left";
    } else {
      EXPECT_TRUE(Snapshot(file.dir.Path()).empty()) << row.label << ": no file may be created";
    }
  }
}

static const struct {
  const char* label;
  // Lines before the first header belong to no section. In the row with two byte-order marks only
  // the first is skipped; the second makes "[A]" an ordinary line, so Path=1 has no section and
  // the default comes back.
  const char* text;
  const char* section;
  const char* key;
  // "(default)" means that the lookup found nothing. Otherwise this is the value after trimming
  // blanks and then taking off at most one matching pair of quotes: ""x"" gives "x" with its inner
  // quotes, while a lone quote has no partner and stays.
  const char* expected;
} kReads[] = {
    {"double quotes are removed", "[A]\nPath=\"C:\\x y\"\n", "A", "Path", "C:\\x y"},
    {"apostrophes are removed", "[A]\nPath='x'\n", "A", "Path", "x"},
    {"a single quote character stays", "[A]\nPath=\"\n", "A", "Path", "\""},
    {"two different quotes stay", "[A]\nPath=\"x'\n", "A", "Path", "\"x'"},
    {"one pair of quotes is removed, not two", "[A]\nPath=\"\"x\"\"\n", "A", "Path", "\"x\""},
    {"blanks around the name, = and value are trimmed", "[A]\n  Path \t=  x y \t\n", "A", "Path", "x y"},
    {"a value may hold =", "[A]\nPath=a=b\n", "A", "Path", "a=b"},
    {"the first of two sections of the same name", "[A]\nPath=1\n[a]\nPath=2\n", "a", "Path", "1"},
    {"the first of two keys of the same name", "[A]\nPath=1\nPATH=2\n", "A", "path", "1"},
    {"a key of the [] section cannot be read", "[]\nPath=1\n", "", "Path", "(default)"},
    {"a comment block cannot be read", ";c\nPath=1\n[A]\n", ";c", "Path", "(default)"},
    {"a comment line is no key", "[A]\n;Path=1\n", "A", "Path", "(default)"},
    {"a line without = cannot be read by an empty name", "[A]\nPath\n", "A", "", "(default)"},
    {"lines before the first header are ignored", "Path=0\n[A]\nPath=1\n", "A", "Path", "1"},
    {"[ alone is no header", "[A]\n[\nPath=1\n", "A", "Path", "1"},
    {"a name holding ]", "[a]b]\nPath=1\n", "a]b", "Path", "1"},
    {"lone CRs end lines", "[A]\rPath=1\r", "A", "Path", "1"},
    {"a backslash does not continue a line", "[A]\nPath=x\\\nApplication=y\n", "A", "Application", "y"},
    {"a byte-order mark is skipped", "\xEF\xBB\xBF[A]\nPath=1\n", "A", "Path", "1"},
    {"a second byte-order mark is data", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nPath=1\n", "A", "Path", "(default)"},
    {"a missing section", "[A]\nPath=1\n", "B", "Path", "(default)"},
};

TEST(IniStore, ReadValue) {
  for (const auto& row : kReads) {
    SettingsFile file;
    WriteText(file.path, row.text);
    // None of the texts contains "(default)", so getting it back can only mean that the fallback
    // was used.
    EXPECT_EQ(TIniStore(file.path).ReadValue(row.section, row.key, "(default)"), row.expected) << row.label;
  }
}

static const struct {
  const char* label;
  const char* text;
  // The names in file order, with duplicates and case variants kept apart. Blanks outside the
  // brackets are dropped, but those inside belong to the name: " [b] " gives "b", and "[ a=[b] ]"
  // gives " a=[b] ".
  std::vector<std::string> names;
} kNames[] = {
    {"an empty file", "", {}},
    {"duplicates and [] listed, the comment block left out", ";c\n[A]\n[]\n[a]\n[A]\n", {"A", "", "a", "A"}},
    {"names as they stand", "[ a=[b] ]\n[;x]\n", {" a=[b] ", ";x"}},
    {"lines that are no headers", "[\n[a\nx]\n [b] \n", {"b"}},
    {"a first header after a byte-order mark", "\xEF\xBB\xBF[A]", {"A"}},
};

TEST(IniStore, ReadSectionNames) {
  for (const auto& row : kNames) {
    SettingsFile file;
    WriteText(file.path, row.text);
    // NamesIn passes in a list that already holds "(not replaced)", so the empty-file row also
    // proves that ReadSectionNames clears what it is given instead of appending.
    EXPECT_EQ(NamesIn(file.path), row.names) << row.label;
  }
}

// For reading, a missing file counts as an empty one. ClearSectionHeader and RemoveEntry treat it
// as an error instead; see ClearAndRemoveNeedTheFile.
TEST(IniStore, MissingFileReadsEmptyAndStaysMissing) {
  SettingsFile file;
  EXPECT_EQ(NamesIn(file.path), std::vector<std::string>{});
  EXPECT_EQ(TIniStore(file.path).ReadValue("A", "Path", "d"), "d");
  EXPECT_FALSE(Exists(file.path));
}

TEST(IniStore, NamesSurviveARoundTrip) {
  // These names would break a parser that trims inside the brackets or stops at the first closing
  // one: "]" is stored as "[]]" and "[x]" as "[[x]]". The bytes FF FE are not valid UTF-8 and show
  // that names are kept as raw bytes. A semicolon appears only inside a name, because a leading
  // one cannot be looked up.
  static const char* const kNamesToStore[] = {" a", "b ", "=", "[", "]", "a=b", "[x]", "\tTab\t", "\xC3\xA4",
                                               "\xFF\xFE", "a;b", "x\\"};
  for (const char* name : kNamesToStore) {
    SettingsFile file;
    TIniStore(file.path).WriteValue(name, "Path", "/p");
    EXPECT_EQ(NamesIn(file.path), std::vector<std::string>{name}) << name;
    EXPECT_EQ(TIniStore(file.path).ReadValue(name, "Path", "(default)"), "/p") << name;
  }
}

TEST(IniStore, ValuesSurviveARoundTrip) {
  // Reading trims blanks and removes one pair of quotes, so values that would suffer from this
  // must be written inside an extra pair: " leading" needs it for its blank, 'x' for its own
  // quotes. A lone quote, or one only at the end, forms no pair and needs none.
  static const char* const kValues[] = {"/tmp/a b", "/tmp/trailing ", " leading", "\"quoted\"", "'x'", "\"", "x\t",
                                        "", "=", ";", "a\"", "\xFF"};
  for (const char* value : kValues) {
    SettingsFile file;
    TIniStore(file.path).WriteValue("A", "Path", value);
    // The empty value has to come back as empty and not as "(default)": a key that is present
    // without a value is not a missing key. The brackets in the label make blanks at the ends
    // visible.
    EXPECT_EQ(TIniStore(file.path).ReadValue("A", "Path", "(default)"), value) << "[" << value << "]";
  }
}

TEST(IniStore, SemicolonNamesAreListedButNeverLookedUp) {
  SettingsFile file;
  TIniStore(file.path).WriteValue(";x", "Path", "1");
  // The second write does not find the section made by the first, so it appends another one
  // instead of changing Path from 1 to 2. RemoveEntry does match such a name, but only in its
  // exact case, as the golden rows show.
  TIniStore(file.path).WriteValue(";x", "Path", "2");
  EXPECT_EQ(ReadText(file.path), "[;x]\r\nPath=1\r\n\r\n[;x]\r\nPath=2\r\n");
  EXPECT_EQ(NamesIn(file.path), (std::vector<std::string>{";x", ";x"}));
  EXPECT_EQ(TIniStore(file.path).ReadValue(";x", "Path", "(default)"), "(default)");
}

TEST(IniStore, StoreHoldsWhatItWrote) {
  // A key name that the text cannot carry reads back as the file says, within the same store.
  SettingsFile file;
  TIniStore store(file.path);
  // The blanks around the key go into the file as given, but parsing trims them, so the file now
  // says "Key".
  store.WriteValue("A", " Key ", "v");
  EXPECT_EQ(ReadText(file.path), "[A]\r\n Key =v\r\n");
  // The same store answers to the trimmed name, so after a write it holds what a fresh reading of
  // the file would give, not the arguments it received.
  EXPECT_EQ(store.ReadValue("A", "Key", "(default)"), "v");
  store.WriteValue("A", "Path", "p");
  // The next rewrite starts from that parsed state, which is why the blanks around Key are gone
  // from the file as well.
  EXPECT_EQ(ReadText(file.path), "[A]\r\nKey=v\r\nPath=p\r\n");
}

static const struct {
  const char* label;
  const char* section;
  // A line break stored as it is would split the value into lines of their own. The first row
  // would read back as Path=/tmp/x in A, followed by a new section Evil with its own Path.
  const char* value;
} kLineBreaks[] = {
    {"LF in a value", "A", "/tmp/x\n[Evil]\nPath=/home"},
    {"CR in a value", "A", "a\rb"},
    {"LF in a name", "A\nB", "x"},
    {"CR LF in a name", "A\r\n", "x"},
};

TEST(IniStore, LineBreaksAreRefusedAndNothingIsWritten) {
  for (const auto& row : kLineBreaks) {
    SettingsFile file;
    WriteText(file.path, "[A]\nPath=old\n");
    // The name "A\r\n" is refused too, rather than trimmed to the existing section A.
    EXPECT_EQ(ErrorOf([&] { TIniStore(file.path).WriteValue(row.section, "Path", row.value); }),
              Message("Line breaks cannot be stored in file", file.path))
        << row.label;
    // The bare LFs matter: any completed rewrite would have turned them into CR LF, even one that
    // left the value alone.
    EXPECT_EQ(ReadText(file.path), "[A]\nPath=old\n") << row.label;
  }
}

TEST(IniStore, MissingFoldersAreCreated) {
  TempDir dir;
  // Neither a nor a/b exists yet, so more than one level has to be created.
  std::string path = dir / "a/b/brisko.ini";
  TIniStore(path).WriteValue("A", "Path", "x");
  EXPECT_EQ(ReadText(path), "[A]\r\nPath=x\r\n");
}

TEST(IniStore, RelativePathIsWrittenInTheWorkingFolder) {
  TempDir dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  // The path has no folder part, so there is no folder to create. The error is kept as text and
  // checked later, so that the working folder, which the whole process shares, is put back before
  // any expectation runs.
  std::string error = ErrorOf([] { TIniStore("brisko.ini").WriteValue("A", "Path", "x"); });
  std::filesystem::current_path(previous);
  EXPECT_EQ(error, kNoError);
  EXPECT_EQ(ReadText(dir / "brisko.ini"), "[A]\r\nPath=x\r\n");
}

// The program's settings file when the program may not change it (one put beside an installed
// program by hand): read as always, never written by any operation, missing or not; another file
// is written as usual, and the program's own once the refusal is lifted.
TEST(IniStore, AReadOnlySettingsFileIsReadButNeverWritten) {
  // The reason is the complete error text: the expectations below compare it whole, with no file
  // name added to it.
  const std::string reason = "Settings cannot be saved: read only.";
  // The cast is needed because a plain nullptr has a type of its own, and the braced list must
  // deduce a single element type.
  for (const char* before : {"[Logs]\nPath=/var/log\n", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(before ? "the file exists" : "no file");
    TempDir dir;
    const std::string path = dir / "bin/brisko.ini";
    if (before) WriteText(path, before);
    // In the pass without a file the bin folder does not exist either, so comparing with this
    // snapshot also proves that a refused write creates no folder.
    const auto untouched = Snapshot(dir.Path());
    // The refusal is state outside the stores: the ones made below get only a path, yet they obey
    // it until FinalizeIniFileName is called.
    InitializeIniFileName(TSettingsPlace{path, reason});

    std::vector<std::string> names;
    EXPECT_EQ(ErrorOf([&] { TIniStore(path).ReadSectionNames(names); }), kNoError);
    EXPECT_EQ(names, before ? std::vector<std::string>{"Logs"} : std::vector<std::string>{});
    EXPECT_EQ(ErrorOf([&] { RequireChangeable(path); }), reason);
    EXPECT_EQ(ErrorOf([&] { TIniStore(path).WriteValue("Cache", "Path", "/var/cache"); }), reason);
    // An empty section name adds nothing but normally still rewrites the file, so it has to be
    // refused like a real change.
    EXPECT_EQ(ErrorOf([&] { TIniStore(path).WriteValue("", "Path", "/var/cache"); }), reason) << "a bare rewrite";
    // Without a file there is no key to delete and so nothing to write, and the call succeeds
    // quietly. The refusal shows only when there is something to change.
    EXPECT_EQ(ErrorOf([&] { TIniStore(path).DeleteValue("Logs", "Path"); }), before ? reason : kNoError);
    // Unlike DeleteValue, this and ClearSectionHeader give the reason even when the file is
    // missing, so the refusal comes before the "Unable to open file" error they would otherwise
    // raise.
    EXPECT_EQ(ErrorOf([&] { RemoveEntry(path, "Logs"); }), reason);
    EXPECT_EQ(ErrorOf([&] { ClearSectionHeader(path, "Logs"); }), reason);
    EXPECT_EQ(Snapshot(dir.Path()), untouched) << "nothing was written";

    // The refusal is bound to the one path given above; a neighbouring file can still be written.
    EXPECT_EQ(ErrorOf([&] { TIniStore(dir / "other.ini").WriteValue("A", "Path", "x"); }), kNoError);
    EXPECT_EQ(ReadText(dir / "other.ini"), "[A]\r\nPath=x\r\n");
    FinalizeIniFileName();
    EXPECT_EQ(IniFileReadOnlyReason(), "");
    // This write really changes the folder, so it has to come after the comparison with the
    // snapshot. In the second pass it also creates the bin folder.
    EXPECT_EQ(ErrorOf([&] { TIniStore(path).WriteValue("Cache", "Path", "/var/cache"); }), kNoError);
  }
}

TEST(IniStore, ClearAndRemoveNeedTheFile) {
  SettingsFile file;
  std::string expected = Message("Unable to open file", file.path);
  EXPECT_EQ(ErrorOf([&] { ClearSectionHeader(file.path, "A"); }), expected);
  EXPECT_EQ(ErrorOf([&] { RemoveEntry(file.path, "A"); }), expected);
  // The failed calls must not create the file they missed.
  EXPECT_FALSE(Exists(file.path));
}

TEST(IniStore, FolderAtThePathReadsEmptyAndCannotBeWritten) {
  SettingsFile file;
  test::MakeFolder(file.path);
  // A folder at the path is read like a missing file, without an error; only the attempt to write
  // reports a problem.
  EXPECT_EQ(NamesIn(file.path), std::vector<std::string>{});
  EXPECT_EQ(ErrorOf([&] { TIniStore(file.path).WriteValue("A", "Path", "x"); }),
            Message("Unable to create file", file.path));
  // "dir" is how Snapshot shows a folder. Comparing the whole map proves that the folder is still
  // there and that no temporary file was left beside it.
  EXPECT_EQ(Snapshot(file.dir.Path()), (std::map<std::string, std::string>{{"brisko.ini", "dir"}}));
}

TEST(IniStore, FolderUnderARegularFileCannotBeCreated) {
  TempDir dir;
  WriteText(dir / "file", "x");
  std::string path = dir / "file/sub/brisko.ini";
  // The constructor accepts a path that leads through a regular file; the error comes from the
  // write, which has to create the folder first.
  EXPECT_EQ(ErrorOf([&] { TIniStore(path).WriteValue("A", "Path", "x"); }),
            Message("Could not create directory", dir / "file/sub"));
  EXPECT_EQ(ReadText(dir / "file"), "x");
}

// Every way a rewrite can be interrupted, for every operation that writes: the old bytes stay,
// the temporary file goes, and the user is told that the file could not be written.
TEST(IniStore, InterruptedRewriteKeepsTheOldBytes) {
  static const struct {
    const char* label;
    // The one call that is made to fail. kCanWriteFile stands for a refusal to write the existing
    // file, the others for a step of the rewrite going wrong.
    FsCall call;
  } kFaults[] = {
      {"no temporary file", platform::FsCall::kCreateTempFileBeside},
      {"disk full while writing", platform::FsCall::kWriteFile},
      {"flush failed", platform::FsCall::kSyncFile},
      {"close failed", platform::FsCall::kCloseFile},
      {"rename failed", platform::FsCall::kReplaceFile},
      {"file refused for writing", platform::FsCall::kCanWriteFile},
  };
  static const struct {
    const char* label;
    Op op;
  } kOps[] = {{"WriteValue", Op::kWrite}, {"DeleteValue", Op::kDelete}, {"ClearSectionHeader", Op::kClear},
              {"RemoveEntry", Op::kRemove}};
  // Bare LFs, no empty line between the sections and no line end at the close: each of the
  // operations would change these bytes if its rewrite completed, so equal bytes afterwards prove
  // that it did not. Logs has a Path, so DeleteValue too has something to write.
  const std::string old = "; hand made\n[Logs]\nPath=D:\\Logs\n[Cache]\nPath=E:\\Cache";
  for (const auto& fault : kFaults) {
    for (const auto& op : kOps) {
      SettingsFile file;
      WriteText(file.path, old);
      // Declared outside the inner block because TempFiles is still needed after the block ends.
      platform::FaultInjectingFileSystem faulty;
      faulty.FailOn(fault.call);
      std::string error;
      {
        // The faulty file system is in use for the operation alone, so neither writing the old
        // file nor the checks below can run into the fault.
        platform::ScopedFileSystem use(faulty);
        error = ErrorOf([&] { Apply(op.op, file.path, "Logs", "Path", "F:\\New"); });
      }
      std::string label = std::string(op.label) + ", " + fault.label;
      // Whichever step fails, the message is the same and names the settings file, not the
      // temporary one.
      EXPECT_EQ(error, Message("Unable to create file", file.path)) << label;
      EXPECT_EQ(ReadText(file.path), old) << label;
      EXPECT_EQ(Snapshot(file.dir.Path()).size(), 1u) << label << ": the temporary file must be gone";
      // Counting the folder's entries would miss a temporary file made somewhere else; the paths
      // recorded by the faulty file system cover that.
      for (const std::string& temp : faulty.TempFiles()) EXPECT_FALSE(Exists(temp)) << label << ": " << temp;
    }
  }
}

TEST(IniStore, FailedFolderCreationIsReported) {
  TempDir dir;
  platform::FaultInjectingFileSystem faulty;
  faulty.FailOn(platform::FsCall::kCreateFolders);
  // Declared last and therefore destroyed first, so the replacement ends before the faulty file
  // system and the temporary folder are destroyed.
  platform::ScopedFileSystem use(faulty);
  EXPECT_EQ(ErrorOf([&] { TIniStore(dir / "sub/brisko.ini").WriteValue("A", "Path", "x"); }),
            Message("Could not create directory", dir / "sub"));
}

TEST(IniStore, FailedReadIsReported) {
  SettingsFile file;
  WriteText(file.path, "[A]\n");
  platform::FaultInjectingFileSystem faulty;
  faulty.FailOn(platform::FsCall::kReadWholeFile);
  platform::ScopedFileSystem use(faulty);
  // The file exists, so a failed read must not pass for a missing file. If the store started out
  // empty instead, its next write would replace the user's entries with the new one alone.
  EXPECT_EQ(ErrorOf([&] { TIniStore store(file.path); }), Message("Unable to open file", file.path));
}

}  // namespace
}  // namespace brisko
