#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quillix::host {

// Which of the standard streams the program was started without.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool errors = false;
};

// Opens /dev/null on each of standard input, output and error that the
// program was started without (read for input, write for the others), so
// that no file the run opens takes their number and receives the dialogue
// or a report. Called first, before anything else is opened. Says which
// were closed: a program whose input or output they are refuses them.
ClosedStreams open_closed_standard_streams();

// Writes bytes straight to standard output, without allocating: for the
// reports made before the console exists. False when they could not all be
// written.
bool write_standard_output(std::string_view bytes);

// Writes bytes to standard output and closes it, as a program that answers
// and ends does: the host's error number of the first write or close that
// failed, 0 when all went out.
int write_and_close_standard_output(std::string_view bytes);

// Writes bytes straight to standard error; what cannot be written is lost.
void write_standard_error(std::string_view bytes);

// Standard output through one buffer whose every write is checked, for a
// program whose output is its answer. The first failed or short write (or
// a failed close) is kept with the host's error number, and nothing is
// written after it.
class CheckedStandardOutput {
 public:
  CheckedStandardOutput() { buffer_.reserve(capacity); }
  CheckedStandardOutput(const CheckedStandardOutput&) = delete;
  CheckedStandardOutput& operator=(const CheckedStandardOutput&) = delete;

  // False once the output has failed.
  bool write(std::string_view bytes);
  // Writes out what is buffered.
  void flush();
  // Writes out what is buffered and closes standard output (once). Returns
  // the error number of the first failure, or 0. Nothing written to a
  // standard output closed from the start is no error: anything written to
  // it has failed already.
  int finish();

 private:
  static constexpr std::size_t capacity = std::size_t{64} * 1024;
  void write_all(std::string_view bytes);

  std::string buffer_;
  int error_ = 0;
  bool closed_ = false;
};

}  // namespace quillix::host
