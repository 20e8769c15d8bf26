#include "fail/run_ending.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "fail/failure_location.h"
#include "fail/failure_report.h"
#include "fail/failure_table.h"
#include "fail/run_failure.h"
#include "fail/stop_console.h"
#include "files/open_files.h"
#include "platform/fd_output.h"

namespace quillix {
namespace {

// The ending code of the run: 0, a failure number, or the break code.
std::uint16_t ending_code = 0;
StopConsole* stop_console = nullptr;

// The key prompt waits this long before it throws away keys typed ahead, so
// that a key still held down from the failing moment does not end the wait.
constexpr long key_prompt_pause_ns = 250'000'000;

void write_direct(std::string_view bytes) {
  if (stop_console != nullptr) {
    stop_console->write_direct(bytes);
    return;
  }
  // A report that cannot be written is lost.
  host::write_fully(STDOUT_FILENO, bytes.data(), bytes.size());
}

void report(int n, FailureLocation location) { write_direct(format_failure_report(n, location)); }

void show_key_prompt() {
  write_direct("\r\n");
  write_direct(lookup_text(phrase::hit_any_key));
  timespec pause{0, key_prompt_pause_ns};
  nanosleep(&pause, nullptr);
  stop_console->discard_typed_ahead();
  stop_console->wait_for_key();
  write_direct("\r\n");
}

[[noreturn]] void orderly_stop() {
  const FailureLocation location = current_failure_location();
  for (;;) {
    try {
      close_all_files();
      break;
    } catch (const RunFailure& failure) {
      // The file whose final write or close failed has been given up, so the
      // restarted stop does not meet it again.
      ending_code = failure.number;
      report(failure.number, location);
    }
  }
  if (ending_code != 0 && stop_console != nullptr && stop_console->both_console()) {
    show_key_prompt();
  }
  if (stop_console != nullptr) stop_console->give_back();
  std::exit(exit_status_for(ending_code));
}

}  // namespace

void register_stop_console(StopConsole* console) { stop_console = console; }

int exit_status_for(std::uint16_t code) {
  if (code == break_code) return break_exit_status;
  return code & 0xFF;
}

void end_run() {
  ending_code = 0;
  orderly_stop();
}

void break_run() {
  if (stop_console != nullptr) stop_console->discard_typed_ahead();
  ending_code = break_code;
  write_direct(lookup_text(phrase::break_text));
  orderly_stop();
}

void fail_run(int n) {
  ending_code = static_cast<std::uint16_t>(n);
  report(n, current_failure_location());
  orderly_stop();
}

}  // namespace quillix
