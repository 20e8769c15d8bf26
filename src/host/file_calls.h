#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "host/host_file.h"

namespace quillix::host {

// The calls that make and write a help file, behind one interface: the
// file beside the target made, written, its table written in place,
// flushed, closed and renamed over the target, or removed; its owner and
// mode; a disk file cut. The build of each program makes these calls on the
// FileCalls it is given, the host's own (host_file_calls) unless a test
// gives one that records them or refuses one. Each gives the host's error
// number (0 for success) and decides nothing. A new call that writes a help
// file is added here, to host_file_calls and to the tests' recording one.
class FileCalls {
 public:
  virtual ~FileCalls() = default;

  // Creates a new file, write-only, in the folder held as folder_fd, beside
  // its file last: under a name of its own made with O_EXCL (the target's
  // name with the process and a number, shortened to what the folder's file
  // system takes), with the permissions a new file gets (0666 less the
  // umask). Its name is put in temporary, and held for the signals that
  // remove it (remove_on_signal) before the file exists. EEXIST when every
  // name tried was taken.
  virtual Opened create_beside(int folder_fd, const std::string& last, std::string& temporary) = 0;
  // Writes every byte at the file position, or stops at the first refusal.
  virtual Transferred write_all(int fd, const void* data, std::size_t size,
                                Interruptions* interruptions = nullptr) = 0;
  // The same at a position, leaving the file position alone.
  virtual Transferred write_all_at(int fd, off_t position, const void* data, std::size_t size,
                                   Interruptions* interruptions = nullptr) = 0;
  // Flushes a file's bytes to the disk.
  virtual int sync_to_disk(int fd) = 0;
  // Closes the descriptor; gone either way.
  virtual int close_descriptor(int fd) = 0;
  // Renames from over to, both names in the folder held as folder_fd, in one step.
  virtual int rename_over(int folder_fd, const std::string& from, const std::string& to) = 0;
  // Removes a name of the folder held as folder_fd.
  virtual int remove_name(int folder_fd, const std::string& name) = 0;
  // Gives a file the owner and group it is to keep. When the host refuses the
  // owner (an ordinary user's file rebuilt by another), the group alone is
  // tried; EPERM when neither could be given.
  virtual int set_owner(int fd, uid_t owner, gid_t group) = 0;
  // Sets a file's permission bits.
  virtual int set_mode(int fd, unsigned mode) = 0;
  // Cuts the file to length 0.
  virtual int cut(int fd) = 0;
};

// The host's own file calls.
FileCalls& host_file_calls();

}  // namespace quillix::host
