#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>

#include "app/command_line.h"
#include "app/console_as_device_output.h"
#include "app/main_run.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "ending/run_ending.h"
#include "failure/failure_table.h"
#include "failure/run_failure.h"
#include "files/open_files.h"
#include "host/directories.h"
#include "host/memory_reserve.h"
#include "host/standard_streams.h"
#include "terminal/terminal_session.h"

namespace {

using namespace quillix;

constexpr char version_line[] = "quillix " QUILLIX_VERSION "\n";

// Answers --help or --version on standard output, with the terminal left
// alone: 0, or 1 with a message on standard error when the text could not
// be written whole or the close of standard output failed.
int answer_request(Request request) {
  const std::string_view text = request == Request::help ? usage_text() : std::string_view(version_line);
  const int error = host::write_and_close_standard_output(text);
  if (error == 0) return 0;
  host::write_standard_error(std::string("quillix: write error: ") + std::strerror(error) + "\n");
  return 1;
}

// Writes the report of a start-up check: the text alone, with no module and
// no location, without allocating anything.
int start_up_failure(Failure failure) {
  const std::string_view text = failure_text(failure);
  host::write_standard_output("\r\n");
  host::write_standard_output(text);
  host::write_standard_output("\r\n");
  return static_cast<int>(failure);
}

// Ends a run that ran out of memory before its console was there.
[[noreturn]] void out_of_memory_at_start(std::unique_ptr<terminal::TerminalSession>& session) {
  if (session) session->restore();
  std::exit(start_up_failure(Failure::out_of_memory));
}

}  // namespace

int main(int argc, char** argv) {
  host::open_closed_standard_streams();
  if (const Request request = requested(argc, argv); request != Request::run) return answer_request(request);
  if (!host::reserve_memory_for_ending()) return start_up_failure(Failure::out_of_memory);

  // The terminal is changed only once all of the session is in place, so a
  // start that runs out of memory leaves it as it was.
  std::unique_ptr<terminal::TerminalSession> session;
  std::optional<ScreenModel> screen;
  std::optional<Console> console;
  std::optional<ConsoleAsDeviceOutput> devices;
  host::HostDirectories directories;
  std::optional<OpenFiles> files;
  std::optional<RunEnding> ending;
  try {
    session = terminal::TerminalSession::start();
    screen.emplace(session->screen_size().rows, session->screen_size().columns, session->screen_sink());
    console.emplace(session->flags(), *screen, session->keys(), session->out(), session.get());
    devices.emplace(*console);
    files.emplace(directories, &*devices, &*console);
    ending.emplace(*console, *files);
  } catch (const std::bad_alloc&) {
    out_of_memory_at_start(session);
  }

  // Every way the run can end goes through the orderly stop, so the files
  // are closed and the terminal is given back.
  try {
    main_run(*console, *files, *ending);
  } catch (const RunFailure& failure) {
    ending->fail_run(failure.number);
  } catch (const RunBreak&) {
    ending->break_run();
  } catch (const std::bad_alloc&) {
    ending->fail_run(static_cast<std::uint8_t>(Failure::out_of_memory));
  } catch (const std::exception&) {
    ending->fail_run(static_cast<std::uint8_t>(Failure::unprintable_error));
  }
}
