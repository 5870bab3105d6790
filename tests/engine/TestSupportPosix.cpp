// The test helpers on POSIX systems.
#include "TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;
extern char** environ;

namespace brisko::test {

// Paths built with "/" already have the form used here, so nothing is converted.
std::string Native(std::string relative) { return relative; }

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // The string must stay writable: mkdtemp replaces the six X's in its buffer, and path_ then
  // takes the finished name. An empty TMPDIR falls back to /tmp like a missing one.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/brisko-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() { RemoveTree(path_); }

void WriteFile(const std::string& path, std::size_t size) { WriteText(path, std::string(size, 'x')); }

void WriteSparseFile(const std::string& path, std::int64_t size) {
  // Emptying the file first means that the resize only ever extends it, so the whole size is a
  // hole and no old content survives.
  WriteText(path, "");
  fs::resize_file(path, static_cast<std::uintmax_t>(size));
}

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadText(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a test that must tell missing from
  // empty asks Exists as well.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void MakeFolder(const std::string& path) { fs::create_directories(path); }

void SetModified(const std::string& path, std::int64_t seconds) {
  // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
  // modification time. With flags 0 a link is followed and its target gets the time.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot set the time of " + path);
}

void MakeLink(const std::string& target, const std::string& link) {
  fs::create_directories(fs::path(link).parent_path());
  fs::create_symlink(target, link);
}

bool Exists(const std::string& path) {
  struct stat st;
  // lstat looks at the entry itself, so a link whose target is gone still exists. Any failure,
  // such as a parent folder that may not be searched, counts as absent.
  return lstat(path.c_str(), &st) == 0;
}

std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> result;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    // Lexically: fs::relative would resolve a link and file it under its target's name.
    std::string relative = it->path().lexically_relative(root).string();
    // The link test has to come first: is_directory and is_regular_file follow links, and a link
    // to a folder would be listed as "dir".
    if (it->is_symlink())
      result[relative] = "link:" + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      result[relative] = "dir";
    else if (it->is_regular_file())
      result[relative] = "file:" + std::to_string(it->file_size());
    else
      result[relative] = "other";  // a FIFO, a socket, a device
  }
  return result;
}

namespace {

// Runs a program with arguments (no shell) and waits for it.
int Run(std::vector<const char*> argv) {
  // The argument vector must end in a null pointer, and taking it by value lets callers pass a
  // plain list without one. The result is the exit code, or -1 when the program did not start or
  // was killed by a signal.
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void RemoveTree(const std::string& path) {
  // rm copes with trees deeper than any path can name; chmod first so that folders a test made
  // read-only can be emptied.
  if (!Exists(path)) return;
  // "--" ends the options, so a path that begins with a dash is still taken as a path.
  Run({"chmod", "-R", "u+rwx", "--", path.c_str()});
  Run({"rm", "-rf", "--", path.c_str()});
}

// Each level is made relative to the descriptor of the one above, which is closed once its child
// is open, so depth costs neither path length nor descriptors. Depth 3 with the folder name "d"
// returns "d/d/d"; depth 0 creates nothing and returns "".
std::string MakeDeepTree(const std::string& root, int depth, const std::string& folderName,
                         const std::string& fileName, std::size_t fileSize) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + root);
  std::string content(fileSize, 'd');
  for (int level = 0; level < depth; ++level) {
    if (mkdirat(fd, folderName.c_str(), 0755) != 0) throw std::runtime_error("mkdirat failed");
    int child = openat(fd, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    if (child < 0) throw std::runtime_error("openat failed");
    fd = child;
    int file = openat(fd, fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || write(file, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
      throw std::runtime_error("cannot write a file in the deep tree");
    close(file);
  }
  close(fd);
  std::string relative;
  for (int level = 0; level < depth; ++level) relative += (level ? "/" : "") + folderName;
  return relative;
}

// For "a/b/c" it opens a and then b, and only looks at c with fstatat. O_NOFOLLOW makes a link in
// the middle of the path end the walk with false, while a link as the last part counts as
// existing.
bool DeepEntryExists(const std::string& root, const std::string& relative) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::size_t at = 0;
  while (fd >= 0) {
    std::size_t slash = relative.find('/', at);
    std::string part = relative.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    if (slash == std::string::npos) {
      struct stat st;
      bool found = fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      close(fd);
      return found;
    }
    int child = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = child;
    at = slash + 1;
  }
  return false;
}

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> values) {
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    std::size_t equals = text.find('=');
    saved_[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : values) {
    // The search runs over the saved copy because unsetenv rearranges environ itself. Given
    // "http_proxy", it removes HTTP_PROXY too, and only then is the new value set under the
    // spelling given.
    for (const auto& [existing, ignored] : saved_)
      if (strcasecmp(existing.c_str(), name) == 0) unsetenv(existing.c_str());
    if (value) setenv(name, value->c_str(), 1);
  }
}

ScopedEnv::~ScopedEnv() {
  // Clearing everything first also drops the variables that were added during the scope, which
  // setting the saved ones again would leave behind.
  clearenv();
  for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
}

namespace {

// Makes this process (a child) the user `as`, for good.
bool BecomeUser(const OtherUser& as) {
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  // The empty list drops the supplementary groups inherited from root, and the last test refuses a
  // user that is root itself.
  return setgroups(0, nullptr) == 0 && setgid(as.gid) == 0 && setuid(as.uid) == 0 && geteuid() != 0;
}

}  // namespace

NamedProcess::NamedProcess(const std::string& folder, const std::string& name, std::optional<OtherUser> as) {
  std::string program = folder + "/" + name;
  // The kernel takes a process's name and its /proc exe link from the file it executes, so a copy
  // under the wanted name is enough. copy_file throws if that name is already in the folder.
  fs::copy_file("/bin/sleep", program);
  fs::permissions(program, as ? fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec
                              : fs::perms::owner_all);
  // The other user must reach the program through its folder.
  if (as) fs::permissions(folder, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  // The 60 seconds bound how long the program outlives a test run that dies before the destructor
  // can kill it.
  const char* argv[] = {program.c_str(), "60", nullptr};
  pid_t pid;
  if (as) {
    pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
      if (BecomeUser(*as)) execv(program.c_str(), const_cast<char* const*>(argv));
      // _exit, here and in the other children, skips the exit handlers and the flushing of output
      // buffers that the fork copied from the parent.
      _exit(127);
    }
  } else if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
    return;
  }
  pid_ = pid;
  // Until the kernel knows the process by its new program.
  std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  // Right after a fork the link still names the test's own binary. The wait is at most 1000 rounds
  // of 2 ms, about 2 seconds, and then the constructor returns anyway.
  for (int i = 0; i < 1000; ++i) {
    std::error_code error;
    if (fs::read_symlink(exe, error) == program) break;
    usleep(2000);
  }
}

