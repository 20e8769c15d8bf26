#pragma once
#include "failure/run_failure.h"

namespace quillix {

// What a refusal of the host means: the failure for each error number the
// host gives the opens, reads, writes and closes of the files of a run.

// Which file operation a refusal came from; each maps the host's error
// numbers onto failure numbers in its own way.
enum class FileOperation { open_read, open_write, open_update, read, write, close };

// The failure number for errno value err met during operation op.
// missing_directory tells whether a directory on the path does not exist.
Failure failure_for_errno(FileOperation op, int err, bool missing_directory);

}  // namespace quillix
