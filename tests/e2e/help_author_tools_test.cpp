// quillix-inspect's tools for the person who writes the help: the check of
// a source, the verification of a help file against its source, the source
// recovered from a help file, a message as the screen shows it, the table
// as JSON. Run as a user runs them, on help files the build made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "support/help_file_cases.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

using Outcome = testing::RunResult;

// Runs a shell command line in the directory, its standard output and
// standard error kept apart.
Outcome run(const std::string& directory, const std::string& command) {
  return testing::run_shell(directory, command);
}

const std::string inspect = QUILLIX_INSPECT;

// A word in single quotes for sh, a quote in it as '\''.
std::string testing_quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class HelpAuthor : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file("ledger.txt"), read_file(QUILLIX_EXAMPLES "/ledger.txt"));
    write_file(dir_.file("ledger.hlp"), read_file(QUILLIX_EXAMPLES "/ledger.hlp"));
  }
  // Builds a help file with the program itself.
  void build(const std::string& source, const std::string& help_file, int count) {
    const auto result = testing::run_quillix(
        {source + "\r\n" + help_file + "\r\n" + std::to_string(count) + "\r\n", dir_.path()});
    ASSERT_EQ(result.exit_status, 0) << result.output;
  }
  Outcome in_dir(const std::string& arguments) { return run(dir_.path(), inspect + " " + arguments); }

  TempDir dir_;
};

TEST_F(HelpAuthor, TheCheckNamesTheExamplesEmptyMessageAndTakesItsOptionsAnywhere) {
  const std::string clean =
      "ledger.txt:9:1: note: message 3 is empty\n"
      "ledger.txt: 4 messages of 0 to 121 bytes (324 in all); source 483 bytes; help file 499 bytes, 1% of "
      "the "
      "65,536 a 16-bit offset reaches\n";
  for (const char* arguments : {"--check ledger.txt", "ledger.txt --check", "--check -- ledger.txt"}) {
    const Outcome checked = in_dir(arguments);
    EXPECT_EQ(checked.exit_status, 0) << arguments;
    EXPECT_EQ(checked.output, clean) << arguments;
  }
  // Standard input, by its name.
  const Outcome piped = in_dir("--check - < ledger.txt");
  EXPECT_EQ(piped.exit_status, 0);
  EXPECT_EQ(
      piped.output,
      "<stdin>:9:1: note: message 3 is empty\n"
      "<stdin>: 4 messages of 0 to 121 bytes (324 in all); source 483 bytes; help file 499 bytes, 1% of the "
      "65,536 a 16-bit offset reaches\n");
  // With the count the example is built with: its fifth entry is empty.
  EXPECT_EQ(
      in_dir("--check ledger.txt 5").output,
      "ledger.txt:1:1: note: entry 5 is empty: the source has 4 messages\n"
      "ledger.txt:9:1: note: message 3 is empty\n"
      "ledger.txt: 4 messages of 0 to 121 bytes (324 in all); source 483 bytes; help file 503 bytes, 1% of "
      "the 65,536 a 16-bit offset reaches\n");
}

TEST_F(HelpAuthor, TheCheckExitsOneOnAnErrorOrWithStrictOnAWarning) {
  write_file(dir_.file("title.txt"), "/Title\r\nx\r\n");
  write_file(dir_.file("unix.txt"), "/\nx\n");
  EXPECT_EQ(in_dir("--check title.txt").exit_status, 0);
  EXPECT_EQ(in_dir("--check --strict title.txt").exit_status, 1);
  EXPECT_EQ(in_dir("title.txt --strict --check 1").exit_status, 1);
  const Outcome unix_ends = in_dir("--check unix.txt");
  EXPECT_EQ(unix_ends.exit_status, 1);
  EXPECT_EQ(unix_ends.output.find("unix.txt:1:1: error: no carriage return"), 0u) << unix_ends.output;
  EXPECT_EQ(in_dir("--check absent.txt").exit_status, 2);
  EXPECT_EQ(in_dir("--check").exit_status, 2);
  EXPECT_EQ(in_dir("--check ledger.txt many").exit_status, 2);
  EXPECT_EQ(in_dir("--strict ledger.hlp 5").exit_status, 2);
  EXPECT_EQ(in_dir("--frobnicate ledger.hlp 5").exit_status, 2);
}