NamedProcess::~NamedProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // Reaping the child leaves no zombie behind that a later search through /proc could still find.
  waitpid(pid_, nullptr, 0);
}

std::string UniqueProgramName(const std::string& stem, std::size_t length) {
  // The process ID comes before the stem so that cutting to length shortens the stem and keeps the
  // name unique. With ID 4321, stem "brisko" and length 24 the name is "bt4321-brisko", 13 bytes,
  // followed by 11 "p".
  std::string name = "bt" + std::to_string(getpid()) + "-" + stem;
  name.resize(std::max<std::size_t>(length, 16), 'p');
  return name;
}

OtherUser TestUser() {
  const char* name = std::getenv("BRISKO_TEST_USER");
  std::string user = name && *name ? name : "brisko-test";
  struct passwd* entry = getpwnam(user.c_str());
  if (entry == nullptr)
    throw std::runtime_error("no user " + user + ": scripts/ensure-test-user.sh makes it (scripts/test.sh runs it)");
  return {entry->pw_uid, entry->pw_gid};
}

namespace {

void WriteAll(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    ssize_t wrote = write(fd, text.data() + at, text.size() - at);
    if (wrote <= 0) return;
    at += static_cast<std::size_t>(wrote);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  // The loop ends only when every write end of the pipe is closed, so a reader must close its own
  // copy before calling this.
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// In a child: runs `body` and writes what it returned to `fd` ("" when all is well), then ends
// the child with 0, or 1 when something went wrong.
[[noreturn]] void ReportAndExit(int fd, const std::function<std::string()>& body) {
  std::string result;
  try {
    result = body();
  } catch (const std::exception& error) {
    result = std::string("exception: ") + error.what();
  }
  WriteAll(fd, result);
  _exit(result.empty() ? 0 : 1);
}

// In the parent: what the child `pid` reported over `channel`, or why it failed; nullopt when it
// ended with 77 (it could not set itself up).
std::optional<std::string> AwaitReport(int channel[2], pid_t pid) {
  close(channel[1]);
  // Reading comes before waitpid: a child whose report is larger than the pipe's buffer blocks
  // until someone reads, and waiting for its end first would hang both.
  std::string result = ReadAll(channel[0]);
  close(channel[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status)) return "the child process died (status " + std::to_string(status) + ")";
  if (WEXITSTATUS(status) != 0 && result.empty()) return "the child process failed";
  return result;
}

}  // namespace

std::optional<std::string> InPrivateMountNamespace(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(channel[0]);
    // Private from the start: nothing mounted here propagates back to the machine's namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    ReportAndExit(channel[1], body);
  }
  return AwaitReport(channel, pid);
}

