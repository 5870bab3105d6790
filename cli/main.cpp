// brisko-cli: the console program. It reads the settings file of the window program beside it
// ("brisko", "brisko.exe"), as that program would find it.
#include <string>
#include <vector>

#include "Console.h"
#include "SettingsLocation.h"

#ifdef _WIN32
#include <windows.h>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string text(static_cast<std::size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace

// The arguments as the characters they are, whatever the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  return brisko::cli::RunConsole(args, brisko::SettingsFileOfProgramBeside("brisko"));
}
#else
int main(int argc, char** argv) {
  return brisko::cli::RunConsole(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                                 brisko::SettingsFileOfProgramBeside("brisko"));
}
#endif
