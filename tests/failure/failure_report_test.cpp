#include "failure/failure_report.h"

#include <gtest/gtest.h>

#include "ending/run_ending.h"
#include "failure/failure_table.h"

namespace quillix {
namespace {

TEST(FailureReport, IsOneLineOfTenPieces) {
  EXPECT_EQ(format_failure_report(53, FailureLocation{0x1E4C, 0x007B}),
            "\r\nFile not found in module QUILLIX  at address 1E4C:007B\r\n");
  EXPECT_EQ(format_failure_report(61, FailureLocation{0x00AB, 0xF00D}),
            "\r\nDisk full in module QUILLIX  at address 00AB:F00D\r\n");
}

TEST(FailureTable, TextsStandExactlyAsListed) {
  const std::vector<std::pair<int, std::string>> texts = {{5, "Illegal function call"},
                                                          {6, "Overflow"},
                                                          {7, "Out of memory"},
                                                          {13, "Type mismatch"},
                                                          {14, "Out of string space"},
                                                          {24, "Device timeout"},
                                                          {25, "Device fault"},
                                                          {27, "Out of paper"},
                                                          {52, "Bad file name or number"},
                                                          {53, "File not found"},
                                                          {54, "Bad file mode"},
                                                          {55, "File already open"},
                                                          {57, "Device I/O error"},
                                                          {59, "Bad record length"},
                                                          {61, "Disk full"},
                                                          {62, "Input past end of file"},
                                                          {63, "Bad record number"},
                                                          {64, "Bad file name"},
                                                          {67, "Too many files"},
                                                          {68, "Device unavailable"},
                                                          {70, "Permission denied"},
                                                          {71, "Disk not ready"},
                                                          {72, "Disk-media error"},
                                                          {75, "Path/File access error"},
                                                          {76, "Path not found"},
                                                          {255, "Unprintable error"},
                                                          // Numbers without a text of their own.
                                                          {1, "Unprintable error"},
                                                          {60, "Unprintable error"},
                                                          {254, "Unprintable error"}};
  for (const auto& [number, text] : texts) EXPECT_EQ(failure_text(number), text) << number;
}

TEST(FailureTable, FixedPhrases) {
  EXPECT_EQ(lookup_text(phrase::redo_from_start), "Redo from start");
  EXPECT_EQ(lookup_text(phrase::hit_any_key), "Hit any key to return to system");
  EXPECT_EQ(lookup_text(phrase::break_text), "*Break*");
  EXPECT_EQ(lookup_text(0x8001), "Unprintable error");
}

TEST(ExitStatus, FollowsTheEnding) {
  EXPECT_EQ(exit_status_for(Ending{}), 0);
  EXPECT_EQ(exit_status_for(Ending{Ending::Kind::failure, 53}), 53);
  EXPECT_EQ(exit_status_for(Ending{Ending::Kind::break_key, 0}), 130);
}

}  // namespace
}  // namespace quillix