// The conversion the check proposes for a source with line feeds alone,
// run as printed: it writes a source quillix takes by that name, and the
// name the check shows keeps its finding on one line.
TEST_F(HelpAuthor, TheProposedConversionRunsAsPrintedAndGivesASourceQuillixTakes) {
  const std::string unix_source = "Help\n/\nGetting started\n";
  for (const std::string name :
       {"my help.txt", "it's.txt", "inventory-help.txt", "-dash.txt", "help.crlf", "new\nline.txt"}) {
    write_file(dir_.file(name), unix_source);
    const Outcome checked = in_dir("--check -- " + testing_quoted(name));
    EXPECT_EQ(checked.exit_status, 1) << name;
    ASSERT_EQ(std::count(checked.output.begin(), checked.output.end(), '\n'), 2) << checked.output;
    const std::string advice = "convert it with: ";
    const std::size_t command = checked.output.find(advice);
    ASSERT_NE(command, std::string::npos) << checked.output;
    const std::string line =
        checked.output.substr(command + advice.size(), checked.output.find('\n') - command - advice.size());
    ASSERT_EQ(run(dir_.path(), "bash -c " + testing_quoted(line)).exit_status, 0) << line;
    EXPECT_EQ(read_file(dir_.file(name)), unix_source) << name;
    // The converted source, by the name proposed (unquoted by the shell), builds.
    const std::string proposed = line.substr(line.rfind(" > ") + 3);
    const Outcome unquoted = run(dir_.path(), "bash -c " + testing_quoted("printf %s " + proposed));
    EXPECT_EQ(read_file(dir_.file(unquoted.output)), "Help\r\n/\r\nGetting started\r\n") << unquoted.output;
    build(unquoted.output, "out.hlp", 1);
    EXPECT_EQ(in_dir("out.hlp 1 1").output, "Getting started") << unquoted.output;
  }
}

TEST_F(HelpAuthor, VerifySaysWhetherTheHelpFileIsWhatTheBuildMakesAndWhereItIsNot) {
  const Outcome same = in_dir("ledger.hlp 5 --verify ledger.txt");
  EXPECT_EQ(same.exit_status, 0);
  EXPECT_EQ(same.output, "ledger.hlp: as quillix builds it from ledger.txt with 5 entries\n");

  std::string help_file = read_file(dir_.file("ledger.hlp"));
  std::string body_changed = help_file;
  body_changed[200] = 'Z';
  write_file(dir_.file("body.hlp"), body_changed);
  const Outcome body = in_dir("--verify ledger.txt body.hlp 5");
  EXPECT_EQ(body.exit_status, 1);
  EXPECT_EQ(body.output, "body.hlp: body byte at position 200 is 0x5A, ledger.txt gives 0x72\n");

  std::string table_changed = help_file;
  table_changed[6] = 0x7B;  // the low byte of entry 2's length (121)
  write_file(dir_.file("table.hlp"), table_changed);
  const Outcome table = in_dir("table.hlp 5 --verify=ledger.txt");
  EXPECT_EQ(table.exit_status, 1);
  EXPECT_EQ(table.output, "table.hlp: entry 2 length is 123, ledger.txt gives 121\n");

  const Outcome wrong_count = in_dir("ledger.hlp 4 --verify ledger.txt");
  EXPECT_EQ(wrong_count.exit_status, 1);
  EXPECT_EQ(wrong_count.output, "ledger.hlp: entry 1 offset is 134, ledger.txt gives 130\n");
  EXPECT_EQ(in_dir("ledger.hlp 5 --verify absent.txt").exit_status, 2);
}

struct Usage {
  bool ended = false;    // by itself, not stopped after reading enough
  int exit_status = -1;  // its exit status when it ended
  long peak_kib = 0;     // the peak resident memory
  long long read = 0;    // the bytes it read
};

// The bytes a process has read so far, from /proc/PID/io. Nothing is
// allocated: the test's own memory at a fork counts as the child's peak,
// and under AddressSanitizer freed memory is kept a while.
long long bytes_read_by(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/io", static_cast<int>(pid));
  const int io = ::open(path, O_RDONLY);
  if (io < 0) return -1;
  char text[1024];
  const ssize_t n = ::read(io, text, sizeof text - 1);
  ::close(io);
  if (n <= 0) return -1;
  text[n] = '\0';
  long long value = -1;
  const char* at = std::strstr(text, "rchar:");
  if (at != nullptr) std::sscanf(at, "rchar: %lld", &value);
  return value;
}

