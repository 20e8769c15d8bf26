/*
 * Pins the failure report as an exact string, line breaks included, and the exit status derived
 * from an ending.
 */
#include "failure/failure_report.h"

#include <gtest/gtest.h>

#include "ending/run_ending.h"

namespace quillix {
namespace {

TEST(FailureReport, IsOneLineOfTenPieces) {
  EXPECT_EQ(format_failure_report(53, FailureLocation{0x1E4C, 0x007B}),
            "\r\nFile not found in module QUILLIX  at address 1E4C:007B\r\n");
  // 0x00AB must print as 00AB: leading zeros are kept.
  EXPECT_EQ(format_failure_report(61, FailureLocation{0x00AB, 0xF00D}),
            "\r\nDisk full in module QUILLIX  at address 00AB:F00D\r\n");
}

TEST(ExitStatus, FollowsTheEnding) {
  EXPECT_EQ(exit_status_for(Ending{}), 0);
  EXPECT_EQ(exit_status_for(Ending{Ending::Kind::failure, 53}), 53);
  // The status is 128 plus SIGINT's 2, not the ending's own number, 0.
  EXPECT_EQ(exit_status_for(Ending{Ending::Kind::break_key, 0}), 130);
}

}  // namespace
}  // namespace quillix
