// Writing a whole file as an editor saves it: written beside the target and renamed over it, so a
// failed write (a full disk) leaves the old file whole; a symbolic link is followed and stays a
// link; a target that is not a regular file (a device, a FIFO) is written in place, as cp does.
// The content can be handed over whole or made piece by piece as it is written (a huge document
// is never held whole).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace headless {

// A write that failed: errno's value.
struct WriteFailed {
  int error;
};

// Where the bytes of a file go as they are made.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes the next bytes; throws WriteFailed when they cannot be written.
  virtual void Write(std::string_view bytes) = 0;
  // Takes back everything written so far, so that the content starts over; false when that is
  // not possible (bytes already handed to a device or a FIFO).
  virtual bool Restart() = 0;
  // True when Restart can always take back what was written: known before anything is.
  virtual bool Restartable() const = 0;
};

// The file a path finally names: symbolic links followed (relative ones from their folder), up to
// 40 of them. The path itself when it is no link or names nothing yet; empty for a loop of links.
std::string FinalTarget(const std::string& path);

// Writes all the bytes to the descriptor, again after an interruption or a short write; false
// when it could not (errno tells why).
bool WriteAll(int fd, std::string_view bytes);

// Writes the bytes as the whole content of the file; false when it was not written. errno tells
// why when it is false.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// Writes the content that `produce` hands to the sink as the whole content of the file, by the
// rules of WriteWholeFile: the old file stays as it was unless everything was written. False when
// the file was not written: `produce` returned false (errno is then 0), or a write failed (errno
// tells why).
bool WriteFileFrom(const std::string& path, const std::function<bool(ByteSink&)>& produce);

}  // namespace headless
