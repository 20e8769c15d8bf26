#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "host/fd_output.h"
#include "host/raw_mode.h"
#include "terminal/key_decoder.h"
#include "terminal/line_terminal_output.h"
#include "terminal/stream_keys.h"
#include "terminal/terminal_keys.h"
#include "terminal/terminal_output.h"
#include "terminal/terminfo.h"

namespace quillix::terminal {
namespace {

// The terminal state the run found, kept where a signal handler can reach
// it: the modes of the keyboard and of the screen, and the bytes that give
// the screen back and take it again after a stop.
struct SavedTerminal {
  int keyboard_fd = -1;
  termios keyboard_modes{};
  termios keyboard_raw{};
  int screen_fd = -1;
  bool screen_modes_saved = false;
  termios screen_modes{};
  termios screen_quiet{};
  // The session's own strings, whatever their length; only read here.
  const char* give_back = nullptr;
  std::size_t give_back_size = 0;
  const char* resume = nullptr;
  std::size_t resume_size = 0;
  bool active = false;
};

SavedTerminal saved;
// Set by the handlers, taken by the next wait for a key.
volatile std::sig_atomic_t window_changed = 0;
volatile std::sig_atomic_t continued = 0;
// The write end of the pipe that wakes the wait for a key: the wait watches
// its read end beside the keyboard, so a change that comes after the last
// look at the flags and before the wait begins still ends the wait.
int wake_fd = -1;

// Signals whose default action ends the process: the terminal is given back
// before the process dies of them. The crash signals among them are met
// with the bytes prepared in advance, as every other.
constexpr int ending_signals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGXCPU, SIGPWR, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};

// The signals a fault of the program itself raises.
bool is_fault_signal(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

// The signals that were ignored when the program started (nohup, trap '',
// the background job of a shell without job control). They stay ignored,
// and are left ignored at the end.
bool ignored_at_start[NSIG]{};

// Async-signal-safe: wakes the wait for a key. A write the full pipe
// refuses loses nothing, since a wake-up is already waiting in it.
void wake_the_wait() {
  if (wake_fd < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd, &byte, 1);
}

// Async-signal-safe: only write and tcsetattr.
void leave_raw_mode() {
  if (saved.screen_fd >= 0) host::write_fully(saved.screen_fd, saved.give_back, saved.give_back_size);
  if (saved.keyboard_fd >= 0) ::tcsetattr(saved.keyboard_fd, TCSADRAIN, &saved.keyboard_modes);
  if (saved.screen_modes_saved) ::tcsetattr(saved.screen_fd, TCSADRAIN, &saved.screen_modes);
}

// On a resume after a stop the scrolling region, the colours and the keypad
// mode are set again; the screen itself is drawn at the next wait for a key.
void enter_raw_mode(bool resuming) {
  if (saved.keyboard_fd >= 0) ::tcsetattr(saved.keyboard_fd, TCSADRAIN, &saved.keyboard_raw);
  if (saved.screen_modes_saved) ::tcsetattr(saved.screen_fd, TCSADRAIN, &saved.screen_quiet);
  if (resuming && saved.screen_fd >= 0) host::write_fully(saved.screen_fd, saved.resume, saved.resume_size);
}

void on_ending_signal(int sig) {
  if (saved.active) leave_raw_mode();
  saved.active = false;
  std::signal(sig, SIG_DFL);
  ::raise(sig);  // delivered, with its default action, once this handler returns
}

// A fault signal the program was started with ignored: one sent by another
// process is ignored, as it was asked; one the kernel raised for a fault
// cannot be, so it ends the run like any other.
void on_fault_signal_ignored_at_start(int sig, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code <= 0) return;  // SI_USER, SI_QUEUE, SI_TKILL: sent
  on_ending_signal(sig);
}

void install(int sig, void (*handler)(int), std::initializer_list<int> blocked = {}) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int other : blocked) sigaddset(&action.sa_mask, other);
  sigaction(sig, &action, nullptr);
}

// The terminal taken again after a stop, or after a continue: the modes,
// the scrolling region, the colours and the keypad mode set again, and the
// wait for a key told to draw the screen again whole.
void take_terminal_again() {
  enter_raw_mode(true);
  continued = 1;
  wake_the_wait();
}

