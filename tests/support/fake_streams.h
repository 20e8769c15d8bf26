#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cli/streams.h"

namespace quillix {

// The streams of a command-line program, kept in memory: what it answered
// and what it said, and whether (and how) it finished the answer's stream.
class StringStreams final : public cli::Streams {
 public:
  // finish_error: the error number a failed close of the answer gives.
  explicit StringStreams(int finish_error = 0) : finish_error_(finish_error) {}

  bool write(std::string_view bytes) override {
    if (finished) return false;
    out.append(bytes);
    return true;
  }
  int finish() override {
    finished = true;
    return finish_error_;
  }
  void write_error(std::string_view bytes) override { err.append(bytes); }

  std::string out;
  std::string err;
  bool finished = false;

 private:
  int finish_error_;
};

// A command line as main gets it: argv[0] and the arguments, writable, as
// getopt_long permutes them.
class CommandLine {
 public:
  CommandLine(std::vector<std::string> arguments) : words_(std::move(arguments)) {
    words_.insert(words_.begin(), "program");
    for (std::string& word : words_) pointers_.push_back(word.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

}  // namespace quillix
