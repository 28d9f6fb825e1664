#include "BatchPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <list>
#include <optional>

#include "BatchWorker.h"
#include "Json.h"
#include "platform/headless/FileWrite.h"

extern char** environ;

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// Descriptors the parent holds per worker: its standard input, output and error, and its pidfd.
constexpr size_t kDescriptorsPerWorker = 4;
// Kept free for the outputs, the documents the parent reads and a worker being started.
constexpr size_t kDescriptorsKept = 24;

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Worker {
  pid_t pid = -1;
  int in = -1, out = -1, err = -1, pidfd = -1;
  FrameReader records;
  std::string errText;
  std::optional<size_t> file;  // the index of the file it measures
  Clock::time_point started;
  size_t measured = 0;  // files answered
  bool exited = false;  // its output ended or its pidfd said so

  void CloseAll() {
    Close(in), Close(out), Close(err), Close(pidfd);
  }
};

// Reads what is there without waiting; false once the other end has closed.
bool Drain(int fd, std::string& into, size_t cap) {
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      if (into.size() < cap) into.append(buf, static_cast<size_t>(std::min<size_t>(n, cap - into.size())));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return !(n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK));
  }
}

int PidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#endif
  return -1;  // an older kernel: the end of the worker's output stands for its exit
}

// Starts a worker; errno-style code on failure (0 started).
int Launch(Worker& w, const PoolOptions& o) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* p : {in, out, err}) Close(p[0]), Close(p[1]);
  };
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    const int e = errno;
    closeAll();
    return e;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // NAME=VALUE in one argument, so that a value that starts with "-" stays a value.
  std::vector<std::string> args = {o.self, "--root=" + o.root, "--batch-worker=" + std::to_string(::getpid())};
  if (!o.fault.empty()) args.push_back("--batch-fault=" + o.fault);
  if (!o.decimal.empty()) args.push_back("--decimal=" + o.decimal);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&w.pid, o.self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Close(in[0]), Close(out[1]), Close(err[1]);
  if (rc != 0) {
    closeAll();
    return rc;
  }
  w.in = in[1], w.out = out[0], w.err = err[0];
  ::fcntl(w.out, F_SETFL, O_NONBLOCK);
  ::fcntl(w.err, F_SETFL, O_NONBLOCK);
  w.pidfd = PidFd(w.pid);
  return 0;
}

// A request: the file, the material and service entries to price it with, and "picture" when its
// rows are to carry a picture.
bool Send(Worker& w, const std::string& file, const PriceChoice& choice, bool picture) {
  const std::string frame = Frame(file) + Frame(choice.material) + Frame(choice.service) + Frame(picture ? "picture" : "");
  return headless::WriteAll(w.in, frame);  // false when the worker has gone: its exit tells why
}

// What a worker that gave no record for its file ended of.
std::string WorkerFailure(int status, const std::string& stderrText) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char* name = strsignal(sig);
    return "the worker crashed (signal " + std::to_string(sig) + (name ? std::string(", ") + name : "") + ")";
  }
  std::string first = stderrText.substr(0, stderrText.find('\n'));
  if (first.rfind("ralo: ", 0) == 0) first = first.substr(6);
  if (!first.empty()) return first;
  return "the worker gave no result (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
}

// SIGPIPE is ignored while the pool runs: a write to a worker that died is an error, not the end.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &saved_, nullptr); }

 private:
  struct sigaction saved_{};
};

class Pool {
 public:
  Pool(const std::vector<std::string>& files, const PoolOptions& o, const PoolProgress& progress)
      : files_(files), o_(o), progress_(progress), rows_(files.size()), jobs_(std::max<size_t>(1, o.jobs)) {}

  std::vector<std::vector<BatchRow>> Run() {
    IgnoreSigpipe sigpipe;
    while (done_ < files_.size()) {
      Assign();
      Wait();
      for (auto it = workers_.begin(); it != workers_.end();) it = Look(it);
    }
    for (Worker& w : workers_) Close(w.in);  // the workers see the end of their input and exit
    for (Worker& w : workers_) Reap(w, nullptr);
    workers_.clear();
    return std::move(rows_);
  }

