// The help file reader on any bytes and count, opened from memory, from a
// descriptor and by name: the three opens agree, and the opens of what
// holds no help file give their documented status; every entry's state
// follows from the file by the rule the header states, worked out here on
// its own; a readable message is the file's bytes at its offset; the copies
// report the length they need and refuse a buffer below it, writing
// nothing past its size, whichever size the input picks; the text is UTF-8
// with no control byte but the line ends made of CR LF.
#include <fcntl.h>
#include <quillix/help.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

unsigned word_at(std::string_view file, std::size_t at) {
  return static_cast<std::uint8_t>(file[at]) | static_cast<unsigned>(static_cast<std::uint8_t>(file[at + 1]))
                                                   << 8;
}

// Whether text is well-formed UTF-8 without a control byte other than LF,
// and holds as many LFs as message holds CR LF pairs.
void check_text(std::string_view text, std::string_view message) {
  std::size_t pairs = 0;
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    if (message[i] == '\r' && message[i + 1] == '\n') {
      ++pairs;
      ++i;
    }
  }
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead == '\n') ++line_ends;
    check(lead == '\n' || (lead >= 0x20 && lead != 0x7F));
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    check(length > 0 && i + length <= text.size());
    for (std::size_t j = 1; j < length; ++j) check((static_cast<std::uint8_t>(text[i + j]) & 0xC0) == 0x80);
    i += length;
  }
  check(line_ends == pairs);
}

constexpr unsigned blank = 0x2020;

bool readable(qxh_entry_state state) { return state == QXH_ENTRY_PRESENT || state == QXH_ENTRY_EMPTY; }

// The states of all count entries as the header's rule gives them, worked
// out here from the whole file on its own: a blank offset is written when a
// marker line starts 3 bytes before 8224 (and no earlier entry has that
// offset), a blank length when its message ends 8224 bytes on; the first
// entry without its offset is a placeholder, without its length half
// written, and blanks after either are placeholders.
std::vector<qxh_entry_state> states_of(std::string_view file, unsigned count) {
  const std::size_t body = count * std::size_t{4};
  const auto byte = [&](std::size_t at) { return at < file.size() ? file[at] : '\0'; };
  const auto starts = [&](std::size_t offset) {
    if (offset < 3) return false;
    const std::size_t line = offset - 3;
    return line >= body && line < file.size() && file[line] == '/' &&
           (line == body || (line >= body + 2 && file[line - 2] == '\r' && file[line - 1] == '\n'));
  };
  const auto ends = [&](std::size_t end) {
    return end + 2 <= file.size() && file[end] == '\r' && file[end + 1] == '\n' &&
           (end + 2 == file.size() || byte(end + 2) == '/');
  };
  std::vector<qxh_entry_state> states;
  bool stopped = false;
  bool blank_offset_taken = false;
  for (unsigned k = 1; k <= count; ++k) {
    const unsigned offset = word_at(file, (k - 1) * std::size_t{4});
    const unsigned length = word_at(file, (k - 1) * std::size_t{4} + 2);
    const bool blanks = offset == blank && length == blank;
    if (!stopped && blanks && (blank_offset_taken || !starts(blank))) {
      states.push_back(QXH_ENTRY_PLACEHOLDER);
      stopped = true;
      continue;
    }
    if (!stopped) {
      blank_offset_taken = blank_offset_taken || offset == blank;
      if (length == blank && !ends(std::size_t{offset} + blank)) {
        states.push_back(QXH_ENTRY_HALF_WRITTEN);
        stopped = true;
        continue;
      }
    } else if (blanks) {
      states.push_back(QXH_ENTRY_PLACEHOLDER);
      continue;
    }
    if (offset < body && (offset != 0 || length != 0)) {
      states.push_back(QXH_ENTRY_INSIDE_TABLE);
    } else if (std::size_t{offset} + length > file.size()) {
      states.push_back(QXH_ENTRY_PAST_END);
    } else {
      states.push_back(length == 0 ? QXH_ENTRY_EMPTY : QXH_ENTRY_PRESENT);
    }
  }
  return states;
}

