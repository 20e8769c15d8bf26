#pragma once
#include <optional>
#include <string_view>

#include "host/standard_streams.h"

namespace quillix::cli {

// What a command-line program answers on: its answer, every write checked,
// and its messages. The programs take them as this, so that a test runs a
// program on streams of its own.
class Streams {
 public:
  virtual ~Streams() = default;
  // Writes bytes of the answer; false once the answer's stream has failed.
  virtual bool write(std::string_view bytes) = 0;
  // Writes out what is held and closes the answer's stream (once): the
  // host's error number of the first failure, or 0.
  virtual int finish() = 0;
  // Writes bytes of a message; what cannot be written is lost.
  virtual void write_error(std::string_view bytes) = 0;
};

// The process's standard output (through host::CheckedStandardOutput) and
// standard error.
class StandardStreams final : public Streams {
 public:
  bool write(std::string_view bytes) override { return output().write(bytes); }
  int finish() override { return output().finish(); }
  void write_error(std::string_view bytes) override { host::write_standard_error(bytes); }

 private:
  // Made at its first use, so that a program that sets memory aside for
  // running out of it has allocated nothing before.
  host::CheckedStandardOutput& output();

  std::optional<host::CheckedStandardOutput> output_;
};

}  // namespace quillix::cli