 private:
  // Gives every idle worker its next file, starting workers while there are files and room.
  void Assign() {
    while (next_ < files_.size()) {
      auto idle = std::find_if(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.file && !w.exited && w.in >= 0; });
      if (idle == workers_.end()) {
        const size_t working = static_cast<size_t>(
            std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return w.in >= 0; }));
        if (working >= jobs_) return;
        Worker w;
        if (const int e = Launch(w, o_); e != 0) {
          // Out of descriptors or processes: wait for a running worker to be free. With none
          // running the file cannot be measured at all.
          if (!workers_.empty()) {
            jobs_ = workers_.size();
            return;
          }
          Fail(next_++, "cannot start a worker (" + o_.self + "): " + std::strerror(e));
          continue;
        }
        workers_.push_back(std::move(w));
        idle = std::prev(workers_.end());
      }
      Drain(idle->err, idle->errText, 0);  // what it wrote for the file before belongs to that one
      idle->errText.clear();
      idle->file = next_++;
      idle->started = Clock::now();
      const size_t i = *idle->file;
      if (!Send(*idle, files_[i], i < o_.choices.size() ? o_.choices[i] : PriceChoice{}, o_.pictures)) idle->exited = true;
    }
  }

  // Until a worker answers, writes, ends or runs out of time.
  void Wait() {
    std::vector<pollfd> fds;
    std::optional<Clock::time_point> deadline;
    for (const Worker& w : workers_) {
      if (w.exited) return;  // one to look at now
      if (w.out >= 0) fds.push_back({w.out, POLLIN, 0});
      if (w.err >= 0) fds.push_back({w.err, POLLIN, 0});
      if (w.pidfd >= 0) fds.push_back({w.pidfd, POLLIN, 0});
      if (w.file) {
        const auto end = w.started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o_.timeout));
        deadline = deadline ? std::min(*deadline, end) : end;
      }
    }
    if (fds.empty()) return;
    int ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      ms = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }
    while (::poll(fds.data(), fds.size(), ms) < 0 && errno == EINTR) {
    }
  }

  std::list<Worker>::iterator Look(std::list<Worker>::iterator it) {
    Worker& w = *it;
    if (w.out >= 0) {
      std::string bytes;
      const bool open = Drain(w.out, bytes, SIZE_MAX);
      w.records.Append(bytes.data(), bytes.size());
      std::string record;
      while (w.file && w.records.Next(record)) Answered(w, record);
      if (!open || w.records.Broken()) w.exited = true;
    }
    if (w.err >= 0 && !Drain(w.err, w.errText, 1 << 16)) Close(w.err);
    if (w.pidfd >= 0) {
      pollfd p{w.pidfd, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) w.exited = true;
    }
    const bool late = w.file && Clock::now() - w.started >= std::chrono::duration<double>(o_.timeout);
    if (!w.exited && !late) return std::next(it);
    if (late && !w.exited) {
      ::kill(w.pid, SIGKILL);
      Reap(w, nullptr);
      Fail(*w.file, "the worker took longer than " + JsonNumber(o_.timeout) + " s and was stopped");
    } else {
      int status = 0;
      Reap(w, &status);
      if (w.file) Fail(*w.file, WorkerFailure(status, w.errText));
    }
    return workers_.erase(it);
  }

  void Answered(Worker& w, const std::string& record) {
    std::vector<BatchRow> rows;
    if (!DecodeRecord(record, rows)) {
      Fail(*w.file, "the worker gave no result (a record that cannot be read)");
    } else {
      for (BatchRow& r : rows) r.file = files_[*w.file];
      Done(*w.file, std::move(rows));
    }
    w.file.reset();
    // A worker that has done its share sees the end of its input and exits.
    if (o_.filesPerWorker > 0 && ++w.measured >= o_.filesPerWorker) Close(w.in);
  }

  // Waits for the worker's exit (it has ended, been killed, or been told there is no more work).
  void Reap(Worker& w, int* status) {
    int s = 0;
    while (::waitpid(w.pid, &s, 0) < 0 && errno == EINTR) {
    }
    if (status) *status = s;
    if (w.err >= 0) Drain(w.err, w.errText, 1 << 16);
    w.CloseAll();
  }

  void Fail(size_t index, std::string why) {
    BatchRow row;
    row.file = files_[index];
    row.error = std::move(why);
    Done(index, {std::move(row)});
  }

  void Done(size_t index, std::vector<BatchRow> rows) {
    rows_[index] = std::move(rows);
    ++done_;
    if (!progress_) return;
    std::string current;
    for (const Worker& w : workers_)
      if (w.file && *w.file != index) {
        current = files_[*w.file];
        break;
      }
    if (current.empty() && next_ < files_.size()) current = files_[next_];
    progress_(done_, current);
  }

  const std::vector<std::string>& files_;
  const PoolOptions& o_;
  const PoolProgress& progress_;
  std::vector<std::vector<BatchRow>> rows_;
  size_t jobs_;
  std::list<Worker> workers_;
  size_t next_ = 0, done_ = 0;
};

}  // namespace

size_t WorkersTheFileLimitAllows() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  std::error_code ec;
  size_t open = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++open;
  const size_t max = static_cast<size_t>(limit.rlim_cur);
  const size_t used = open + kDescriptorsKept;
  return max > used + kDescriptorsPerWorker ? (max - used) / kDescriptorsPerWorker : 1;
}

std::vector<std::vector<BatchRow>> MeasureInWorkers(const std::vector<std::string>& files, const PoolOptions& o,
                                                    const PoolProgress& progress) {
  PoolOptions capped = o;
  capped.jobs = std::min({std::max<size_t>(1, o.jobs), std::max<size_t>(1, files.size()), WorkersTheFileLimitAllows()});
  return Pool(files, capped, progress).Run();
}

}  // namespace cli
