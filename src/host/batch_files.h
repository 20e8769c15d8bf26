#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "host/file_identity.h"
#include "host/host_file.h"

namespace quillix::host {

// The host calls of quillix-build's files: a help file written beside its
// final name and renamed into place, or built in an unnamed file and written
// whole to a descriptor, and a source read from wherever it comes. Each
// gives the host's error number (0 for success) and decides nothing: what a
// refusal means is the caller's business. The calls that make and write the
// file beside the target are FileCalls (file_calls.h).

// What stands at a path, following symbolic links, told on a descriptor of
// the file itself (opened for its path only, so a file nobody may read is
// described too); error ENOENT when nothing stands there. On a descriptor
// open already, it is describe (host_file.h).
using PathFile = Description;
PathFile describe_path(const std::string& path);

// Where a help file's name leads, found the way the kernel follows a name
// it is to write: every symbolic link of its last part followed (those of
// the folders above it the kernel follows itself), but a link the kernel
// would not follow for this user is refused as it refuses it: in a sticky
// folder others may write to (/tmp), a link that belongs neither to this
// user nor to the folder's owner, where fs.protected_symlinks is on (EACCES).
// More links than the kernel follows in one name is ELOOP.
//
// A name of an open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or
// a link to one) is not followed as a path: it names that descriptor.
struct TargetPath {
  int error = 0;        // the refusal on the way, if any
  std::string path;     // the final name (for a missing file, the name it would create)
  int descriptor = -1;  // the name is this process's descriptor N
  // The name is another process's descriptor: it is opened by the name
  // itself, which the kernel takes to that descriptor's file; whether that
  // descriptor writes at the end of its file.
  bool other_descriptor = false;
  bool appends = false;
  PathFile file;  // what stands at path (file.error ENOENT: nothing)
};
TargetPath follow_target(const std::string& name);

// The folder of a path ("" for the working directory, else up to its last
// slash), and its last part.
std::string folder_of(const std::string& path);
std::string last_part_of(const std::string& path);

// A folder held open for its path, so that the file beside a target is
// made, renamed over the target and removed in that very folder.
Opened open_folder(const std::string& folder);

// The folder of temporary files: $TMPDIR when it is set and not empty,
// else /tmp.
struct TemporaryFolder {
  std::string path;
  bool from_environment = false;
};
TemporaryFolder temporary_folder();
// A file without a name, for reading and writing, in that folder: it goes
// when its descriptor is closed, whatever ends the program.
Opened create_unnamed(const std::string& folder);

// Opens what a name leads to for writing a help file out whole: a pipe, a
// device, another process's descriptor (its file from the start, or at its
// end when append). Nothing is created.
Opened open_to_write_out(const std::string& path, bool append);
// Sets the file position back to the start.
int rewind(int fd);

// While a name is held here, every signal whose default action ends the
// process (interrupt, termination, hang-up, quit, a closed pipe, the
// alarms, a CPU limit, the user signals, a crash ...) removes it before the
// program ends as that signal ends it; a signal ignored when the program
// started stays ignored. SIGXFSZ is ignored, so that a write past the file
// size limit fails with EFBIG. Installs the handlers at the first call; an
// empty name releases the one held.
void remove_on_signal(int folder_fd, const std::string& name);

}  // namespace quillix::host
