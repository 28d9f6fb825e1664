// The reading end of a private FIFO in a test's folder: open from the start (a writer that
// refuses a FIFO nobody reads finds a reader), read on a thread until the writer has closed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ >= 0) thread_ = std::thread([this] { Drain(); });
  }
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  bool Opened() const { return fd_ >= 0; }
  // What was written, once the writer has closed (or 20 s went by without a byte).
  std::string Wait() {
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  void Drain() {
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20000) <= 0) return;
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) got_.append(buf, static_cast<size_t>(n));
      if (n == 0 && !got_.empty()) return;  // the writer has closed its end
      if (n < 0 && errno != EAGAIN) return;
    }
  }

  int fd_;
  std::string got_;
  std::thread thread_;
};
