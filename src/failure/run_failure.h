#pragma once
#include <cstdint>

namespace quillix {

// Every failure this program knows, each once: its name, its number and its
// text. Failure below and the failure table (failure_table.cpp) are both made
// from this list, so no failure has a number without its text. Add a failure
// here and nowhere else. The last, 255, stands for whatever else went
// wrong, and its text is also that of a number without a text of its own.
#define QUILLIX_FAILURES(FAILURE)                                 \
  FAILURE(illegal_function_call, 5, "Illegal function call")      \
  FAILURE(overflow, 6, "Overflow")                                \
  FAILURE(out_of_memory, 7, "Out of memory")                      \
  FAILURE(type_mismatch, 13, "Type mismatch")                     \
  FAILURE(out_of_string_space, 14, "Out of string space")         \
  FAILURE(device_timeout, 24, "Device timeout")                   \
  FAILURE(device_fault, 25, "Device fault")                       \
  FAILURE(out_of_paper, 27, "Out of paper")                       \
  FAILURE(bad_file_name_or_number, 52, "Bad file name or number") \
  FAILURE(file_not_found, 53, "File not found")                   \
  FAILURE(bad_file_mode, 54, "Bad file mode")                     \
  FAILURE(file_already_open, 55, "File already open")             \
  FAILURE(device_io_error, 57, "Device I/O error")                \
  FAILURE(bad_record_length, 59, "Bad record length")             \
  FAILURE(disk_full, 61, "Disk full")                             \
  FAILURE(input_past_end, 62, "Input past end of file")           \
  FAILURE(bad_record_number, 63, "Bad record number")             \
  FAILURE(bad_file_name, 64, "Bad file name")                     \
  FAILURE(too_many_files, 67, "Too many files")                   \
  FAILURE(device_unavailable, 68, "Device unavailable")           \
  FAILURE(permission_denied, 70, "Permission denied")             \
  FAILURE(disk_not_ready, 71, "Disk not ready")                   \
  FAILURE(disk_media_error, 72, "Disk-media error")               \
  FAILURE(path_file_access_error, 75, "Path/File access error")   \
  FAILURE(path_not_found, 76, "Path not found")                   \
  FAILURE(unprintable_error, 255, "Unprintable error")

// Failure numbers this program raises.
enum class Failure : std::uint8_t {
#define QUILLIX_FAILURE_ENUMERATOR(name, number, text) name = (number),
  QUILLIX_FAILURES(QUILLIX_FAILURE_ENUMERATOR)
#undef QUILLIX_FAILURE_ENUMERATOR
};

// A run failure: the operation that could not complete, identified by its
// failure number (1 to 255). Thrown by raise_failure. In quillix it is
// caught by a question's failure guard while an answer is converted (the
// question is asked again), by the orderly stop while it closes the files
// (the failure is reported and the stop goes on), and by main for every
// other (the report and the orderly stop). The help file format catches
// those of the source reader it runs for quillix-inspect: the source check
// (format/source_check.cpp) turns one into a finding, the verification
// (format/help_file_verify.cpp) into its verdict.
struct RunFailure {
  std::uint8_t number;
  Failure failure() const { return static_cast<Failure>(number); }
};

// The break key pressed at a question: the run takes the break ending.
// Thrown by the line entry; caught only by the orderly stop at the top of main.
struct RunBreak {};

// Abandons the current operation with the failure.
[[noreturn]] void raise_failure(Failure failure);

}  // namespace quillix
