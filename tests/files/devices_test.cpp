// The built-in devices: their names and the options of a serial port.
#include "files/devices.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/raw_mode.h"
#include "support/failure_of.h"

namespace quillix {
namespace {

using testing::failure_of;

// The table mixes upper, lower and mixed case so that recognition cannot depend on one spelling.
// The second list holds near misses: a device's name with no colon ("LPT1"), a port number that is
// no device here ("com3:"), a letter between name and colon ("lpt1x:") and a device named after
// the colon ("x:lpt1").
TEST(DeviceNames, AreRecognisedInAnyLetterCaseWithTheirOptions) {
  const std::vector<std::pair<std::string, Device>> devices = {
      {"KYBD:", Device::keyboard}, {"scrn:", Device::screen}, {"Cons:", Device::console},
      {"com1:", Device::com1},     {"COM2:", Device::com2},   {"lpt1:", Device::lpt1},
      {"LpT2:", Device::lpt2},     {"LPT3:", Device::lpt3},   {"pipe:", Device::pipe}};
  for (const auto& [name, device] : devices) {
    const auto found = device_named(name);
    // The assertion ends the test when nothing was found, so the dereference below never reads an
    // empty result.
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->device, device) << name;
  }
  EXPECT_EQ(device_named("com1:9600,N,8,1")->options, "9600,N,8,1");
  for (const char* plain : {"LPT1", "KYBD", "com3:", "lpt1x:", "x:lpt1", "cons"}) {
    EXPECT_FALSE(device_named(plain)) << plain;
  }
}

// What follows the first colon after the device's name is its option text,
// colons and blanks included; a name is a device's only when the colon comes
// right after the whole of the device's name.
TEST(DeviceNames, TheColonComesRightAfterTheWholeName) {
  // Only the first colon divides the text: "KYBD:x:y" gives the options "x:y", and the blank in
  // "cons: " is kept as " ". With nothing after the colon the name is still a device's, with empty
  // options.
  const std::vector<std::pair<std::string, std::string>> options = {
      {"lpt1:", ""}, {"KYBD:x:y", "x:y"}, {"cons: ", " "}, {"COM1:9600,N,8,1,RS", "9600,N,8,1,RS"}};
  for (const auto& [name, option_text] : options) {
    const auto found = device_named(name);
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->options, option_text) << name;
  }
  // "lpt11:" begins with a whole device name, but its colon comes one character late. A blank on
  // either side of the name spoils the match too, and a drive in front, as in "c:kybd:", does not
  // lead to the device.
  for (const char* plain :
       {"", ":", "lpt:", "LPT:1", "lpt11:", "com:", "PIPE :", " PIPE:", "kybd", "c:kybd:"}) {
    // The quotes make the empty name and the outer blanks visible in a failure message.
    EXPECT_FALSE(device_named(plain)) << '"' << plain << '"';
  }
}

struct SerialCase {
  std::string options;
  long baud;
  char parity;
  int data_bits;
  int stop_bits;
  // GoogleTest finds this by argument-dependent lookup and names a failing case by its option text
  // instead of dumping the bytes of the struct.
  friend void PrintTo(const SerialCase& c, std::ostream* os) { *os << '"' << c.options << '"'; }
};

class SerialOptions : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialOptions, SetTheLineWithDefaultsWhereLeftOut) {
  const SerialCase& c = GetParam();
  const host::SerialLine line = parse_serial_options(c.options);
  EXPECT_EQ(line.baud, c.baud);
  EXPECT_EQ(line.parity, c.parity);
  EXPECT_EQ(line.data_bits, c.data_bits);
  EXPECT_EQ(line.stop_bits, c.stop_bits);
}

// The empty text shows the defaults: 300 baud, parity E, 7 data bits, 1 stop bit. Each field falls
// back on its own, so ",,8" changes only the data bits. Letters come back in upper case and blanks
// around a field are dropped. The words after the fourth field are accepted without changing these
// four values, and an empty field among them is passed over.
INSTANTIATE_TEST_SUITE_P(
    Accepted, SerialOptions,
    ::testing::Values(SerialCase{"", 300, 'E', 7, 1}, SerialCase{"9600", 9600, 'E', 7, 1},
                      SerialCase{"9600,N,8,1", 9600, 'N', 8, 1}, SerialCase{"1200,o,7,2", 1200, 'O', 7, 2},
                      SerialCase{" 2400 , m , 5 , 1 ", 2400, 'M', 5, 1}, SerialCase{",,8", 300, 'E', 8, 1},
                      SerialCase{",S", 300, 'S', 7, 1}, SerialCase{"75", 75, 'E', 7, 1},
                      SerialCase{"115200", 115200, 'E', 7, 1},
                      SerialCase{"4800,N,8,1,RS,CS,DS500,CD0,LF,PE,ASC,BIN", 4800, 'N', 8, 1},
                      SerialCase{"19200,E,6,1,,cs1000", 19200, 'E', 6, 1}));

// Speeds a port does not take, and every other field it cannot take, are
// "Bad file name".
TEST(SerialOptions, RefuseWhatAPortCannotTake) {
  // Several values sit just outside what is taken: 9 and 4 data bits, 3 and 0 stop bits, and 301
  // beside the speed 300. A word must match whole, so "ASCII" fails although "ASC" is accepted,
  // and the number after CS or DS may hold no letter.
  for (const char* options : {"9601",
                              "0",
                              "301",
                              "12",
                              "230400",
                              "1000000",
                              "1234567",
                              "9600x",
                              "-300",
                              "+300",
                              "96 00,X",
                              "9600,X",
                              "9600,NN",
                              "9600,N,9",
                              "9600,N,4",
                              "9600,N,8,3",
                              "9600,N,8,0",
                              "9600,N,8,1,XY",
                              "9600,N,8,1,CSX",
                              "9600,N,8,1,DS5A",
                              "9600,N,8,1,ASCII"}) {
    EXPECT_EQ(failure_of([&] { parse_serial_options(options); }), 64) << '"' << options << '"';
  }
}

}  // namespace
}  // namespace quillix
