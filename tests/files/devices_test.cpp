// The built-in devices: their names.
#include "files/devices.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quillix {
namespace {

TEST(DeviceNames, AreRecognisedInAnyLetterCaseWithTheirOptions) {
  const std::vector<std::pair<std::string, Device>> devices = {
      {"KYBD:", Device::keyboard}, {"scrn:", Device::screen}, {"Cons:", Device::console},
      {"com1:", Device::com1},     {"COM2:", Device::com2},   {"lpt1:", Device::lpt1},
      {"LpT2:", Device::lpt2},     {"LPT3:", Device::lpt3},   {"pipe:", Device::pipe}};
  for (const auto& [name, device] : devices) {
    const auto found = device_named(name);
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->device, device) << name;
  }
  EXPECT_EQ(device_named("com1:9600,N,8,1")->options, "9600,N,8,1");
  for (const char* plain : {"LPT1", "KYBD", "com3:", "lpt1x:", "x:lpt1", "cons"}) {
    EXPECT_FALSE(device_named(plain)) << plain;
  }
}

}  // namespace
}  // namespace quillix
