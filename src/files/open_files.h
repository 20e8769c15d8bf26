#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "files/devices.h"
#include "files/open_file.h"
#include "host/directories.h"
#include "host/file_calls.h"

namespace quillix {

inline constexpr int highest_file_number = 255;

// The run's open files by number. The build opens and closes its two; the
// orderly stop closes whatever is still open.
class OpenFiles {
 public:
  // SCRN: and CONS: write to the console given (nowhere without one).
  // Names are looked up in the directories given. A call of the files that
  // waits (a FIFO, a port) follows the interruptions given. A host file's
  // writes, cut and close are made through calls.
  explicit OpenFiles(const host::Directories& directories, DeviceOutput* console = nullptr,
                     host::Interruptions* interruptions = nullptr,
                     host::FileCalls& calls = host::host_file_calls())
      : directories_(directories), console_(console), interruptions_(interruptions), calls_(calls) {}
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // Opens name under file number for purpose. The name is examined first;
  // the number must be free and lie in 1 to 255; the record length must be
  // the default (none given) or positive. The first rule broken raises its failure and
  // nothing is opened. An open for record update given the identity of the
  // file it must find refuses any other existing file.
  void open(int number, std::string_view name, OpenPurpose purpose,
            std::optional<int> record_length = std::nullopt,
            std::optional<host::FileIdentity> expected = std::nullopt);

  // The file open under number; "Bad file name or number" when none is.
  OpenFile& file(int number);

  // Closes the file under number, writing what it has buffered. Closing a
  // number that is not open does nothing.
  void close(int number);

  // Closes every open file in number order. A file whose close fails is
  // given up before its failure is raised, so a repeated call goes on with
  // the rest.
  void close_all();

 private:
  bool device_is_open(Device device) const;

  const host::Directories& directories_;
  DeviceOutput* console_;
  host::Interruptions* interruptions_;
  host::FileCalls& calls_;
  std::array<std::unique_ptr<OpenFile>, highest_file_number + 1> files_;
};

}  // namespace quillix
