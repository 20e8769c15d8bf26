// The built-in devices and the host's own character devices as help source
// and help file, through the built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::read_file;
using testing::run_quillix;
using testing::RunOptions;
using testing::TempDir;
using testing::write_file;

// Runs the built program with device names or host device paths typed as help source or help file,
// then checks the exit status and either the tail of the output or the bytes that arrived. Each
// test gets its own directory holding this text as help.txt, and the fixture checks afterwards
// that it is unchanged. A pseudo-terminal plays the host device: the test holds the master side
// while the program opens the slave by name. Tests that depend on the machine's ports skip or
// adjust what they expect.
const std::string source_text = "/\r\nabc\r\n";

// The master side of a new pseudo-terminal, whose slave stands for a host
// character device; -1 when none can be had.
int open_pseudo_terminal() {
  // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  return master;
}

class Devices : public ::testing::Test {
 protected:
  void SetUp() override { write_file(dir_.file("help.txt"), source_text); }
  void TearDown() override { EXPECT_EQ(read_file(dir_.file("help.txt")), source_text); }

  // The three values answer the program's prompts in order, each ended by CR LF, so a name is
  // passed exactly as a user would type it.
  testing::RunResult run(const std::string& source, const std::string& target, int count) {
    return run_quillix(
        RunOptions{source + "\r\n" + target + "\r\n" + std::to_string(count) + "\r\n", dir_.path()});
  }
  static bool ends_with(const std::string& text, const std::string& tail) {
    // The size is compared first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  }
  static std::string report(const std::string& text) {
    return "\r\n" + text + " in module QUILLIX  at address 1E4C:007B\r\n";
  }

  TempDir dir_;
};

// One run and its expected end; an empty text means that only the exit status is checked, as for
// the runs that succeed.
struct DeviceCase {
  std::string source;
  std::string target;
  int count;
  int status;
  std::string text;
  friend void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.source << " -> " << c.target; }
};

class DeviceOutcomes : public Devices, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceOutcomes, EndAsTheDeviceTablesSay) {
  const DeviceCase& c = GetParam();
  // Filled beforehand, so that a run refused for its source shows up if it has already truncated
  // or rewritten the help file.
  write_file(dir_.file("out.hlp"), "untouched");
  const auto result = run(c.source, c.target, c.count);
  EXPECT_EQ(result.exit_status, c.status);
  if (!c.text.empty()) {
    EXPECT_TRUE(ends_with(result.output, report(c.text))) << result.output;
  }
  if (c.target == "out.hlp") {
    EXPECT_EQ(read_file(dir_.file("out.hlp")), "untouched");
  }
}

// Names appear in mixed case because case must not matter. SCRN: as help file succeeds for 0
// messages but fails for 2, while /dev/null takes 3 without complaint.
INSTANTIATE_TEST_SUITE_P(Table, DeviceOutcomes,
                         ::testing::Values(DeviceCase{"PIPE:", "out.hlp", 1, 68, "Device unavailable"},
                                           DeviceCase{"help.txt", "pipe:", 1, 68, "Device unavailable"},
                                           DeviceCase{"SCRN:", "out.hlp", 1, 54, "Bad file mode"},
                                           DeviceCase{"cons:", "out.hlp", 1, 54, "Bad file mode"},
                                           DeviceCase{"Lpt1:", "out.hlp", 1, 54, "Bad file mode"},
                                           DeviceCase{"help.txt", "KYBD:", 1, 54, "Bad file mode"},
                                           DeviceCase{"help.txt", "SCRN:", 0, 0, ""},
                                           DeviceCase{"help.txt", "scrn:", 2, 54, "Bad file mode"},
                                           DeviceCase{"help.txt", "/dev/null", 3, 0, ""},
                                           DeviceCase{"help.txt", "/dev/full", 1, 61, "Disk full"},
                                           DeviceCase{"help.txt", "COM3:", 1, 64, "Bad file name"}));

TEST_F(Devices, TheKeyboardAsSourceFailsAtItsFirstEndOfFileTest) {
  const auto result = run("KYBD:", "out.hlp", 1);
  EXPECT_EQ(result.exit_status, 5);
  EXPECT_TRUE(ends_with(result.output, report("Illegal function call")));
}

