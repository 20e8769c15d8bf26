// quillix-build's help file wherever make, scripts and CI point it: a
// regular file replaced by rename, a link followed as the kernel follows
// it, a pipe, a device, the shell's names for standard output and other
// descriptors written in one piece (at the end where they append), closed
// standard streams, long names, and memory running out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/other_user.h"
#include "support/run_program.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::run_command;
using testing::RunOptions;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;

const std::string source_text = "/\r\nabc\r\n";
const std::string help_file = std::string("\x07\0\x03\0", 4) + source_text;

// Where a help file was asked to go, how the program was started, and what
// must stand afterwards.
struct TargetKind {
  std::string name;
  std::function<void(const TempDir&)> prepare;
  std::function<RunOptions(const TempDir&)> how;
  int status;
  std::string message;  // a part of standard error; empty: nothing there
  std::function<void(const TempDir&, const RunResult&)> expect;
};

RunOptions build_to(const TempDir& dir, const std::string& target) {
  return RunOptions{.directory = dir.path(),
                    .arguments = {"-q", "-o", target, "src.txt"},
                    .program = QUILLIX_BUILD,
                    .output_to_file = true};
}

// The same with standard output a pipe the test reads.
RunOptions build_to_pipe(const TempDir& dir, const std::string& target) {
  RunOptions how = build_to(dir, target);
  how.output_to_file = false;
  return how;
}

// The same with standard output appending to file (>> file).
RunOptions build_appending(const TempDir& dir, const std::string& target, const std::string& file) {
  RunOptions how = build_to_pipe(dir, target);
  how.output_file = file;
  how.append_output = true;
  return how;
}

