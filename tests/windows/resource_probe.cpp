// A console program that carries the Windows program's resources (app/brisko.rc) and none of its
// code, so that a build without Qt can check them: ResourceTest reads them back from this file.
// Run on its own, it loads its application icon as the program's windows would, and exits with 0
// when it could.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  std::printf("MAINICON %s\n", icon != nullptr ? "loaded" : "missing");
  return icon != nullptr ? 0 : 1;
}