// quillix-inspect with the arguments, split at blanks, made before a fork
// so that the child only runs it.
class InspectCommand {
 public:
  explicit InspectCommand(const std::string& arguments) {
    std::istringstream split(arguments);
    for (std::string word; split >> word;) words_.push_back(word);
    argv_.push_back(const_cast<char*>("quillix-inspect"));
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
  }
  InspectCommand(const InspectCommand&) = delete;
  InspectCommand& operator=(const InspectCommand&) = delete;
  [[noreturn]] void exec() const {
    ::execv(QUILLIX_INSPECT, argv_.data());
    ::_exit(127);
  }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

// Runs quillix-inspect in the directory, its output thrown away, and ends
// it once it has read stop_after bytes if it has not ended by then.
Usage usage_of(const std::string& directory, const std::string& arguments, long long stop_after) {
  const InspectCommand command(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0 ||
        ::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    command.exec();
  }
  Usage usage;
  for (;;) {
    siginfo_t info{};
    // Waits without reaping, so that what it read can still be looked up.
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    usage.read = std::max(usage.read, bytes_read_by(pid));
    if (info.si_pid == pid) break;
    if (usage.read >= stop_after) {
      ::kill(pid, SIGKILL);
      ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int status = 0;
  rusage resources{};
  ::wait4(pid, &status, 0, &resources);
  usage.ended = WIFEXITED(status);
  usage.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  usage.peak_kib = resources.ru_maxrss;
  return usage;
}

TEST_F(HelpAuthor, CheckAndVerifyKeepTheSameMemoryWhateverTheInput) {
  constexpr long long endless = std::numeric_limits<long long>::max();
  const long small = usage_of(dir_.path(), "--check ledger.txt", endless).peak_kib;
  const long bound = small + 2048;

  // Inputs without an end, as the build would read them forever: stopped
  // once they have read more than a whole-file reading would hold.
  constexpr long long enough = 128LL * 1024 * 1024;
  for (const char* arguments :
       {"--check /dev/zero", "--check /dev/urandom", "ledger.hlp 5 --verify /dev/zero"}) {
    const Usage endless_input = usage_of(dir_.path(), arguments, enough);
    EXPECT_GE(endless_input.read, enough) << arguments;
    EXPECT_LT(endless_input.peak_kib, bound) << arguments;
  }

  // A large source of 32 MiB, read to its end by the check and twice by the
  // verification (as help source, and as the help file it builds with no
  // table: the same bytes).
  // Written a message at a time: the test itself holds no more than the
  // program may, since its memory at the fork counts as the child's.
  constexpr long long large_size = 32LL * 1024 * 1024;
  {
    std::ofstream large(dir_.file("large.txt"), std::ios::binary);
    const std::string message = "/\r\n" + std::string(20000, 'w') + "\r\n";
    for (long long written = 0; written < large_size; written += static_cast<long long>(message.size())) {
      large << message;
    }
  }
  const Usage checked = usage_of(dir_.path(), "--check large.txt 0", endless);
  EXPECT_EQ(checked.exit_status, 0);  // only warnings: the messages the count leaves out
  EXPECT_LT(checked.peak_kib, bound);
  const Usage verified = usage_of(dir_.path(), "large.txt 0 --verify large.txt", endless);
  EXPECT_EQ(verified.exit_status, 0);
  EXPECT_GE(verified.read, 2 * large_size);
  EXPECT_LT(verified.peak_kib, bound);

  // A sparse help file of 2 GiB: the source gives 503 bytes, so no more of
  // the help file than that is read.
  write_file(dir_.file("sparse.hlp"), read_file(dir_.file("ledger.hlp")));
  ASSERT_EQ(::truncate(dir_.file("sparse.hlp").c_str(), 2LL * 1024 * 1024 * 1024), 0);
  EXPECT_EQ(in_dir("sparse.hlp 5 --verify ledger.txt").output,
            "sparse.hlp: 2147483648 bytes, ledger.txt gives 503\n");
  const Usage sparse = usage_of(dir_.path(), "sparse.hlp 5 --verify ledger.txt", endless);
  EXPECT_EQ(sparse.exit_status, 1);
  EXPECT_LT(sparse.read, 1024 * 1024);
  EXPECT_LT(sparse.peak_kib, bound);
}

// A help source of random lines, markers among them, CR LF line ends, and
// the bytes the build takes as they are (tabs, 8-bit bytes, lone line feeds).
std::string random_source(std::mt19937& random) {
  std::string source;
  const int lines = std::uniform_int_distribution<int>(0, 40)(random);
  for (int i = 0; i < lines; ++i) {
    if (std::uniform_int_distribution<int>(0, 4)(random) == 0) source += '/';
    const int length = std::uniform_int_distribution<int>(0, 60)(random);
    for (int j = 0; j < length; ++j) {
      const int kind = std::uniform_int_distribution<int>(0, 30)(random);
      if (kind == 0) {
        source += '\t';
      } else if (kind == 1) {
        source += static_cast<char>(std::uniform_int_distribution<int>(128, 255)(random));
      } else {
        source += static_cast<char>(std::uniform_int_distribution<int>('a', 'z')(random));
      }
    }
    source += "\r\n";
  }
  return source;
}

TEST_F(HelpAuthor, TheRecoveredSourceBuildsTheSameHelpFile) {
  // The example, then a few hundred random sources.
  const Outcome recovered = in_dir("ledger.hlp 5 --recover > ledger.again");
  EXPECT_EQ(recovered.exit_status, 0);
  EXPECT_EQ(read_file(dir_.file("ledger.again")), read_file(dir_.file("ledger.txt")));
  EXPECT_NE(recovered.errors.find("NUL bytes and anything after a byte 26"), std::string::npos);

  std::mt19937 random(1988);
  for (int i = 0; i < 300; ++i) {
    const std::string source = random_source(random);
    const int count = std::uniform_int_distribution<int>(0, 10)(random);
    write_file(dir_.file("random.txt"), source);
    build("random.txt", "random.hlp", count);
    const std::string help_file = read_file(dir_.file("random.hlp"));
    ASSERT_EQ(in_dir("--recover random.hlp " + std::to_string(count) + " > again.txt").exit_status, 0) << i;
    build("again.txt", "again.hlp", count);
    ASSERT_EQ(read_file(dir_.file("again.hlp")), help_file) << "source " << i;
  }
}

TEST_F(HelpAuthor, WhatTheBuildDroppedIsGoneFromTheRecoveredSourceAndSaidSo) {
  write_file(dir_.file("dropped.txt"), std::string("/\r\na\0b\r\n\x1agone\r\n", 14));
  build("dropped.txt", "dropped.hlp", 1);
  const Outcome recovered = in_dir("dropped.hlp 1 --recover");
  EXPECT_EQ(recovered.output, "/\r\nab\r\n");
  EXPECT_NE(
      recovered.errors.find("NUL bytes and anything after a byte 26 in the original are not in a help file"),
      std::string::npos);
}

TEST_F(HelpAuthor, GlyphsShowAMessageAsTheScreenDoes) {
  const Outcome shown = in_dir("ledger.hlp 5 1 --glyphs");
  EXPECT_EQ(shown.exit_status, 0);
  EXPECT_EQ(shown.output,
            "Getting started\nPress F1 at any prompt to see the help for it.\nPress Esc to leave the help "
            "screen.\n");
  // Control characters as their glyphs, 8-bit bytes as code page 437, and
  // a line wider than the screen wrapped at 80 columns.
  write_file(dir_.file("glyphs.txt"), "/\r\n\x01\x0f\xc4\xda\x82\r\n" + std::string(85, 'w') + "\r\n");
  build("glyphs.txt", "glyphs.hlp", 1);
  EXPECT_EQ(
      in_dir("--glyphs glyphs.hlp 1 1").output,
      "\xE2\x98\xBA\xE2\x98\xBC\xE2\x94\x80\xE2\x94\x8C\xC3\xA9\n" + std::string(80, 'w') + "\nwwwww\n");
  EXPECT_EQ(in_dir("--glyphs ledger.hlp 5").exit_status, 2);
}

TEST_F(HelpAuthor, TheTableAsJsonParsesBack) {
  write_file(dir_.file("stopped.hlp"), std::string(8, ' ') + "/\r\nx\r\n");
  const std::string check =
      "python3 -c \"import json,sys; d=json.load(sys.stdin); "
      "print(d['count'], d['size'], [(e['entry'], e['offset'], e['length'], e['unsigned_only'], e['state']) "
      "for e in d['entries']])\"";
  EXPECT_EQ(run(dir_.path(), inspect + " --json ledger.hlp 5 | " + check).output,
            "5 503 [(1, 134, 100, False, 'present'), (2, 239, 121, False, 'present'), (3, 365, 0, False, "
            "'empty'), (4, 398, 103, False, 'present'), (5, 0, 0, False, 'empty')]\n");
  // A file shorter than its table: the entries it holds, then the missing.
  const Outcome short_file = run(dir_.path(), inspect + " stopped.hlp 5 --json | " + check);
  EXPECT_EQ(
      short_file.output,
      "5 14 [(1, 8224, 8224, False, 'placeholder'), (2, 8224, 8224, False, 'placeholder'), (3, 3375, "
      "30730, False, 'past-end'), (4, None, None, None, 'missing'), (5, None, None, None, 'missing')]\n");
  EXPECT_EQ(in_dir("--json --recover ledger.hlp 5").exit_status, 2);
}

// The table as JSON, as the library reads it: its words and state.
std::string json_of(const testing::HelpFileCase& row) {
  std::string json = "{\"count\": " + std::to_string(row.count) +
                     ", \"size\": " + std::to_string(row.bytes.size()) + ", \"entries\": [";
  for (std::size_t i = 0; i < row.entries.size(); ++i) {
    const testing::ExpectedEntry& e = row.entries[i];
    json += (i == 0 ? "{\"entry\": " : ", {\"entry\": ") + std::to_string(i + 1);
    if (e.state) {
      json += ", \"offset\": " + std::to_string(e.offset) + ", \"length\": " + std::to_string(e.length) +
              ", \"unsigned_only\": " + (e.unsigned_only ? "true" : "false");
    } else {
      json += ", \"offset\": null, \"length\": null, \"unsigned_only\": null";
    }
    json += std::string(", \"state\": \"") + testing::state_word(e.state) + "\"}";
  }
  return json + "]}\n";
}

bool readable(const testing::ExpectedEntry& e) {
  return e.state && (*e.state == QXH_ENTRY_PRESENT || *e.state == QXH_ENTRY_EMPTY);
}

// The one table of built, stopped and damaged files the library's tests
// read: --json gives every entry's state as the library does, --verify
// finds every file the build made as built and says where a run stopped,
// and a message the library reads is the one quillix-inspect writes.
TEST_F(HelpAuthor, JsonVerifyAndMessagesReadEveryBuiltStoppedAndDamagedFileAsTheLibraryDoes) {
  for (const testing::HelpFileCase& row : testing::help_file_cases()) {
    if (row.open == QXH_ERR_COUNT) continue;  // a usage error for quillix-inspect
    SCOPED_TRACE(row.name);
    write_file(dir_.file("help.hlp"), row.bytes);
    const std::string count = std::to_string(row.count);
    const bool all_readable =
        row.open == QXH_OK && std::all_of(row.entries.begin(), row.entries.end(), readable);
    const Outcome json = in_dir("help.hlp " + count + " --json");
    EXPECT_EQ(json.output, json_of(row));
    EXPECT_EQ(json.exit_status, all_readable ? 0 : 1);
    if (row.source) {
      write_file(dir_.file("help.txt"), *row.source);
      const Outcome verified = in_dir("help.hlp " + count + " --verify help.txt");
      EXPECT_EQ(verified.output, row.verified + "\n");
      EXPECT_EQ(verified.exit_status,
                row.verified.find(": as quillix builds it") != std::string::npos ? 0 : 1);
    }
    if (row.open != QXH_OK || row.count == 0) continue;
    for (const unsigned k : {1U, row.count}) {
      const testing::ExpectedEntry& e = row.entries[k - 1];
      const Outcome message = in_dir("help.hlp " + count + " " + std::to_string(k));
      EXPECT_EQ(message.exit_status, readable(e) ? 0 : 1) << "entry " << k;
      EXPECT_EQ(message.output, readable(e) ? row.bytes.substr(e.offset, e.length) : "") << "entry " << k;
    }
  }
}

// Runs quillix-inspect in the directory with its standard output on the
// file given (opened for writing), at most output_limit bytes long when
// the limit is not negative, the limit's signal ignored, so that a write
// past it is cut short and the next fails. Standard error is a pipe, which
// the limit does not cut.
Outcome run_with_output(const std::string& directory, const std::string& arguments, const std::string& output,
                        long output_limit) {
  std::istringstream split(arguments);
  std::vector<std::string> words;
  for (std::string word; split >> word;) words.push_back(word);
  Outcome outcome = testing::run_command({.directory = directory,
                                          .file_size_limit = output_limit,
                                          .output_file = output,
                                          .arguments = words,
                                          .program = QUILLIX_INSPECT,
                                          .before_exec = [] { std::signal(SIGXFSZ, SIG_IGN); }});
  if (output_limit >= 0) outcome.output = read_file(output);
  return outcome;
}

struct UsageCase {
  const char* arguments;
  const char* complaint;  // the first line on standard error
  friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.arguments; }
};

class UsageErrors : public HelpAuthor, public ::testing::WithParamInterface<UsageCase> {};

// What getopt_long says of an option, or what is wrong with a number, then
// where to look; status 2, nothing on standard output.
TEST_P(UsageErrors, AreSaidTheGnuWayWithStatusTwo) {
  const Outcome refused = in_dir(GetParam().arguments);
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.errors, std::string("quillix-inspect: ") + GetParam().complaint +
                                "\nTry 'quillix-inspect --help' for more information.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Options, UsageErrors,
    ::testing::Values(UsageCase{"-xy ledger.hlp 5", "invalid option -- 'x'"},
                      UsageCase{"ledger.hlp 5 --verify", "option '--verify' requires an argument"},
                      UsageCase{"--ver",
                                "option '--ver' is ambiguous; possibilities: '--verify' '--version'"},
                      UsageCase{"--json=1 ledger.hlp 5", "option '--json' doesn't allow an argument"},
                      UsageCase{"--frobnicate ledger.hlp 5", "unrecognized option '--frobnicate'"},
                      UsageCase{"ledger.hlp ' 5'", "N must be a whole number from 0 to 16383, not ' 5'"},
                      UsageCase{"ledger.hlp +5", "N must be a whole number from 0 to 16383, not '+5'"},
                      UsageCase{"ledger.hlp 0x5", "N must be a whole number from 0 to 16383, not '0x5'"},
                      UsageCase{"ledger.hlp 5 +1", "K must be a whole number from 1 to N, not '+1'"},
                      UsageCase{"--check ledger.txt ' 5'", "N must be a whole number, not ' 5'"},
                      UsageCase{"--check ledger.txt -- +5", "N must be a whole number, not '+5'"},
                      UsageCase{"--check ledger.txt -- -", "N must be a whole number, not '-'"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

class WriteErrors : public HelpAuthor, public ::testing::WithParamInterface<const char*> {};

// Every use writes more than the 8 bytes the short write lets through.
TEST_P(WriteErrors, AFullOrShortStandardOutputIsAnErrorAndSaidSo) {
  constexpr long limit = 8;
  const Outcome full = run_with_output(dir_.path(), GetParam(), "/dev/full", -1);
  EXPECT_EQ(full.exit_status, 2);
  EXPECT_EQ(full.errors, "quillix-inspect: write error: No space left on device\n");
  const Outcome cut = run_with_output(dir_.path(), GetParam(), dir_.file("cut.output"), limit);
  EXPECT_EQ(cut.exit_status, 2);
  EXPECT_EQ(cut.errors, "quillix-inspect: write error: File too large\n");
  EXPECT_EQ(cut.output.size(), static_cast<std::size_t>(limit));
}

INSTANTIATE_TEST_SUITE_P(EveryUse, WriteErrors,
                         ::testing::Values("ledger.hlp 5", "ledger.hlp 5 1", "ledger.hlp 5 1 --glyphs",
                                           "ledger.hlp 5 --json", "ledger.hlp 5 --recover",
                                           "ledger.hlp 5 --verify ledger.txt", "--check ledger.txt 5",
                                           "--help", "--version"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace quillix
