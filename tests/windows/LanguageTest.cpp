// Starts the Windows program itself, as a user starts it, and reads what its main window shows: it
// must speak the system's interface language, which it finds for itself at its start.
//
//   brisko_language_tests <brisko.exe> <language>
//
// <language> is the interface language that the system is expected to have (de, fr, es, pt-BR,
// zh-CN, ja, or fi, for which Brisko has no catalogue); the test fails when the system has
// another, so that a setup that did not take cannot pass for English. Under Wine the interface
// language follows the Unix locale of the first Wine process (scripts/windows-test.sh starts this
// test once per locale); on Windows it is the account's.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ResourceIds.h"
#include "Win32Ui.h"

namespace {

std::wstring programPath;

using brisko::ui::win32::Narrow;
using brisko::ui::win32::Wide;

// The system's first interface language ("de-DE"); empty when it names none.
std::string FirstInterfaceLanguage() {
  ULONG count = 0, size = 0;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
  std::wstring names(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return {};
  return Narrow(names.c_str());
}

struct FindMain {
  DWORD process;
  HWND found;
};

BOOL CALLBACK TakeMainWindow(HWND window, LPARAM data) {
  auto* find = reinterpret_cast<FindMain*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == find->process && IsWindowVisible(window) && GetDlgItem(window, IDC_btnAnalyze) != nullptr) {
    find->found = window;
    return FALSE;
  }
  return TRUE;
}

std::string TextOf(HWND control) {
  std::wstring text(512, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

// The program, started from a copy in a folder of its own (so that no settings file of another
// run lies beside it); ended when the object ends.
class RunningProgram {
 public:
  RunningProgram() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"brisko-language-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    copy_ = folder_ + L"\\brisko.exe";
    if (!CopyFileW(programPath.c_str(), copy_.c_str(), FALSE)) return;
    std::wstring command = L"\"" + copy_ + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (CreateProcessW(copy_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &startup, &process_))
      CloseHandle(process_.hThread);
    else
      process_.hProcess = nullptr;
  }
  ~RunningProgram() {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, 10000);
      CloseHandle(process_.hProcess);
    }
    DeleteFileW(copy_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }

  // Its main window once it shows, or nullptr after half a minute.
  HWND MainWindow() const {
    for (int i = 0; i < 300; ++i) {
      FindMain find{process_.dwProcessId, nullptr};
      EnumWindows(TakeMainWindow, reinterpret_cast<LPARAM>(&find));
      if (find.found != nullptr) return find.found;
      if (WaitForSingleObject(process_.hProcess, 100) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
  }

  // Closes the main window as a user does and returns the program's exit code (-1: it did not end).
  long Close(HWND main) const {
    PostMessageW(main, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 30000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  std::wstring folder_, copy_;
  PROCESS_INFORMATION process_{};
};

std::string expectedLanguage;

// What the main window shows in each language: the captions of Analyze, Clean, Settings and About,
// and the list's label.
const std::map<std::string, std::vector<std::string>> kShown = {
    {"de", {"Analysieren", "Bereinigen", "Einstellungen", "Info", "Elemente"}},
    {"fr", {"Analyser", "Nettoyer", "Paramètres", "À propos", "Éléments"}},
    {"es", {"Analizar", "Limpiar", "Configuración", "Acerca de", "Elementos"}},
    {"pt-BR", {"Analisar", "Limpar", "Configurações", "Sobre", "Itens"}},
    {"zh-CN", {"分析", "清理", "设置", "关于", "项目"}},
    {"ja", {"分析", "クリーンアップ", "設定", "バージョン情報", "項目"}},
    // A language that Brisko has no catalogue for: English.
    {"fi", {"Analyze", "Clean", "Settings", "About", "Items"}},
};

TEST(ProgramLanguage, TheMainWindowSpeaksTheSystemsInterfaceLanguage) {
  const std::string system = FirstInterfaceLanguage();
  ASSERT_EQ(system.rfind(expectedLanguage, 0), 0u)
      << "the system's interface language is \"" << system << "\", not " << expectedLanguage;
  const auto row = kShown.find(expectedLanguage);
  ASSERT_NE(row, kShown.end()) << "no row for " << expectedLanguage;
  RunningProgram program;
  ASSERT_TRUE(program.Started()) << "could not start " << Narrow(programPath);
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr) << "no main window appeared";
  std::vector<std::string> shown;
  for (int id : {IDC_btnAnalyze, IDC_btnClean, IDC_btnSettings, IDC_btnAbout, IDC_lblCurrentItem})
    shown.push_back(TextOf(GetDlgItem(main, id)));
  EXPECT_EQ(shown, row->second) << "with the system in " << system;
  EXPECT_EQ(program.Close(main), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    fprintf(stderr, "usage: brisko_language_tests <brisko.exe> <language>\n");
    return 2;
  }
  programPath = Wide(argv[1]);
  expectedLanguage = argv[2];
  return RUN_ALL_TESTS();
}
