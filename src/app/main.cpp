#include <exception>
#include <new>

#include "app/main_run.h"
#include "console/console.h"
#include "fail/run_ending.h"
#include "fail/run_failure.h"
#include "files/console_devices.h"
#include "platform/terminal_session.h"

int main() {
  using namespace quillix;
  std::unique_ptr<host::TerminalSession> session = host::TerminalSession::start();
  Console console(session->flags(), session->screen(), session->keys(), session->out(), session.get());
  register_stop_console(&console);
  register_console_devices(&console);
  try {
    main_run(console);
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
