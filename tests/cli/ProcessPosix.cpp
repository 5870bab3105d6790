#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <thread>

#include "Process.h"

extern char** environ;

namespace brisko::test {

struct TChild::State {
  pid_t pid = -1;
  std::thread outReader;
  std::thread errReader;
  std::string out;
  std::string err;
  bool waited = false;
  int exitCode = -1;
};

namespace {

// Reads `fd` to its end (a pseudo-terminal's end is EIO once the child has closed it) and closes it.
void ReadAll(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    into.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
}

std::vector<std::string> ChildEnvironment(const std::vector<TEnvChange>& changes) {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value)
      env[name] = *value;
    else
      env.erase(name);
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

TChild::TChild(const std::string& program, const std::vector<std::string>& args, const std::vector<TEnvChange>& env,
               TStart start)
    : state_(std::make_unique<State>()) {
  const bool errOnTerminal = start == kErrOnTerminal;
  int outPipe[2];
  int errEnds[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (errOnTerminal) {
    if (openpty(&errEnds[0], &errEnds[1], nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
    fcntl(errEnds[0], F_SETFD, FD_CLOEXEC);
    fcntl(errEnds[1], F_SETFD, FD_CLOEXEC);
  } else if (pipe2(errEnds, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errEnds[1], 2);
  // The child starts with the signals' default actions and none blocked, whatever this process
  // does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argStrings{program};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = ChildEnvironment(env);
  std::vector<char*> envp;
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const int failed = posix_spawn(&state_->pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(outPipe[1]);
  close(errEnds[1]);
  if (failed != 0) {
    close(outPipe[0]);
    close(errEnds[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
  }
  state_->outReader = std::thread(ReadAll, outPipe[0], std::ref(state_->out));
  state_->errReader = std::thread(ReadAll, errEnds[0], std::ref(state_->err));
}

TChild::~TChild() {
  if (!state_->waited) {
    kill(state_->pid, SIGKILL);
    Wait();
  }
}

void TChild::Interrupt(int signal) { kill(state_->pid, signal); }

TFinished TChild::Wait(std::chrono::seconds limit) {
  if (!state_->waited) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(state_->pid, &status, WNOHANG);
      if (done == state_->pid) break;
      if (done < 0 && errno != EINTR) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(state_->pid, SIGKILL);
        waitpid(state_->pid, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    state_->waited = true;
    state_->exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    state_->outReader.join();
    state_->errReader.join();
  }
  return TFinished{state_->exitCode, state_->out, state_->err};
}

TFinished RunProgram(const std::string& program, const std::vector<std::string>& args, const std::vector<TEnvChange>& env) {
  return TChild(program, args, env).Wait();
}

}  // namespace brisko::test
