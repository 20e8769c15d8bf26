#pragma once
#include <cstdint>

namespace quillix {

// Failure numbers this program raises.
enum class Failure : std::uint8_t {
  illegal_function_call = 5,
  overflow = 6,
  out_of_memory = 7,
  type_mismatch = 13,
  out_of_string_space = 14,
  device_timeout = 24,
  device_fault = 25,
  out_of_paper = 27,
  bad_file_name_or_number = 52,
  file_not_found = 53,
  bad_file_mode = 54,
  file_already_open = 55,
  device_io_error = 57,
  bad_record_length = 59,
  disk_full = 61,
  input_past_end = 62,
  bad_record_number = 63,
  bad_file_name = 64,
  too_many_files = 67,
  device_unavailable = 68,
  permission_denied = 70,
  disk_not_ready = 71,
  disk_media_error = 72,
  path_file_access_error = 75,
  path_not_found = 76,
  unprintable_error = 255,  // whatever else went wrong
};

// A run failure: the operation that could not complete, identified by its
// failure number (1 to 255). Thrown by raise_failure; caught only by a
// question's failure guard and by the orderly stop at the top of main.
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