void on_stop_signal(int sig) {
  const int saved_errno = errno;
  const bool had_terminal = saved.active;
  if (had_terminal) leave_raw_mode();
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  // Here once continued, or at once when the kernel threw the stop away, as
  // it does in a process group no shell can continue (the program leading
  // its own session: tmux new-session, ssh -t, script). SIGCONT is blocked
  // while this handler runs, so a continue is pending when the stop
  // happened, and its handler takes the terminal again as this one returns;
  // otherwise the terminal is taken again here.
  install(sig, on_stop_signal, {SIGCONT});
  sigset_t pending;
  sigemptyset(&pending);
  const bool continue_waits = sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
  if (had_terminal && saved.active && !continue_waits) take_terminal_again();
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  if (saved.active) take_terminal_again();
  errno = saved_errno;
}

void on_window_change(int) {
  const int saved_errno = errno;
  window_changed = 1;
  wake_the_wait();
  errno = saved_errno;
}

bool ignored_now(int sig) {
  struct sigaction found {};
  return sigaction(sig, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
         found.sa_handler == SIG_IGN;
}

// A handler for each signal whose default action ends or stops the process,
// unless the program was started with it ignored. SIGCONT and SIGWINCH,
// whose default is to do nothing, are followed whatever they were.
void install_handlers() {
  for (int sig : ending_signals) {
    ignored_at_start[sig] = ignored_now(sig);
    if (!ignored_at_start[sig]) {
      install(sig, on_ending_signal);
    } else if (is_fault_signal(sig)) {
      struct sigaction action {};
      action.sa_sigaction = on_fault_signal_ignored_at_start;
      action.sa_flags = SA_SIGINFO;
      sigemptyset(&action.sa_mask);
      sigaction(sig, &action, nullptr);
    }
  }
  ignored_at_start[SIGTSTP] = ignored_now(SIGTSTP);
  if (!ignored_at_start[SIGTSTP]) install(SIGTSTP, on_stop_signal, {SIGCONT});
  install(SIGCONT, on_continue, {SIGTSTP});
  install(SIGWINCH, on_window_change);
}

void remove_handlers() {
  for (int sig : ending_signals) std::signal(sig, ignored_at_start[sig] ? SIG_IGN : SIG_DFL);
  std::signal(SIGTSTP, ignored_at_start[SIGTSTP] ? SIG_IGN : SIG_DFL);
  for (int sig : {SIGCONT, SIGWINCH}) std::signal(sig, SIG_DFL);
  wake_fd = -1;
}

// The window's size, where the terminal tells it (0 is a size not set).
std::optional<WindowSize> window_size(int fd) {
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return WindowSize{size.ws_row, size.ws_col};
}

// The device number of the terminal on fd. Asked of the terminal itself:
// on a descriptor of /dev/tty, fstat tells the number of /dev/tty's own
// node, not that of the terminal behind it.
std::optional<dev_t> terminal_device(int fd) {
  unsigned int device = 0;
  if (::ioctl(fd, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return st.st_rdev;
}

bool same_terminal(int a, int b) {
  if (a < 0 || b < 0) return false;
  if (a == b) return true;
  const std::optional<dev_t> da = terminal_device(a);
  return da && da == terminal_device(b);
}

// The screen when standard output is not a terminal, reached through the
// descriptors the program has, never by the terminal's name: after su or
// sudo the device belongs to the user who logged in and cannot be opened
// by name. Standard input itself when it was opened for writing too, as a
// shell opens its terminal; else /dev/tty, which every user may open (the
// session's terminal, the keyboard's own or not); -1 for none.
int open_screen_terminal() {
  if (::isatty(STDIN_FILENO) != 0) {
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return STDIN_FILENO;
  }
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

bool utf8_locale() {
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
  session->out_ = std::make_unique<host::FdOutput>(STDOUT_FILENO);
  const int screen_fd = session->flags_.output_is_console ? STDOUT_FILENO : open_screen_terminal();
  // The locale only matters for what a terminal shows and sends.
  const bool utf8 = screen_fd >= 0 && utf8_locale();
  const TerminalCapabilities caps =
      screen_fd >= 0 ? TerminalCapabilities::load(screen_fd) : TerminalCapabilities::ecma48();
  session->open_screen(screen_fd, caps, utf8);
  session->open_keyboard(caps, utf8);
  // Only now, with everything in place, is the terminal changed. A run
  // with no terminal to change (a script, make, CI) sets no handler: every
  // signal does what it would do to any program.
  saved.active = true;
  session->handlers_installed_ = saved.keyboard_fd >= 0 || saved.screen_fd >= 0 || saved.screen_modes_saved;
  if (session->handlers_installed_) install_handlers();
  enter_raw_mode(false);
  return session;
}

void TerminalSession::open_screen(int screen_fd, const TerminalCapabilities& caps, bool utf8) {
  size_ = window_size(screen_fd).value_or(WindowSize{default_rows, default_columns});
  if (screen_fd < 0) {
    sink_ = std::make_unique<NullSink>();
    return;
  }
  if (!caps.addresses_cursor()) {
    // A terminal that cannot place its cursor cannot hold the screen: the
    // dialogue is written there as plain text, and the answers are shown on
    // it as a line terminal shows them. Standard output on it is the
    // console still (the key prompt waits there as anywhere).
    line_screen_ = std::make_unique<LineTerminalOutput>(screen_fd, utf8, flags_.output_is_console);
    sink_ = std::make_unique<NullSink>();
    return;
  }
  auto output = std::make_unique<TerminalOutput>(screen_fd, size_.rows, size_.columns, caps, utf8);
  output->start();
  output_ = output.get();
  screen_fd_ = screen_fd;
  sink_ = std::move(output);
  prepare_signal_bytes();
  saved.screen_fd = screen_fd;
}

void TerminalSession::open_keyboard(const TerminalCapabilities& caps, bool utf8) {
  if (flags_.input_is_console && ::tcgetattr(STDIN_FILENO, &saved.keyboard_modes) == 0) {
    saved.keyboard_fd = STDIN_FILENO;
    saved.keyboard_raw = host::raw_modes(saved.keyboard_modes, host::RawUse::keyboard);
    // A terminal without an erase character still has 127 as Backspace.
    const cc_t erase_char = saved.keyboard_modes.c_cc[VERASE];
    const auto erase = static_cast<std::uint8_t>(erase_char == _POSIX_VDISABLE ? 127 : erase_char);
    // The handlers wake the wait for a key through a pipe of its own.
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) wake_fd = wake[1];
    keys_ = std::make_unique<TerminalKeys>(STDIN_FILENO, KeyDecoder(caps.keys, erase, utf8), wake[0]);
  } else {
    keys_ = std::make_unique<StreamKeys>(STDIN_FILENO);
  }
  // The interrupt key of a screen that is another terminal is not acted on either.
  if (screen_fd_ >= 0 && !same_terminal(screen_fd_, saved.keyboard_fd) &&
      ::tcgetattr(screen_fd_, &saved.screen_modes) == 0) {
    saved.screen_modes_saved = true;
    saved.screen_quiet = saved.screen_modes;
    saved.screen_quiet.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  }
}

void TerminalSession::prepare_signal_bytes() {
  if (output_ == nullptr) return;
  // Made whole first (which may allocate), then swapped in with every
  // signal blocked, so that a handler meets either the old bytes or the new
  // ones, never a pointer without its size. The old ones are freed after.
  std::string give_back = output_->give_back_sequence(size_.rows);
  std::string resume = output_->resume_sequence(size_.rows);
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  give_back_bytes_.swap(give_back);
  resume_bytes_.swap(resume);
  saved.give_back = give_back_bytes_.data();
  saved.give_back_size = give_back_bytes_.size();
  saved.resume = resume_bytes_.data();
  saved.resume_size = resume_bytes_.size();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

std::optional<WindowSize> TerminalSession::take_change() {
  if (output_ == nullptr) return std::nullopt;
  // Each flag is cleared only when it was seen set: a signal between the
  // look and the clear is not lost, it joins the change taken here (the
  // size is asked after this).
  const bool resized = window_changed != 0;
  if (resized) window_changed = 0;
  const bool resumed = continued != 0;
  if (resumed) continued = 0;
  if (!resized && !resumed) return std::nullopt;
  const std::optional<WindowSize> size = window_size(screen_fd_);
  const WindowSize change = size.value_or(size_);
  // The screen model resizes the output; the bytes the handlers send
  // follow the new size from now on.
  size_ = change;
  prepare_signal_bytes();
  return change;
}

void TerminalSession::restore() {
  if (restored_) return;
  restored_ = true;
  if (keys_) keys_->leave_unread();
  // The scrolling region given back is that of the window as it is now.
  if (output_ != nullptr) {
    if (const std::optional<WindowSize> size = window_size(screen_fd_)) {
      size_ = *size;
      prepare_signal_bytes();
    }
  }
  if (saved.active) leave_raw_mode();
  saved.active = false;
  if (handlers_installed_) remove_handlers();
}

TerminalSession::~TerminalSession() { restore(); }

}  // namespace quillix::terminal