TEST_F(Devices, TheConsoleTakesTheBodyButRefusesTheTableEvenForNoMessages) {
  for (int count : {0, 2}) {
    const auto result = run("help.txt", "CONS:", count);
    EXPECT_EQ(result.exit_status, 54);
    // Each entry takes 4 bytes, held by blanks ahead of the body: none for 0 messages, 8 for 2.
    // The body must therefore appear in full before the error report.
    const std::string body = std::string(static_cast<std::size_t>(4 * count), ' ') + source_text;
    EXPECT_TRUE(ends_with(result.output, "Enter number of help messages:" + std::to_string(count) + "\r\n" +
                                             body + report("Bad file mode")))
        << result.output;
  }
}

TEST_F(Devices, AHostCharacterDeviceAsSourceKeepsByte26AndEndsWhenNothingComes) {
  const int master = open_pseudo_terminal();
  ASSERT_GE(master, 0);
  const std::string slave = ::ptsname(master);
  // The bytes wait in the terminal, already in raw mode, for the run.
  const int slave_fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave_fd, &raw), 0);
  ::cfmakeraw(&raw);
  // Raw mode has to be set before the bytes are written: a terminal in its usual modes would turn
  // the carriage returns into line feeds and take byte 26 as the suspend character.
  ASSERT_EQ(::tcsetattr(slave_fd, TCSANOW, &raw), 0);
  const std::string typed =
      "/\r\na\x1a"
      "b\r\n";
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const auto result = run(slave, "out.hlp", 1);
  ::close(slave_fd);
  ::close(master);
  EXPECT_EQ(result.exit_status, 0);
  // Offset 7 is the 4 table bytes plus the 3 of the marker line; length 3 counts a, byte 26 and b.
  // The explicit size 4 keeps the NULs in the string.
  EXPECT_EQ(read_file(dir_.file("out.hlp")), std::string("\x07\0\x03\0", 4) +
                                                 "/\r\na\x1a"
                                                 "b\r\n");
}

TEST_F(Devices, ASerialPortServesOneOpenAtATime) {
  // COM1 is the host's first serial port: what it gives depends on this
  // machine, so the expectation is read off the port itself.
  const int fd = ::open("/dev/ttyS0", O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) {
    GTEST_SKIP() << "/dev/ttyS0 is not open to this user, so COM1 can only be refused";
  }
  termios modes{};
  // Opening the node is not enough: a port counts as usable only if it also answers a request for
  // its terminal modes.
  const bool usable = fd >= 0 && ::tcgetattr(fd, &modes) == 0;
  // Closed before the run, so that the test's own descriptor does not hold the port while the
  // program opens it.
  if (fd >= 0) ::close(fd);
  // Options hold commas, so the name is typed in quotes.
  const auto result = run("COM1:", "\"com1:9600,N,8,1\"", 1);
  // Source and help file name the same port despite the different case and the options, so on a
  // usable port the second open ends with 55; otherwise the run ends with 68.
  EXPECT_EQ(result.exit_status, usable ? 55 : 68);
}

TEST_F(Devices, AMissingPrinterIsUnavailable) {
  struct stat st {};
  if (::stat("/dev/lp0", &st) == 0) GTEST_SKIP() << "this machine has a printer node";
  const auto result = run("help.txt", "lpt1:", 1);
  EXPECT_EQ(result.exit_status, 68);
  EXPECT_TRUE(ends_with(result.output, report("Device unavailable")));
}

TEST_F(Devices, AHostCharacterDeviceGetsEveryByteButByte26InOrder) {
  // A pseudo-terminal stands for the device: its slave is the help file.
  const int master = open_pseudo_terminal();
  ASSERT_GE(master, 0);
  const std::string slave = ::ptsname(master);
  // Entry 1's offset is 26: its low byte is not passed; the records follow
  // one another without positioning.
  write_file(dir_.file("z.txt"), "x\r\n/\r\nabc\r\n");
  // The slave's modes are left alone here, unlike in the source test, so the exact comparison
  // below also shows that no line feed was expanded on its way out.
  const auto result = run("z.txt", slave, 5);
  EXPECT_EQ(result.exit_status, 0);
  std::string received;
  pollfd pfd{master, POLLIN, 0};
  // The run is over by now, so this only drains what the terminal still holds: it stops after 200
  // ms of silence, or when the read fails because the slave side is closed.
  while (::poll(&pfd, 1, 200) > 0) {
    char buffer[256];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(master);
  // Five entries give 20 blanks, and the x line and marker add 6, so entry 1 is 1A 00 03 00 and
  // arrives as 00 03 00. The 16 zeros are entries 2 to 5.
  EXPECT_EQ(received,
            std::string(20, ' ') + "x\r\n/\r\nabc\r\n" + std::string("\0\x03\0", 3) + std::string(16, '\0'));
}

}  // namespace
}  // namespace quillix
