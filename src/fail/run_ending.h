#pragma once
#include <cstdint>

namespace quillix {

inline constexpr std::uint16_t break_code = 0x800D;
inline constexpr int break_exit_status = 130;

// The normal end: closes every open file, prints nothing, exits with 0.
[[noreturn]] void end_run();

// The break ending: typed-ahead keys discarded, "*Break*" at the cursor,
// then the orderly stop.
[[noreturn]] void break_run();

// Reports run failure n at the current failure location and stops the run.
[[noreturn]] void fail_run(int n);

// How a run with the given ending code exits: 0 after a normal end, the
// failure number after a failure report, 130 after the break ending.
int exit_status_for(std::uint16_t ending_code);

}  // namespace quillix
