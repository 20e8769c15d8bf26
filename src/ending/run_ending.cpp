#include "ending/run_ending.h"

#include <chrono>
#include <cstdlib>

#include "failure/failure_report.h"
#include "failure/failure_table.h"
#include "failure/run_failure.h"
#include "host/pause.h"

namespace quillix {
namespace {

// The key prompt waits this long before it throws away keys typed ahead, so
// that a key still held down from the failing moment does not end the wait.
constexpr std::chrono::milliseconds key_prompt_pause{250};

}  // namespace

int exit_status_for(const Ending& ending) {
  switch (ending.kind) {
    case Ending::Kind::normal: return 0;
    case Ending::Kind::break_key: return break_exit_status;
    case Ending::Kind::failure: return ending.failure;
  }
  return 0;
}

// A report that cannot be written is lost.
void RunEnding::report(std::uint8_t n, FailureLocation location) {
  console_.write_direct(format_failure_report(n, location));
}

void RunEnding::show_key_prompt() {
  console_.write_direct("\r\n");
  console_.write_direct(lookup_text(phrase::hit_any_key));
  host::pause_for(key_prompt_pause);
  console_.discard_typed_ahead();
  console_.wait_for_key();
  console_.write_direct("\r\n");
}

void RunEnding::orderly_stop() {
  const FailureLocation at = location();
  for (;;) {
    try {
      files_.close_all();
      break;
    } catch (const RunFailure& failure) {
      // The file whose final write or close failed has been given up, so the
      // restarted stop does not meet it again.
      ending_ = Ending{Ending::Kind::failure, failure.number};
      report(failure.number, at);
    }
  }
  if (ending_.kind != Ending::Kind::normal && console_.both_console()) show_key_prompt();
  console_.give_back();
  std::exit(exit_status_for(ending_));
}

void RunEnding::end_run() {
  ending_ = Ending{};
  orderly_stop();
}

void RunEnding::break_run() {
  console_.discard_typed_ahead();
  ending_ = Ending{Ending::Kind::break_key, 0};
  console_.write_direct(lookup_text(phrase::break_text));
  orderly_stop();
}

void RunEnding::fail_run(std::uint8_t n) {
  ending_ = Ending{Ending::Kind::failure, n};
  report(n, location());
  orderly_stop();
}

}  // namespace quillix
