/*
 * Provides file and folder helpers for tests and runs the program binary in a child process.
 * RunMivra makes a temporary folder for the two output streams and, if asked, forks a feeder that
 * writes a file into a pipe for standard input. It then forks and execs the binary with its
 * streams redirected to files and waits, with an optional deadline. Finally it reads both files
 * back and removes them and the folder.
 */
#include "support/test_files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string MakeTempDir() {
  const char *root = getenv("MIVRA_TEST_TMP");
  std::string base = (root != nullptr && *root != 0) ? root : "/tmp";
  // The result is ignored because the folder may already exist; a real failure surfaces at
  // mkdtemp.
  mkdir(base.c_str(), 0755);
  std::string pattern = base + "/mivra-test-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (mkdtemp(buf.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed under " + base);
  return std::string(buf.data());
}

void WriteFile(const std::string &path, const std::string &content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  // Checking after the write makes a failure to open and a failure to write both throw.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Zero only when the shell ran and vsearch exited with status 0.
bool HaveVsearch() { return system("vsearch --version >/dev/null 2>&1") == 0; }

bool FileExists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string DataPath(const std::string &name) {
  return std::string(MIVRA_DATA_DIR) + "/" + name;
}

namespace {

// A process that copies the file into the pipe's write end and exits; a run
// that stops reading early only ends it with SIGPIPE. Returns its id.
pid_t StartPipeFeeder(const std::string &path, const int pipe_fds[2]) {
  const std::string content = ReadFile(path);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The feeder must not hold the read end, or the pipe would never report that its reader is
    // gone.
    close(pipe_fds[0]);
    size_t written = 0;
    while (written < content.size()) {
      ssize_t n = write(pipe_fds[1], content.data() + written,
                        content.size() - written);
      // A failed write ends the feeder with status 1. _exit leaves the parent's buffers and exit
      // handlers untouched.
      if (n <= 0) _exit(1);
      written += size_t(n);
    }
    _exit(0);
  }
  return pid;
}

}  // namespace

RunResult RunMivra(const std::vector<std::string> &args,
                   const std::string &cwd, unsigned deadline_secs,
                   const std::string &stdin_path) {
  // Output goes to files, not pipes, so a chatty run cannot deadlock.
  std::string dir = MakeTempDir();
  std::string out_path = dir + "/stdout", err_path = dir + "/stderr";
  int pipe_fds[2] = {-1, -1};
  pid_t feeder = -1;
  if (!stdin_path.empty()) {
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    feeder = StartPipeFeeder(stdin_path, pipe_fds);
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (feeder > 0) {
      // After these closes, only the feeder holds the write end, so the run sees end of input once
      // the feeder exits.
      dup2(pipe_fds[0], 0);
      close(pipe_fds[0]);
      close(pipe_fds[1]);
    }
    // 126 marks a setup failure and 127 a failed execv, both before the program starts.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    FILE *out = freopen(out_path.c_str(), "w", stdout);
    FILE *err = freopen(err_path.c_str(), "w", stderr);
    if (out == nullptr || err == nullptr) _exit(126);
    std::vector<char *> argv;
    // execv takes non-const char pointers, hence a writable static array. The args strings stay
    // alive because execv does not return on success.
    static char program[] = MIVRA_BINARY;
    argv.push_back(program);
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  if (feeder > 0) {
    // Only the feeder and the run may hold the pipe, or the run would never
    // see its end.
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
  int wstatus = 0;
  RunResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(deadline_secs);
  // Polls every 5 ms. A nonzero waitpid result ends the loop with wstatus filled.
  while (deadline_secs > 0 && waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      result.status = kHungStatus;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Blocks when there is no deadline; after SIGKILL, this reaps the killed child.
  if (deadline_secs == 0 || result.status == kHungStatus) waitpid(pid, &wstatus, 0);
  if (result.status != kHungStatus) {
    if (WIFEXITED(wstatus))
      result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
      result.status = 128 + WTERMSIG(wstatus);
  }
  // The feeder is reaped whether it finished or was ended by SIGPIPE.
  if (feeder > 0) waitpid(feeder, nullptr, 0);
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  unlink(out_path.c_str());
  unlink(err_path.c_str());
  rmdir(dir.c_str());
  return result;
}

}  // namespace testing_support
