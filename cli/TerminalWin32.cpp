#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "Terminal.h"

namespace brisko::cli {
namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI MarkInterrupted(DWORD event) {
  interrupted.store(true);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process as soon as this returns (and a few seconds later if it does
    // not): meanwhile the program stops between two files, reports and exits by itself, which
    // ends this thread too.
    Sleep(INFINITE);
  }
  return TRUE;
}

void Write(DWORD which, std::string_view text) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console shows characters, not bytes: UTF-16, whatever its code page.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    std::size_t at = 0;
    while (at < wide.size()) {
      DWORD wrote = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 16384));
      if (!WriteConsoleW(handle, wide.data() + at, chunk, &wrote, nullptr) || wrote == 0) return;
      at += wrote;
    }
    return;
  }
  while (!text.empty()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
    if (!WriteFile(handle, text.data(), chunk, &wrote, nullptr) || wrote == 0) return;
    text.remove_prefix(wrote);
  }
}

}  // namespace

void WriteOut(std::string_view text) { Write(STD_OUTPUT_HANDLE, text); }
void WriteErr(std::string_view text) { Write(STD_ERROR_HANDLE, text); }

bool ErrIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void CatchInterruptions() { SetConsoleCtrlHandler(MarkInterrupted, TRUE); }

bool Interrupted() { return interrupted.load(); }

}  // namespace brisko::cli