qxh_status status_of(qxh_entry_state state) {
  switch (state) {
    case QXH_ENTRY_PRESENT:
    case QXH_ENTRY_EMPTY: return QXH_OK;
    case QXH_ENTRY_PLACEHOLDER:
    case QXH_ENTRY_HALF_WRITTEN: return QXH_ERR_PLACEHOLDER;
    case QXH_ENTRY_PAST_END: return QXH_ERR_PAST_END;
    case QXH_ENTRY_INSIDE_TABLE: return QXH_ERR_INSIDE_TABLE;
  }
  return QXH_ERR_ARGUMENT;
}

void check_entry(const qxh_file* file, std::string_view bytes, unsigned k, qxh_entry_state state,
                 std::size_t below) {
  qxh_entry e{};
  check(qxh_entry_at(file, k, &e, sizeof e) == QXH_OK);
  const std::size_t at = (k - 1) * std::size_t{4};
  check(e.offset == word_at(bytes, at) && e.length == word_at(bytes, at + 2));
  check((e.unsigned_only != 0) == (e.offset > 32767));
  check(e.state == state);
  const char* text = nullptr;
  std::size_t length = 0;
  const qxh_status status = qxh_message(file, k, &text, &length);
  if (!readable(state)) {
    check(status == status_of(state));
    std::size_t needed = 0;
    check(qxh_message_copy(file, k, nullptr, 0, &needed) == status);
    check(qxh_message_text(file, k, nullptr, 0, &needed) == status);
    return;
  }
  check(status == QXH_OK);
  const std::string_view message(text, length);
  check(message == bytes.substr(e.offset, e.length));

  // Buffers of exactly the size given, so that AddressSanitizer sees a
  // write past it: the size needed, and one below it that the input picks.
  std::size_t needed = 0;
  if (length > 0) {
    const std::size_t small = below % length;
    std::vector<char> buffer(small, '#');
    check(qxh_message_copy(file, k, buffer.data(), small, &needed) == QXH_ERR_TOO_SMALL && needed == length);
    check(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '#'; }));
  }
  std::vector<char> buffer(length);
  check(qxh_message_copy(file, k, buffer.data(), length, &needed) == QXH_OK && needed == length);
  check(std::string_view(buffer.data(), length) == message);

  check(qxh_message_text(file, k, nullptr, 0, &needed) == QXH_ERR_TOO_SMALL);
  const std::size_t small = below % (needed + 1);
  std::vector<char> too_small(small, '#');
  std::size_t said = 0;
  check(qxh_message_text(file, k, too_small.data(), small, &said) == QXH_ERR_TOO_SMALL && said == needed);
  check(small == 0 || too_small[0] == '\0');
  std::vector<char> utf8(needed + 1, 'x');
  std::size_t written = 0;
  check(qxh_message_text(file, k, utf8.data(), utf8.size(), &written) == QXH_OK && written == needed);
  check(utf8[needed] == '\0' && std::strlen(utf8.data()) == needed);
  check_text(std::string_view(utf8.data(), needed), message);
}

// The same entries and messages through both handles.
void check_same(const qxh_file* one, const qxh_file* other, unsigned k) {
  qxh_entry a{};
  qxh_entry b{};
  check(qxh_entry_at(one, k, &a, sizeof a) == QXH_OK && qxh_entry_at(other, k, &b, sizeof b) == QXH_OK);
  check(a.offset == b.offset && a.length == b.length && a.state == b.state);
  const char* text_a = nullptr;
  const char* text_b = nullptr;
  std::size_t length_a = 0;
  std::size_t length_b = 0;
  const qxh_status status = qxh_message(one, k, &text_a, &length_a);
  check(qxh_message(other, k, &text_b, &length_b) == status);
  if (status == QXH_OK) check(std::string_view(text_a, length_a) == std::string_view(text_b, length_b));
}

// What a name or a descriptor that holds no help file gives: a FIFO, a
// device or a pipe is a file of 0 bytes, neither opened nor read; a
// directory, a name that is not there or a closed descriptor is refused.
// All are reached without a file of their own, so nothing is left behind.
struct Places {
  int pipe_read;
  std::string pipe_name;  // the pipe by a name: a FIFO to stat
  int directory_fd;
};

const Places& places() {
  static const Places made = [] {
    Places p;
    int ends[2];
    check(::pipe(ends) == 0);
    p.pipe_read = ends[0];
    p.pipe_name = "/proc/self/fd/" + std::to_string(ends[0]);
    p.directory_fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(p.directory_fd >= 0);
    return p;
  }();
  return made;
}

