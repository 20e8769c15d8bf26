#include "platform/terminfo.h"

#include <gtest/gtest.h>

namespace quillix::host {
namespace {

TEST(TerminfoPadding, DelaysAreDroppedAndEverythingElseKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J"},  // vt100's clear
      {"\x1b[%i%p1%d;%p2%dr$<5>", "\x1b[%i%p1%d;%p2%dr"},
      {"a$<2*/>b$<1.5>c", "abc"},
      {"\x1b[K$<3/>", "\x1b[K"},
      {"$<>", "$<>"},  // no delay without a digit
      {"$<5", "$<5"},  // not closed
      {"$x<5>", "$x<5>"},
      {"", ""},
  };
  for (const auto& [with, without] : cases) EXPECT_EQ(without_padding(with), without) << with;
}

}  // namespace
}  // namespace quillix::host
