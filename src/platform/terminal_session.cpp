/*
 * Takes the terminal over for a run and gives it back at the end, on an ending signal or around a
 * stop. start() chooses the screen and keyboard, builds the sink, screen model and key source, and
 * fills the global record saved. The signal handlers and restore() work from that record, because
 * a handler is passed only a signal number and cannot reach the session object. The active flag
 * ties them together: it goes up before the handlers are installed and comes down once the
 * terminal has been given back.
 */
#include "platform/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstring>

#include "platform/fd_output.h"
#include "platform/key_decoder.h"
#include "platform/stream_keys.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_output.h"
#include "platform/terminfo.h"

namespace quillix::host {
namespace {

// The terminal state the run found, kept where a signal handler can reach
// it: the modes of the keyboard and of the screen, and the bytes that give
// the screen back.
struct SavedTerminal {
  // A descriptor of -1 means that side was not taken over, and the functions below skip it.
  int keyboard_fd = -1;
  termios keyboard_modes{};
  termios keyboard_raw{};
  int screen_fd = -1;
  bool screen_modes_saved = false;
  termios screen_modes{};
  termios screen_quiet{};
  // The bytes sit in fixed arrays, prepared in advance, because a signal handler must not allocate
  // memory or build strings.
  char give_back[512]{};
  std::size_t give_back_size = 0;
  char resume[256]{};
  std::size_t resume_size = 0;
  bool active = false;
};

SavedTerminal saved;

// Async-signal-safe: only write and tcsetattr.
void leave_raw_mode() {
  // The screen's bytes go out before the modes change; TCSADRAIN then lets output already written
  // drain first.
  if (saved.screen_fd >= 0) write_fully(saved.screen_fd, saved.give_back, saved.give_back_size);
  if (saved.keyboard_fd >= 0) ::tcsetattr(saved.keyboard_fd, TCSADRAIN, &saved.keyboard_modes);
  if (saved.screen_modes_saved) ::tcsetattr(saved.screen_fd, TCSADRAIN, &saved.screen_modes);
}

// On a resume after a stop the scrolling region and the colours are set again.
void enter_raw_mode(bool resuming) {
  if (saved.keyboard_fd >= 0) ::tcsetattr(saved.keyboard_fd, TCSADRAIN, &saved.keyboard_raw);
  if (saved.screen_modes_saved) ::tcsetattr(saved.screen_fd, TCSADRAIN, &saved.screen_quiet);
  // The first entry skips this write because TerminalOutput::start() has put the region and
  // colours in its own buffer. After a stop, another program may have changed them.
  if (resuming && saved.screen_fd >= 0) write_fully(saved.screen_fd, saved.resume, saved.resume_size);
}

void on_ending_signal(int sig) {
  if (saved.active) leave_raw_mode();
  saved.active = false;
  // The signal is blocked while its handler runs, so the raise below stays pending until the
  // handler returns. The default action then ends the process, and the parent sees death by that
  // signal.
  std::signal(sig, SIG_DFL);
  ::raise(sig);
}

void on_stop_signal(int sig) {
  // The calls below may change errno, and the interrupted code, such as the EINTR tests in
  // TerminalKeys, may be about to read it.
  const int saved_errno = errno;
  if (saved.active) leave_raw_mode();
  std::signal(sig, SIG_DFL);
  // The kernel blocks the signal during its own handler. Unblocking it makes the raise stop the
  // process right here, so that the lines after it run on continuation.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  // Continued: back into raw mode.
  std::signal(sig, on_stop_signal);
  if (saved.active) enter_raw_mode(true);
  errno = saved_errno;
}

void install_handlers() {
  struct sigaction ending {};
  ending.sa_handler = on_ending_signal;
  sigemptyset(&ending.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &ending, nullptr);
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
}

// Text longer than the buffer is cut at capacity; no terminating zero is added, so size must
// travel with the buffer.
void copy_into(char* buffer, std::size_t capacity, std::size_t& size, const std::string& text) {
  size = std::min(text.size(), capacity);
  std::memcpy(buffer, text.data(), size);
}

bool same_terminal(int a, int b) {
  if (a < 0 || b < 0) return false;
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

bool utf8_locale() {
  // nl_langinfo reports the codeset of the current locale, which is "C" until setlocale adopts the
  // environment's. Only LC_CTYPE changes, so number formatting stays as it was.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::start() {
  // Failures of writes are reported as failures, not as signals.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  std::unique_ptr<TerminalSession> session(new TerminalSession());
  session->flags_ = ConsoleFlags{::isatty(STDIN_FILENO) != 0, ::isatty(STDOUT_FILENO) != 0};
  session->out_ = std::make_unique<FdOutput>(STDOUT_FILENO);

  // With output redirected, the controlling terminal still serves as the screen. If it cannot be
  // opened, screen_fd is negative and a NullSink is used.
  int screen_fd =
      session->flags_.output_is_console ? STDOUT_FILENO : ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  int rows = default_rows;
  int columns = default_columns;
  winsize size{};
  // One row is not enough: the scrolling region is rows 1 to rows - 1, so 24 rows give 1 to 23. A
  // terminal that reports 0 by 0 keeps the defaults.
  if (screen_fd >= 0 && ::ioctl(screen_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 1 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  // The locale only matters for what a terminal shows and sends.
  const bool utf8 = screen_fd >= 0 && utf8_locale();
  TerminalCapabilities caps =
      screen_fd >= 0 ? TerminalCapabilities::load(screen_fd) : TerminalCapabilities::ecma48();
  std::vector<std::pair<std::string, Key>> declared_keys = caps.keys;

  if (screen_fd >= 0) {
    auto output = std::make_unique<TerminalOutput>(screen_fd, rows, columns, caps, utf8);
    // This must precede the move into sink_ below, which leaves output empty.
    copy_into(saved.give_back, sizeof saved.give_back, saved.give_back_size, output->give_back_sequence());
    copy_into(
        saved.resume, sizeof saved.resume, saved.resume_size,
        caps.save_position + caps.scroll_region(1, rows - 1) + caps.restore_position + caps.normal_colours);
    output->start();
    session->sink_ = std::move(output);
    saved.screen_fd = screen_fd;
  } else {
    session->sink_ = std::make_unique<NullSink>();
  }
  session->screen_ = std::make_unique<ScreenModel>(rows, columns, *session->sink_);

  if (session->flags_.input_is_console && ::tcgetattr(STDIN_FILENO, &saved.keyboard_modes) == 0) {
    saved.keyboard_fd = STDIN_FILENO;
    saved.keyboard_raw = saved.keyboard_modes;
    // CR and LF arrive unchanged, and Ctrl-S and Ctrl-Q are no longer held back as flow control.
    saved.keyboard_raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
    // Without ISIG, Ctrl-C and Ctrl-Z reach the decoder as bytes instead of raising signals;
    // without ICANON, input does not wait for a finished line.
    saved.keyboard_raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
    saved.keyboard_raw.c_cc[VMIN] = 1;
    saved.keyboard_raw.c_cc[VTIME] = 0;
    // A terminal without an erase character still has 127 as Backspace.
    const cc_t erase_char = saved.keyboard_modes.c_cc[VERASE];
    const auto erase = static_cast<std::uint8_t>(erase_char == _POSIX_VDISABLE ? 127 : erase_char);
    session->keys_ = std::make_unique<TerminalKeys>(STDIN_FILENO, KeyDecoder(declared_keys, erase, utf8));
  } else {
    session->keys_ = std::make_unique<StreamKeys>(STDIN_FILENO);
  }
  // The interrupt key of the screen's terminal is not acted on either.
  if (screen_fd >= 0 && !same_terminal(screen_fd, saved.keyboard_fd) &&
      ::tcgetattr(screen_fd, &saved.screen_modes) == 0) {
    saved.screen_modes_saved = true;
    saved.screen_quiet = saved.screen_modes;
    saved.screen_quiet.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  }
  // The handlers read saved, so the record is complete before they are installed, and they are in
  // place before the modes change.
  saved.active = true;
  install_handlers();
  enter_raw_mode(false);
  return session;
}

void TerminalSession::restore() {
  // The destructor calls this too, so a second call after an explicit restore does nothing.
  if (restored_) return;
  restored_ = true;
  if (saved.active) leave_raw_mode();
  saved.active = false;
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) std::signal(sig, SIG_DFL);
}

TerminalSession::~TerminalSession() { restore(); }

}  // namespace quillix::host