namespace {

// The kernel accepts a user or group map only as one single write, so a short write counts as
// failure and is not continued.
bool WriteWhole(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

}  // namespace

std::optional<std::string> InPrivateProcessView(const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(channel[0]);
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // An ordinary user makes the namespaces inside a user namespace of their own, as themselves.
    if (unshare(CLONE_NEWPID | CLONE_NEWNS | (uid != 0 ? CLONE_NEWUSER : 0)) != 0) _exit(77);
    // An ordinary user may write gid_map only after setgroups has been denied. Each map holds one
    // line, such as "1000 1000 1": one ID, mapped to itself, so files keep the owner they have
    // outside.
    if (uid != 0 && (!WriteWhole("/proc/self/setgroups", "deny") ||
                     !WriteWhole("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                     !WriteWhole("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")))
      _exit(77);
    // unshare leaves its caller in the old process ID namespace and puts only its children into
    // the new one, hence a second fork. When this first process ends, the kernel kills whatever is
    // left in the namespace.
    pid_t first = fork();  // the first process of the new namespace
    if (first < 0) _exit(77);
    if (first == 0) {
      // proc shows the process ID namespace of whoever mounts it, so the mount has to be made here
      // and not in the parent.
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
        _exit(77);
      // The rights that the user namespace lent are not the test's own: without them the run is an
      // ordinary user's, as outside.
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      // Version 3 of the call splits the 64 capability bits over two structures, and zeros clear
      // them all. It follows the mounts because those still need the rights.
      __user_cap_data_struct none[2] = {};
      if (uid != 0 && syscall(SYS_capset, &header, none) != 0) _exit(77);
      ReportAndExit(channel[1], body);
    }
    close(channel[1]);
    int status = 0;
    waitpid(first, &status, 0);
    // Passes the inner exit code on, 77 included, so that AwaitReport can tell a failed setup from
    // a failed body. Death by a signal becomes 1.
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  return AwaitReport(channel, pid);
}

// The pipe is a handshake: the child writes one byte once it has the file, and the constructor
// waits for it, so the file is held when the constructor returns. A child that fails exits without
// the byte, the read meets the end of the pipe and Holding() is false.
FileHolder::FileHolder(const std::string& path, How how, std::optional<OtherUser> as) {
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(channel[0]);
    if (as && !BecomeUser(*as)) _exit(2);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) _exit(3);
    if (how == How::kMapped) {
      if (mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0) == MAP_FAILED) _exit(4);
      close(fd);  // held by the mapping alone
    }
    if (write(channel[1], "1", 1) != 1) _exit(5);
    for (;;) pause();
  }
  close(channel[1]);
  char ready = 0;
  holding_ = read(channel[0], &ready, 1) == 1 && ready == '1';
  close(channel[0]);
  // Kept even when the child failed, because the destructor still has to reap it.
  pid_ = pid;
}

FileHolder::~FileHolder() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool AsOtherUser(const std::function<bool()>& action) {
  // Looked up before the fork, so a missing user throws in the test itself and not in the child.
  OtherUser user = TestUser();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) _exit(BecomeUser(user) && action() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

LoopAsOtherUser::LoopAsOtherUser(const std::function<void()>& loop) {
  OtherUser user = TestUser();
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(channel[0]);
    if (!BecomeUser(user)) _exit(2);
    // Static because the handler, a lambda turned into a plain function pointer, can capture
    // nothing. The flag is read only between rounds, so a round under way is finished and counted.
    static volatile sig_atomic_t stop = 0;
    signal(SIGTERM, [](int) { stop = 1; });
    long rounds = 0;
    while (!stop) {
      loop();
      ++rounds;
    }
    WriteAll(channel[1], std::to_string(rounds));
    _exit(0);
  }
  close(channel[1]);
  pid_ = pid;
  pipe_ = channel[0];
}

// SIGTERM makes the child leave its loop and write its count, and ReadAll waits for that. Setting
// pid_ to -1 makes later calls, the destructor's among them, return the stored count. A child that
// ended without a report gives -1.
long LoopAsOtherUser::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    std::string text = ReadAll(pipe_);
    close(pipe_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    rounds_ = text.empty() ? -1 : std::stol(text);
  }
  return rounds_;
}

LoopAsOtherUser::~LoopAsOtherUser() { Stop(); }

void RequireOrdinaryUser() {
  // ASSERT_NE returns from this function only, so a test that must not go on checks
  // HasFatalFailure after the call.
  ASSERT_NE(geteuid(), 0u) << "this test needs an ordinary user: run it through tests/run-unprivileged.sh";
}

}  // namespace brisko::test