// The status of a table of count entries in a file of 0 bytes.
qxh_status status_when_empty(unsigned count) {
  if (count > QXH_COUNT_MAX) return QXH_ERR_COUNT;
  return count > 0 ? QXH_ERR_SHORT_TABLE : QXH_OK;
}

// One of the opens that find no help file, chosen by which.
void check_refused_open(unsigned which, unsigned count) {
  const Places& p = places();
  qxh_file* file = nullptr;
  qxh_status status = QXH_OK;
  int error = 0;
  switch (which % 8) {
    case 0:
      status = qxh_open("/proc/self/fd/-1", count, &file);
      error = ENOENT;
      break;
    case 1:
      status = qxh_open("/", count, &file);
      error = EISDIR;
      break;
    case 2: status = qxh_open(p.pipe_name.c_str(), count, &file); break;
    case 3: status = qxh_open("/dev/null", count, &file); break;
    case 4:
      status = qxh_open_fd(-1, count, &file);
      error = EBADF;
      break;
    case 5: status = qxh_open_fd(p.pipe_read, count, &file); break;
    case 6:
      status = qxh_open_fd(p.directory_fd, count, &file);
      error = EISDIR;
      break;
    default:
      check(qxh_open(p.pipe_name.c_str(), count, nullptr) == QXH_ERR_ARGUMENT);
      check(qxh_open_fd(p.pipe_read, count, nullptr) == QXH_ERR_ARGUMENT);
      check(qxh_open(nullptr, count, &file) == QXH_ERR_ARGUMENT && file == nullptr);
      return;
  }
  if (error != 0) {
    check(status == QXH_ERR_SYSTEM && errno == error && file == nullptr);
    return;
  }
  check(status == status_when_empty(count));
  check(status == QXH_OK ? qxh_size(file) == 0 && qxh_count(file) == 0 : file == nullptr);
  qxh_close(file);
}

}  // namespace

// The input: a count, a byte that picks the buffer sizes below the need and
// the refused open, then the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Mostly the counts quillix writes, sometimes large ones and a few beyond
  // the largest table.
  const unsigned count = data[0] < 200 ? data[0] % 70u : (data[0] - 200u) * 300u;
  const unsigned choice = data[1];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  qxh_file* file = nullptr;
  const qxh_status opened = qxh_open_memory(bytes.data(), bytes.size(), count, &file);
  if (count > QXH_COUNT_MAX) {
    check(opened == QXH_ERR_COUNT && file == nullptr);
  } else if (bytes.size() < count * std::size_t{4}) {
    check(opened == QXH_ERR_SHORT_TABLE && file == nullptr);
  } else {
    check(opened == QXH_OK && qxh_count(file) == count && qxh_size(file) == bytes.size());
  }

  // The same bytes as a file, opened by descriptor and by name.
  const int fd = ::memfd_create("help", MFD_CLOEXEC);
  check(fd >= 0);
  check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  qxh_file* from_descriptor = nullptr;
  check(qxh_open_fd(fd, count, &from_descriptor) == opened);
  qxh_file* by_name = nullptr;
  check(qxh_open(("/proc/self/fd/" + std::to_string(fd)).c_str(), count, &by_name) == opened);
  check(::close(fd) == 0);
  check_refused_open(choice, count);
  // Every status and state has a name, also one past the last (the range
  // each enumeration's values span).
  check(*qxh_status_name(opened) != '\0' && *qxh_status_name(static_cast<qxh_status>(choice % 16)) != '\0');
  check(*qxh_entry_state_name(static_cast<qxh_entry_state>(choice % 8)) != '\0');

  if (file != nullptr) {
    // Every entry of a small table; the first and last of a large one.
    const std::vector<qxh_entry_state> states = states_of(bytes, count);
    for (unsigned k = 1; k <= count; k = k == 80 && count > 81 ? count : k + 1) {
      check_entry(file, bytes, k, states[k - 1], choice / 8 + k);
      check_same(file, from_descriptor, k);
      check_same(file, by_name, k);
    }
    qxh_entry e{};
    check(qxh_entry_at(file, count + 1, &e, sizeof e) == QXH_ERR_NO_ENTRY);
  }
  qxh_close(file);
  qxh_close(from_descriptor);
  qxh_close(by_name);
  return 0;
}
