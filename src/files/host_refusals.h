#pragma once
#include "failure/run_failure.h"

namespace quillix {

// What a refusal of the host means. Every error number the host gives the
// files of a run, disk files and built-in devices alike, is turned into a
// failure here, and only here.

// Which operation on a host file reached by path a refusal came from; each
// maps the host's error numbers onto failures in its own way.
enum class FileOperation { open_read, open_write, open_update, read, write, write_record, close };

// The failure for errno value err met during operation op.
// missing_directory tells whether a directory on the path does not exist.
Failure failure_for_errno(FileOperation op, int err, bool missing_directory = false);

// Which operation on the host node of a built-in printer or serial port a
// refusal came from.
enum class DeviceOperation { open, port_read, port_write, printer_write };

// The failure for errno value err met during operation op on a device node.
Failure failure_for_device_errno(DeviceOperation op, int err);

// Whether an open refused with err was refused for lack of access, so that
// the open for record update tries again with less.
bool refused_for_access(int err);

// Whether an open refused with err found no entry of the name: the file, or
// a directory on its path, does not exist.
bool no_such_entry(int err);

}  // namespace quillix
