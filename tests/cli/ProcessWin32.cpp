#include <windows.h>

#include <cwctype>
#include <map>
#include <stdexcept>
#include <thread>

#include "Process.h"

namespace brisko::test {

struct TChild::State {
  PROCESS_INFORMATION process{};
  std::thread outReader;
  std::thread errReader;
  std::string out;
  std::string err;
  bool waited = false;
  int exitCode = -1;
};

namespace {

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// One argument as the C runtime's parser reads it back: quoted when it holds blanks or quotes,
// with the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

struct Caseless {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return std::towupper(x) < std::towupper(y); });
  }
};

std::wstring ChildEnvironment(const std::vector<TEnvChange>& changes) {
  std::map<std::wstring, std::wstring, Caseless> env;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text(entry);
    const std::size_t equals = text.find(L'=', 1);  // "=C:=C:\..." entries begin with "="
    if (equals != std::wstring::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : changes) {
    if (value)
      env[Wide(name)] = Wide(*value);
    else
      env.erase(Wide(name));
  }
  std::wstring out;
  for (const auto& [name, value] : env) out += name + L"=" + value + L'\0';
  return out + L'\0';
}

void ReadAll(HANDLE pipe, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
  CloseHandle(pipe);
}

}  // namespace

TChild::TChild(const std::string& program, const std::vector<std::string>& args, const std::vector<TEnvChange>& env,
               TStart start)
    : state_(std::make_unique<State>()) {
  if (start == kErrOnTerminal) throw std::runtime_error("no terminal for standard error on Windows");
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inheritable, 0) || !CreatePipe(&errRead, &errWrite, &inheritable, 0))
    throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                               nullptr);

  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& arg : args) commandLine += L" " + Quoted(Wide(arg));
  std::wstring environment = ChildEnvironment(env);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  // Wine, on a machine too busy for a new process to start in time, answers ERROR_INTERNAL_ERROR
  // once in a while; that says nothing about the program, so it is started again.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | (start == kInterruptible ? CREATE_NEW_CONSOLE : 0),
                             environment.data(), nullptr, &startup, &state_->process);
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!started) {
    CloseHandle(outRead);
    CloseHandle(errRead);
    throw std::runtime_error("cannot start " + program + ": error " + std::to_string(GetLastError()));
  }
  state_->outReader = std::thread(ReadAll, outRead, std::ref(state_->out));
  state_->errReader = std::thread(ReadAll, errRead, std::ref(state_->err));
}

TChild::~TChild() {
  if (!state_->waited) {
    TerminateProcess(state_->process.hProcess, 99);
    Wait();
  }
  CloseHandle(state_->process.hProcess);
  CloseHandle(state_->process.hThread);
}

void TChild::Interrupt(int) {
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  std::wstring commandLine = Quoted(std::wstring(self, length)) + L" " + Wide(kSendCtrlC) + L" " +
                             std::to_wstring(state_->process.dwProcessId);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION helper{};
  if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &helper))
    throw std::runtime_error("cannot start the Ctrl+C helper: error " + std::to_string(GetLastError()));
  WaitForSingleObject(helper.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(helper.hProcess, &code);
  CloseHandle(helper.hProcess);
  CloseHandle(helper.hThread);
  if (code != 0) throw std::runtime_error("the Ctrl+C helper failed: error " + std::to_string(code));
}

int SendCtrlC(unsigned long processId) {
  FreeConsole();
  if (!AttachConsole(processId)) return static_cast<int>(GetLastError());
  // Pressed for every process on that console, this one included, which ignores it.
  SetConsoleCtrlHandler(nullptr, TRUE);
  return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : static_cast<int>(GetLastError());
}

TFinished TChild::Wait(std::chrono::seconds limit) {
  if (!state_->waited) {
    const DWORD waited = WaitForSingleObject(state_->process.hProcess, static_cast<DWORD>(limit.count() * 1000));
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0) {
      TerminateProcess(state_->process.hProcess, 99);
      WaitForSingleObject(state_->process.hProcess, INFINITE);
      state_->exitCode = -1;
    } else if (GetExitCodeProcess(state_->process.hProcess, &code)) {
      state_->exitCode = static_cast<int>(code);
    }
    state_->waited = true;
    state_->outReader.join();
    state_->errReader.join();
  }
  return TFinished{state_->exitCode, state_->out, state_->err};
}

TFinished RunProgram(const std::string& program, const std::vector<std::string>& args, const std::vector<TEnvChange>& env) {
  return TChild(program, args, env).Wait();
}

}  // namespace brisko::test
