#include <unistd.h>

#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "app/main_run.h"
#include "console/console.h"
#include "fail/failure_table.h"
#include "fail/run_ending.h"
#include "fail/run_failure.h"
#include "files/console_devices.h"
#include "platform/fd_output.h"
#include "platform/memory_reserve.h"
#include "platform/standard_streams.h"
#include "platform/terminal_session.h"

// The program reads no command line, so it cannot be asked its version; the
// version stands in the program itself, for `strings` and package checks.
[[gnu::used]] static const char program_version[] = "quillix " QUILLIX_VERSION;

int main() {
  using namespace quillix;
  host::open_closed_standard_streams();
  if (!host::reserve_memory_for_ending()) {
    // A start-up check: the text alone, with no module and no location,
    // written without allocating anything.
    const std::string_view text = failure_text(failure::out_of_memory);
    host::write_fully(STDOUT_FILENO, "\r\n", 2);
    host::write_fully(STDOUT_FILENO, text.data(), text.size());
    host::write_fully(STDOUT_FILENO, "\r\n", 2);
    return failure::out_of_memory;
  }
  std::unique_ptr<host::TerminalSession> session;
  std::optional<ScreenModel> screen;
  std::optional<Console> console;
  try {
    // The terminal is changed only once all of the session is in place, so
    // a start that runs out of memory leaves it as it was.
    session = host::TerminalSession::start();
    screen.emplace(session->screen_size().rows, session->screen_size().columns, session->screen_sink());
    console.emplace(session->flags(), *screen, session->keys(), session->out(), session.get());
    register_stop_console(&*console);
    register_console_devices(&*console);
    main_run(*console);
  } catch (const RunFailure& failure) {
    fail_run(failure.number);
  } catch (const std::bad_alloc&) {
    fail_run(failure::out_of_memory);
  } catch (const std::exception&) {
    // Whatever else goes wrong still ends through the orderly stop, so the
    // files are closed and the terminal is given back.
    fail_run(255);
  }
}
