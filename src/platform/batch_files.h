#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/file_identity.h"
#include "platform/host_file.h"

namespace quillix::host {

// The host calls of quillix-build's files: a help file written beside its
// final name and renamed into place, or built in an unnamed file and written
// whole to a descriptor, and a source read from wherever it comes. Each
// gives the host's error number (0 for success) and decides nothing: what a
// refusal means is the caller's business.

// What stands at a path, following symbolic links, told on a descriptor of
// the file itself (opened for its path only, so a file nobody may read is
// described too).
struct PathFile {
  int error = 0;  // ENOENT when nothing stands there
  bool directory = false;
  bool regular = false;
  bool char_device = false;
  unsigned mode = 0;       // the permission bits
  std::uint64_t size = 0;  // of a regular file
  FileIdentity identity;
};
PathFile describe_path(const std::string& path);
// The same on a descriptor open already.
PathFile describe_descriptor(int fd);

// The path a symbolic link leads to in the end, following every link of the
// last part of the name (not of the folders above it); the path itself when
// it is no link. A link to nothing gives the name it would create.
std::string resolve_links(const std::string& path);

// Creates a new file, write-only, beside path: in the same folder, under a
// name of its own made with O_EXCL, with the permissions a new file gets
// (0666 less the umask). Its name is put in temporary (and stays there on a
// refusal, so that it can be named).
Opened create_beside(const std::string& path, std::string& temporary);

// A file without a name, for reading and writing, in $TMPDIR (else /tmp):
// it goes when its descriptor is closed, whatever ends the program.
Opened create_unnamed();

// Sets a file's permission bits.
int set_mode(int fd, unsigned mode);
// Flushes a file's bytes to the disk.
int sync_to_disk(int fd);
// Renames from over to, in one step.
int rename_over(const std::string& from, const std::string& to);
// Removes a name.
int remove_name(const std::string& path);
// Sets the file position back to the start.
int rewind(int fd);

// While a name is held here, an interrupt, a termination, a hang-up or a
// write to a pipe nobody reads any more (standard error's findings, which
// the build prints while its help file is still beside the target) removes
// it before the program ends as that signal ends it; SIGXFSZ is
// ignored, so that a write past the file size limit fails with EFBIG.
// Installs the handlers at the first call; an empty path releases the name.
void remove_on_signal(const std::string& path);

}  // namespace quillix::host