std::vector<TargetKind> target_kinds() {
  const auto nothing = [](const TempDir&) {};
  return {
      {"a regular file, replaced",
       [](const TempDir& dir) {
         write_file(dir.file("help.hlp"), "old");
         ::chmod(dir.file("help.hlp").c_str(), 0604);
       },
       [](const TempDir& dir) { return build_to(dir, "help.hlp"); }, 0, "",
       [](const TempDir& dir, const RunResult&) {
         EXPECT_EQ(read_file(dir.file("help.hlp")), help_file);
         struct stat st {};
         ASSERT_EQ(::stat(dir.file("help.hlp").c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0604U);
       }},
      {"a name 255 bytes long", nothing,
       [](const TempDir& dir) { return build_to(dir, std::string(251, 'h') + ".hlp"); }, 0, "",
       [](const TempDir& dir, const RunResult&) {
         EXPECT_EQ(read_file(dir.file(std::string(251, 'h') + ".hlp")), help_file);
       }},
      {"a link loop",
       [](const TempDir& dir) {
         std::filesystem::create_symlink("b", dir.file("a"));
         std::filesystem::create_symlink("a", dir.file("b"));
       },
       [](const TempDir& dir) { return build_to(dir, "a"); }, 1,
       "quillix-build: a: cannot create: Too many levels of symbolic links\n",
       [](const TempDir& dir, const RunResult&) {
         std::error_code not_a_link;
         EXPECT_EQ(std::filesystem::read_symlink(dir.file("a"), not_a_link), "b");
         EXPECT_EQ(std::filesystem::read_symlink(dir.file("b"), not_a_link), "a");
       }},
      {"a link to itself",
       [](const TempDir& dir) { std::filesystem::create_symlink("self", dir.file("self")); },
       [](const TempDir& dir) { return build_to(dir, "self"); }, 1,
       "quillix-build: self: cannot create: Too many levels of symbolic links\n",
       [](const TempDir& dir, const RunResult&) {
         EXPECT_TRUE(std::filesystem::is_symlink(dir.file("self")));
       }},
      {"a device", nothing, [](const TempDir& dir) { return build_to(dir, "/dev/null"); }, 0, "",
       [](const TempDir&, const RunResult&) {}},
      {"a pipe named by a FIFO",
       [](const TempDir& dir) { ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0); },
       [](const TempDir& dir) { return build_to(dir, "fifo"); }, 0, "",
       [](const TempDir& dir, const RunResult&) {
         EXPECT_EQ(std::filesystem::status(dir.file("fifo")).type(), std::filesystem::file_type::fifo);
       }},
      // The shell's names for standard output on a pipe: the help file comes
      // through it whole.
      {"/dev/stdout on a pipe", nothing, [](const TempDir& dir) { return build_to_pipe(dir, "/dev/stdout"); },
       0, "", [](const TempDir&, const RunResult& run) { EXPECT_EQ(run.output, help_file); }},
      {"/dev/fd/1 on a pipe", nothing, [](const TempDir& dir) { return build_to_pipe(dir, "/dev/fd/1"); }, 0,
       "", [](const TempDir&, const RunResult& run) { EXPECT_EQ(run.output, help_file); }},
      {"/proc/self/fd/1 on a pipe", nothing,
       [](const TempDir& dir) { return build_to_pipe(dir, "/proc/self/fd/1"); }, 0, "",
       [](const TempDir&, const RunResult& run) { EXPECT_EQ(run.output, help_file); }},
      // >> keeps what the file held: the help file goes after it.
      {"/dev/stdout appending to a file", [](const TempDir& dir) { write_file(dir.file("log"), "before\n"); },
       [](const TempDir& dir) { return build_appending(dir, "/dev/stdout", dir.file("log")); }, 0, "",
       [](const TempDir& dir, const RunResult&) {
         EXPECT_EQ(read_file(dir.file("log")), "before\n" + help_file);
       }},
      {"- appending to a file", [](const TempDir& dir) { write_file(dir.file("log"), "before\n"); },
       [](const TempDir& dir) { return build_appending(dir, "-", dir.file("log")); }, 0, "",
       [](const TempDir& dir, const RunResult&) {
         EXPECT_EQ(read_file(dir.file("log")), "before\n" + help_file);
       }},
      // A descriptor of a file removed since it was opened: written to that
      // file, no new one made under the name it had.
      {"/proc/self/fd/3 of a deleted file", nothing,
       [](const TempDir& dir) {
         RunOptions how = build_to(dir, "/proc/self/fd/3");
         how.deleted_file_on_3 = true;
         return how;
       },
       0, "",
       [](const TempDir& dir, const RunResult& run) {
         EXPECT_EQ(run.deleted, help_file);
         for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
           EXPECT_EQ(entry.path().filename(), "src.txt");
       }},
      {"- closed", nothing,
       [](const TempDir& dir) {
         RunOptions how = build_to(dir, "-");
         how.close_output = true;
         return how;
       },
       1, "quillix-build: <stdout>: cannot write: Bad file descriptor\n",
       [](const TempDir&, const RunResult&) {}},
      {"/dev/stdout closed", nothing,
       [](const TempDir& dir) {
         RunOptions how = build_to(dir, "/dev/stdout");
         how.close_output = true;
         return how;
       },
       1, "quillix-build: /dev/stdout: cannot write: Bad file descriptor\n",
       [](const TempDir&, const RunResult&) {}},
      {"the source - closed", nothing,
       [](const TempDir& dir) {
         return RunOptions{.directory = dir.path(),
                           .close_input = true,
                           .arguments = {"-o", "help.hlp", "-"},
                           .program = QUILLIX_BUILD,
                           .output_to_file = true};
       },
       1, "quillix-build: <stdin>: cannot read: Bad file descriptor\n",
       [](const TempDir& dir, const RunResult&) { EXPECT_FALSE(file_exists(dir.file("help.hlp"))); }},
      // As cat refuses it: standard output appending to the source.
      {"- appending to the source", nothing,
       [](const TempDir& dir) { return build_appending(dir, "-", dir.file("src.txt")); }, 1,
       "quillix-build: <stdout>: cannot write: it is the source src.txt\n",
       [](const TempDir& dir, const RunResult&) { EXPECT_EQ(read_file(dir.file("src.txt")), source_text); }},
  };
}

TEST(QuillixBuild, TheHelpFileGoesWhereItsNameLeads) {
  for (const TargetKind& c : target_kinds()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("src.txt"), source_text);
    c.prepare(dir);
    const RunOptions how = c.how(dir);
    std::string through_fifo;
    std::thread reader;
    if (file_exists(dir.file("fifo"))) {
      reader = std::thread([&] { through_fifo = read_file(dir.file("fifo")); });
    }
    const RunResult run = run_command(how);
    if (reader.joinable()) {
      reader.join();
      EXPECT_EQ(through_fifo, help_file);
    }
    EXPECT_EQ(run.exit_status, c.status) << run.errors;
    EXPECT_EQ(run.errors, c.message);
    c.expect(dir, run);
  }
}

// Root rebuilding a user's help file leaves it the user's: the owner, the
// group and the permissions of the file it replaces, as sed -i does.
TEST(QuillixBuild, AReplacedHelpFileKeepsItsOwnerGroupAndPermissions) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file another user's";
  TempDir dir;
  write_file(dir.file("src.txt"), source_text);
  write_file(dir.file("help.hlp"), "old");
  ASSERT_EQ(::chown(dir.file("help.hlp").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(dir.file("help.hlp").c_str(), 0600), 0);
  const RunResult run = run_command(build_to(dir, "help.hlp"));
  EXPECT_EQ(run.exit_status, 0) << run.errors;
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("help.hlp").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534U);
  EXPECT_EQ(st.st_gid, 65534U);
  EXPECT_EQ(st.st_mode & 07777, 0600U);
  EXPECT_EQ(read_file(dir.file("help.hlp")), help_file);
}

