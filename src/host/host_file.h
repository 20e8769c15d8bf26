#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/file_identity.h"

struct stat;

namespace quillix::host {

// The host's file calls, each retried after an interruption and giving the
// host's error number (0 for success). None of them decides what a refusal
// means for the run: that is the files layer's business.

// What a call that waits (to open a FIFO or a device, to read or write one)
// does when a signal cuts its wait short, before it waits again: the run
// follows a change of its terminal there (a continue after a stop, a new
// window size), since the other side may keep it waiting as long as it
// likes. Given to the calls that take it; none for the others, and never
// reached from a signal handler.
class Interruptions {
 public:
  virtual ~Interruptions() = default;
  virtual void interrupted() = 0;
};

enum class Access { read, write, read_write };

struct Opened {
  int fd = -1;
  int error = 0;
};
// Opens path; create makes a missing file (exclusive: only a new one, so
// that no link put there is followed).
Opened open_path(const std::string& path, Access access, bool create = false, bool exclusive = false,
                 Interruptions* interruptions = nullptr);

// Opens a device node without waiting for a carrier; reads and writes then
// wait as the device's modes say.
Opened open_without_waiting(const std::string& path, Access access, Interruptions* interruptions = nullptr);

// What an open descriptor is, told on the descriptor itself (fstat): the
// one description of a file every program's host calls give.
struct Description {
  int error = 0;  // the host's error number when the descriptor could not be described
  bool directory = false;
  bool regular = false;
  bool char_device = false;
  bool terminal = false;   // a character device that is a terminal
  unsigned mode = 0;       // the permission bits
  std::uint64_t size = 0;  // of a regular file
  uid_t owner = 0;
  gid_t group = 0;
  FileIdentity identity;
};
Description describe(int fd);
// The same from what stat or lstat told of a name (never a terminal: that
// is told on a descriptor).
Description described(const struct stat& status);

// A file of the host opened for the run, and what it is.
struct HostFile {
  int fd = -1;
  bool char_device = false;
  bool terminal = false;
  FileIdentity identity;  // taken from the descriptor itself
};

// Whether path is an existing directory.
bool is_directory(const std::string& path);

// An advisory lock on the whole file, not waiting: EWOULDBLOCK when another
// program holds one that conflicts.
int lock(int fd, bool exclusive);

struct Transferred {
  std::size_t bytes = 0;
  int error = 0;  // ENOSPC also for a write that took no byte
};
// Reads up to size bytes (0 bytes at the end, or when a device has none yet).
Transferred read_some(int fd, void* buffer, std::size_t size, Interruptions* interruptions = nullptr);
// Reads up to size bytes (0 only at the end), waiting on a descriptor that
// whoever opened it left non-blocking.
Transferred read_waiting(int fd, void* buffer, std::size_t size);
// Writes every byte, or stops at the first refusal: what was taken is in bytes.
Transferred write_all(int fd, const void* data, std::size_t size, Interruptions* interruptions = nullptr);
// The same at a position, leaving the file position alone.
Transferred write_all_at(int fd, off_t position, const void* data, std::size_t size,
                         Interruptions* interruptions = nullptr);
// Cuts the file to length 0.
int cut(int fd);
// Closes the descriptor; an error of the close is given, the descriptor is gone either way.
int close_descriptor(int fd);

}  // namespace quillix::host
