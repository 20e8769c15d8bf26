#pragma once
#include <cstdint>

#include "console/stop_console.h"
#include "failure/failure_location.h"
#include "files/open_files.h"

namespace quillix {

inline constexpr int break_exit_status = 130;

// How a run ended: normally, with the break, or with a failure's number.
struct Ending {
  enum class Kind { normal, break_key, failure } kind = Kind::normal;
  std::uint8_t failure = 0;  // the number of the last failure reported
};

// How a run that ended so exits: 0 after a normal end, the failure number
// after a failure report, 130 after the break ending.
int exit_status_for(const Ending& ending);

// The three endings of a run, each through the orderly stop: every open file
// closed (its buffered bytes written), the key prompt after a failure or a
// break on an interactive console, the console given back, and the exit.
// It also keeps the main run's current call site, for the failure location.
class RunEnding {
 public:
  RunEnding(StopConsole& console, OpenFiles& files) : console_(console), files_(files) {}

  // The main run names the call it is about to make; a failure report uses
  // the location of the most recent one.
  void enter_call_site(std::uint16_t position) { position_ = position; }
  FailureLocation location() const { return {main_run_code_area, position_}; }

  // The normal end: closes every open file, prints nothing, exits with 0.
  [[noreturn]] void end_run();
  // The break ending: typed-ahead keys discarded, "*Break*" at the cursor,
  // then the orderly stop.
  [[noreturn]] void break_run();
  // Reports run failure n at the current failure location and stops the run.
  [[noreturn]] void fail_run(std::uint8_t n);

 private:
  [[noreturn]] void orderly_stop();
  void report(std::uint8_t n, FailureLocation location);
  void show_key_prompt();

  StopConsole& console_;
  OpenFiles& files_;
  std::uint16_t position_ = 0;
  Ending ending_;
};

}  // namespace quillix