// Root building /tmp/help.hlp where another user planted a link there to a
// file of root's: the link is followed only where the kernel itself would
// follow it for root (fs.protected_symlinks), as the shell's > is.
TEST(QuillixBuild, ALinkInAStickyFolderIsFollowedOnlyWhereTheKernelWouldFollowIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link another user's";
  TempDir dir;
  write_file(dir.file("src.txt"), source_text);
  std::filesystem::create_directory(dir.file("sticky"));
  ASSERT_EQ(::chmod(dir.file("sticky").c_str(), 01777), 0);
  write_file(dir.file("precious"), "root's own file");
  std::filesystem::create_symlink("../precious", dir.file("sticky/help.hlp"));
  ASSERT_EQ(::lchown(dir.file("sticky/help.hlp").c_str(), 65534, 65534), 0);
  const int by_kernel = ::open(dir.file("sticky/help.hlp").c_str(), O_WRONLY);
  const bool kernel_follows = by_kernel >= 0;
  if (by_kernel >= 0) ::close(by_kernel);
  const RunResult run = run_command(build_to(dir, "sticky/help.hlp"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("sticky/help.hlp")));
  if (kernel_follows) {
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(read_file(dir.file("precious")), help_file);
  } else {
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "quillix-build: sticky/help.hlp: cannot create: Permission denied\n");
    EXPECT_EQ(read_file(dir.file("precious")), "root's own file");
  }
}

// Every name the build could give the file beside the target is taken (by
// files of its own process number, made before it starts): it says so.
TEST(QuillixBuild, EveryTemporaryNameTakenIsSaidAsSuch) {
  TempDir dir;
  write_file(dir.file("src.txt"), source_text);
  write_file(dir.file("help.hlp"), "old");
  RunOptions how = build_to(dir, "help.hlp");
  how.before_exec = [&] {
    for (int n = 0; n < 100; ++n)
      write_file(dir.file(".help.hlp." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp"), "");
  };
  const RunResult run = run_command(how);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(
      run.errors.find(": cannot make a temporary file beside help.hlp: each of the 100 names .help.hlp."),
      std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find(".0.tmp to .99.tmp is taken\n"), std::string::npos) << run.errors;
  EXPECT_EQ(read_file(dir.file("help.hlp")), "old");
}

// Whatever the address space allowed, a run either builds or says it ran
// out of memory with status 1: never a crash, the old help file kept and no
// temporary file left.
TEST(QuillixBuild, UnderAMemoryLimitEveryRunBuildsOrSaysItRanOutOfMemory) {
#ifdef QUILLIX_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  TempDir dir;
  std::string source;
  for (int k = 0; k < 40; ++k) source += "/\r\n" + std::string(200, 'x') + "\r\n";
  write_file(dir.file("src.txt"), source);
  write_file(dir.file("help.hlp"), "old");
  int built = 0;
  int out_of_memory = 0;
  for (long limit = 512L * 1024; limit < 64L * 1024 * 1024 && built < 4; limit += 64 * 1024) {
    const std::string before = read_file(dir.file("help.hlp"));
    const RunResult run = run_command({.directory = dir.path(),
                                       .memory_limit = limit,
                                       .arguments = {"-q", "-o", "help.hlp", "src.txt"},
                                       .program = QUILLIX_BUILD,
                                       .output_to_file = true});
    SCOPED_TRACE(limit);
    // The kernel ends with SIGSEGV an exec it cannot complete in so little
    // address space, before the program runs: then --version dies alike.
    if (run.signal == SIGSEGV && run.errors.empty() &&
        run_command({.memory_limit = limit, .arguments = {"--version"}, .program = QUILLIX_BUILD}).signal ==
            SIGSEGV)
      continue;
    EXPECT_EQ(run.signal, 0) << run.errors;
    if (run.exit_status == 0) {
      ++built;
      continue;
    }
    // The loader's own refusal (127, before the program runs) means it never started.
    if (run.exit_status == 127) continue;
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "quillix-build: out of memory\n");
    EXPECT_EQ(read_file(dir.file("help.hlp")), before);
    ++out_of_memory;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names.size(), 2U) << "no temporary file";
  }
  EXPECT_EQ(built, 4) << "no limit below 64 MiB let the build complete";
  EXPECT_GT(out_of_memory, 0) << "no limit ran the build out of memory";
}

}  // namespace
}  // namespace quillix
