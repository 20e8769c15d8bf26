// quillix-build's write of a help file beside its final name, on the file
// calls it makes: their order, and each of them refused in turn.
#include "batch/batch_build.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/recorded_file_calls.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::RecordedFileCalls;
using testing::TempDir;
using testing::write_file;

// What f writes on standard error, which a file stands for while it runs.
template <typename F>
std::string standard_error_of(F&& f) {
  std::FILE* file = std::tmpfile();
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(file), STDERR_FILENO);
  f();
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string said;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) said += static_cast<char>(c);
  std::fclose(file);
  return said;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// A source whose help file goes out in two blocks of 64 KiB, its one table
// entry for a short first message (the second, past the count, holds the
// rest; quiet, so that no note says so), rebuilding an old help file in a
// folder of its own; as root, the old file belongs to another user, so that
// the new one is given its owner too.
class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder_);
    std::string body;
    for (int i = 0; i < 1200; ++i)
      body += "a line of help text, some sixty bytes long, as help is written\r\n";
    write_file(dir_.file("help.txt"), "/\r\nthe first message\r\n/\r\n" + body);
    plant_old_file();
  }

  void plant_old_file() {
    write_file(target_, old_file_);
    ::chmod(target_.c_str(), 0640);
    if (other_owner_) {
      ASSERT_EQ(::chown(target_.c_str(), 65534, 65534), 0);
    }
  }

  struct Run {
    int status;
    std::string said;
  };
  Run build(RecordedFileCalls& calls) {
    BuildRequest request;
    request.source = dir_.file("help.txt");
    request.output = target_;
    request.count = 1;
    request.quiet = true;
    Run run{};
    run.said = standard_error_of([&] { run.status = run_build(request, calls); });
    return run;
  }

  // The calls of a build that succeeds, in the order they must come.
  std::vector<std::string> successful_calls() const {
    std::vector<std::string> calls = {"create"};
    if (other_owner_) calls.emplace_back("fchown");
    calls.insert(calls.end(), {"fchmod", "write", "write", "pwrite", "fsync", "close", "rename"});
    return calls;
  }

  TempDir dir_;
  const std::string folder_ = dir_.file("out/");
  const std::string target_ = folder_ + "help.hlp";
  const std::string old_file_ = "the old help file";
  const bool other_owner_ = ::geteuid() == 0;
};

TEST_F(AtomicWrite, TheFileBesideIsWrittenTableLastFlushedClosedAndOnlyThenRenamed) {
  RecordedFileCalls calls;
  const Run run = build(calls);
  EXPECT_EQ(run.status, built);
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(calls.calls(), successful_calls());
  const std::string made = read_file(target_);
  EXPECT_EQ(made.size(), 4 + read_file(dir_.file("help.txt")).size());
  EXPECT_EQ(made.substr(0, 4), std::string("\7\0\21\0", 4)) << "the table was not written";
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (other_owner_) {
    EXPECT_EQ(st.st_uid, 65534u);
  }
  EXPECT_EQ(names_in(folder_), std::vector<std::string>{"help.hlp"});
}

// What the message says when each call is refused, after the name it is about.
std::string refusal_of(const std::string& call, const std::string& folder, const std::string& target) {
  if (call == "create") return folder + ": cannot make a temporary file beside help.hlp";
  if (call == "fchown" || call == "fchmod") return target + ": cannot create (" + call + ")";
  if (call == "write") return target + ": cannot write";
  if (call == "rename") return target + ": cannot replace";
  return target + ": cannot write (" + call + ")";  // pwrite, fsync, close
}

TEST_F(AtomicWrite, EachCallRefusedInTurnLeavesTheOldFileAndNoTemporaryAndIsNamed) {
  const std::vector<std::string> calls_made = successful_calls();
  for (std::size_t i = 0; i < calls_made.size(); ++i) {
    for (const int error : {EIO, ENOSPC}) {
      SCOPED_TRACE("call " + std::to_string(i) + ", " + calls_made[i] + ", refused with " +
                   std::strerror(error));
      plant_old_file();
      RecordedFileCalls calls;
      calls.refuse(i, error);
      const Run run = build(calls);
      EXPECT_EQ(run.status, not_built);
      EXPECT_EQ(run.said, "quillix-build: " + refusal_of(calls_made[i], folder_, target_) + ": " +
                              std::strerror(error) + "\n");
      EXPECT_EQ(read_file(target_), old_file_);
      EXPECT_EQ(names_in(folder_), std::vector<std::string>{"help.hlp"});
      ASSERT_GT(calls.calls().size(), i);
      EXPECT_EQ(calls.calls()[i], calls_made[i]);
    }
  }
}

}  // namespace
}  // namespace quillix
