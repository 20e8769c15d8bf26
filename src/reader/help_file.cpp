// The help file reader behind <quillix/help.h>. The open takes in the table
// and the bytes its entries reach; every read after that is a bounds check
// on memory the handle owns and never changes, so one handle serves any
// number of threads. No exception leaves this file: it is built without them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "charset/cp437.h"
#include "quillix/help.h"

struct qxh_file {
  std::uint64_t size;  // the whole file's
  std::size_t kept;    // bytes taken in, from position 0
  unsigned count;
  // Where the table pass stopped: entries before stop went out whole; entry
  // stop has its offset and not its length when stopped_inside, else
  // neither; count + 1 when the pass ended.
  unsigned stop;
  bool stopped_inside;
  // followed by the kept bytes
};

namespace {

constexpr std::size_t entry_size = 4;
constexpr unsigned blank_word = 0x2020;
// The size of qxh_entry as the first library had it: a caller gives at
// least that. The structure grows only at its end.
constexpr std::size_t first_entry_size = 16;
static_assert(offsetof(qxh_entry, unsigned_only) + sizeof(int) == first_entry_size);
// A message's text starts this far into its marker line's copy.
constexpr unsigned marker_to_text = 3;
// What the test of a message's end reads past its last byte: CR LF, and
// the '/' of the next marker line.
constexpr std::size_t end_test_bytes = 3;

const unsigned char* bytes_of(const qxh_file* file) {
  return reinterpret_cast<const unsigned char*>(file + 1);
}
unsigned char* bytes_of(qxh_file* file) { return reinterpret_cast<unsigned char*>(file + 1); }

unsigned word_at(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

struct Words {
  unsigned offset;
  unsigned length;
  bool blank() const { return offset == blank_word && length == blank_word; }
};

Words words_of(const unsigned char* table, unsigned k) {
  const unsigned char* p = table + (k - 1) * entry_size;
  return {word_at(p), word_at(p + 2)};
}

// The structure the build gives a help file, read from the bytes taken in:
// behind the table, lines each followed by CR LF; a message's text starts
// 3 bytes into a marker line (one that begins with '/') and ends where CR
// LF and then the next marker line or the end of the file follow.
class Layout {
 public:
  Layout(const unsigned char* bytes, std::size_t kept, std::uint64_t size, unsigned count)
      : bytes_(bytes), kept_(kept), size_(size), body_(std::size_t{count} * entry_size) {}

  bool message_starts_at(std::size_t offset) const {
    if (offset < marker_to_text) return false;
    const std::size_t line = offset - marker_to_text;
    if (line < body_ || line >= kept_ || bytes_[line] != '/') return false;
    return line == body_ || (line >= body_ + 2 && bytes_[line - 2] == '\r' && bytes_[line - 1] == '\n');
  }
  bool message_ends_at(std::size_t end) const {
    if (end + 2 > kept_ || bytes_[end] != '\r' || bytes_[end + 1] != '\n') return false;
    return end + 2 == size_ || (end + 2 < kept_ && bytes_[end + 2] == '/');
  }

 private:
  const unsigned char* bytes_;
  std::size_t kept_;
  std::uint64_t size_;
  std::size_t body_;
};

// How far the bytes must be taken in: to the end of every entry's text,
// and past a blank length to the bytes that tell whether it was written.
std::size_t reach_of(const unsigned char* table, unsigned count) {
  std::size_t reach = count * entry_size;
  for (unsigned k = 1; k <= count; ++k) {
    const Words words = words_of(table, k);
    const std::size_t end = std::size_t{words.offset} + words.length;
    reach = std::max(reach, words.length == blank_word ? end + end_test_bytes : end);
  }
  return reach;
}

// Where the table pass stopped. It writes the entries in order, each
// offset before its length, over blanks, so a word of blanks may be
// written or not: a blank offset was written when a marker line starts 3
// bytes before it (and no earlier entry had that offset: two messages
// never start at one place), a blank length when its message ends 8224
// bytes on. This is the one place an entry's history is decided.
void find_stop(qxh_file* file) {
  const unsigned char* table = bytes_of(file);
  const Layout layout(table, file->kept, file->size, file->count);
  file->stop = file->count + 1;
  file->stopped_inside = false;
  bool blank_offset_taken = false;
  for (unsigned k = 1; k <= file->count; ++k) {
    const Words words = words_of(table, k);
    const bool blank_offset = words.offset == blank_word;
    if (blank_offset && words.length == blank_word &&
        (blank_offset_taken || !layout.message_starts_at(blank_word))) {
      file->stop = k;
      return;
    }
    blank_offset_taken = blank_offset_taken || blank_offset;
    if (words.length == blank_word && !layout.message_ends_at(std::size_t{words.offset} + blank_word)) {
      file->stop = k;
      file->stopped_inside = true;
      return;
    }
  }
}

qxh_entry entry_in(const qxh_file* file, unsigned k) {
  const Words words = words_of(bytes_of(file), k);
  qxh_entry entry{};
  entry.offset = words.offset;
  entry.length = words.length;
  entry.unsigned_only = entry.offset > 32767;
  if (k == file->stop) {
    entry.state = file->stopped_inside ? QXH_ENTRY_HALF_WRITTEN : QXH_ENTRY_PLACEHOLDER;
  } else if (k > file->stop && words.blank()) {
    // Blanks after the stop were never written. A word other than blanks
    // there is no run's: the file was damaged, or is read with a count
    // larger than its own, and the entry is taken as it stands.
    entry.state = QXH_ENTRY_PLACEHOLDER;
  } else if (entry.offset < file->count * entry_size && (entry.offset != 0 || entry.length != 0)) {
    entry.state = QXH_ENTRY_INSIDE_TABLE;
  } else if (std::uint64_t{entry.offset} + entry.length > file->size) {
    entry.state = QXH_ENTRY_PAST_END;
  } else {
    entry.state = entry.length == 0 ? QXH_ENTRY_EMPTY : QXH_ENTRY_PRESENT;
  }
  return entry;
}

// Where the bytes come from: a descriptor read with pread, or memory. Each
// reads up to count bytes at position into out, fewer only where the source
// ends, or gives -1 when the system refuses, errno saying why.
class DescriptorSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  long read(unsigned char* out, std::size_t position, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::pread(fd_, out + done, count - done, static_cast<off_t>(position + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return -1;
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
  }

 private:
  int fd_;
};

class MemorySource {
 public:
  MemorySource(const void* bytes, std::size_t size)
      : bytes_(static_cast<const unsigned char*>(bytes)), size_(size) {}
  long read(unsigned char* out, std::size_t position, std::size_t count) const {
    if (position >= size_) return 0;
    const std::size_t n = std::min(count, size_ - position);
    std::memcpy(out, bytes_ + position, n);
    return static_cast<long>(n);
  }

 private:
  const unsigned char* bytes_;
  std::size_t size_;
};

qxh_file* with_room(qxh_file* file, std::size_t kept) {
  return static_cast<qxh_file*>(std::realloc(file, sizeof(qxh_file) + kept));
}

// Takes in the table, then what its entries reach: never more than
// 65535 + 65535 bytes, whatever the size. A file that turns out shorter
// than its size said (cut while it was read) counts as what was read.
template <typename Source>
qxh_status take_in(const Source& source, std::uint64_t size, unsigned count, qxh_file** out) {
  if (count > QXH_COUNT_MAX) return QXH_ERR_COUNT;
  const std::size_t table = count * entry_size;
  if (size < table) return QXH_ERR_SHORT_TABLE;
  qxh_file* file = with_room(nullptr, table);
  if (file == nullptr) return QXH_ERR_NO_MEMORY;
  const long got_table = source.read(bytes_of(file), 0, table);
  if (got_table < 0 || static_cast<std::size_t>(got_table) < table) {
    const int error = errno;
    std::free(file);
    errno = error;
    return got_table < 0 ? QXH_ERR_SYSTEM : QXH_ERR_SHORT_TABLE;
  }
  const std::size_t kept =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, reach_of(bytes_of(file), count)));
  qxh_file* grown = with_room(file, kept);
  if (grown == nullptr) {
    std::free(file);
    return QXH_ERR_NO_MEMORY;
  }
  file = grown;
  const long got_body = source.read(bytes_of(file) + table, table, kept - table);
  if (got_body < 0) {
    const int error = errno;
    std::free(file);
    errno = error;
    return QXH_ERR_SYSTEM;
  }
  file->size = size;
  file->kept = kept;
  file->count = count;
  if (static_cast<std::size_t>(got_body) < kept - table) file->size = file->kept = table + got_body;
  find_stop(file);
  *out = file;
  return QXH_OK;
}

// Entry k of an open file, or the status that stops a read of its text.
qxh_status readable_entry(const qxh_file* file, unsigned k, qxh_entry& entry) {
  if (file == nullptr) return QXH_ERR_ARGUMENT;
  if (k < 1 || k > file->count) return QXH_ERR_NO_ENTRY;
  entry = entry_in(file, k);
  switch (entry.state) {
    case QXH_ENTRY_PRESENT:
    case QXH_ENTRY_EMPTY: return QXH_OK;
    case QXH_ENTRY_PLACEHOLDER:
    case QXH_ENTRY_HALF_WRITTEN: return QXH_ERR_PLACEHOLDER;
    case QXH_ENTRY_PAST_END: return QXH_ERR_PAST_END;
    case QXH_ENTRY_INSIDE_TABLE: return QXH_ERR_INSIDE_TABLE;
  }
  return QXH_ERR_PLACEHOLDER;
}

// A C caller may pass any int as an enumeration; read as the enumeration
// in C++, a value outside it is undefined, so its bytes are read instead.
template <typename Enumeration>
int as_int(const Enumeration& value) {
  static_assert(sizeof(Enumeration) == sizeof(int));
  int bytes = 0;
  std::memcpy(&bytes, &value, sizeof bytes);
  return bytes;
}

}  // namespace

extern "C" {

qxh_status qxh_open_fd(int fd, unsigned count, qxh_file** file) {
  if (file == nullptr) return QXH_ERR_ARGUMENT;
  *file = nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0) return QXH_ERR_SYSTEM;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return QXH_ERR_SYSTEM;
  }
  // Only a regular file has positions to read at; anything else holds no
  // table, and reading it could wait or never end.
  const std::uint64_t size = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
  return take_in(DescriptorSource(fd), size, count, file);
}

qxh_status qxh_open(const char* path, unsigned count, qxh_file** file) {
  if (file == nullptr) return QXH_ERR_ARGUMENT;
  *file = nullptr;
  if (path == nullptr) return QXH_ERR_ARGUMENT;
  // What the path names is looked at before anything is opened: opening a
  // FIFO would complete the open of a writer waiting on it, whose writes
  // then meet a closed pipe, and opening a device may act on it. Only a
  // regular file has a table to read; the rest is a file of 0 bytes, as
  // qxh_open_fd takes it, and is not opened.
  struct stat named {};
  if (::stat(path, &named) != 0) return QXH_ERR_SYSTEM;
  if (S_ISDIR(named.st_mode)) {
    errno = EISDIR;
    return QXH_ERR_SYSTEM;
  }
  if (!S_ISREG(named.st_mode)) return take_in(MemorySource(nullptr, 0), 0, count, file);
  // Non-blocking, so that a path replaced by a FIFO since the look does
  // not hold the open; the descriptor's own fstat decides from here.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return QXH_ERR_SYSTEM;
  const qxh_status status = qxh_open_fd(fd, count, file);
  const int error = errno;
  if (::close(fd) != 0 && status == QXH_OK) {
    const int close_error = errno;
    qxh_close(*file);
    *file = nullptr;
    errno = close_error;
    return QXH_ERR_SYSTEM;
  }
  errno = error;
  return status;
}

qxh_status qxh_open_memory(const void* bytes, size_t size, unsigned count, qxh_file** file) {
  if (file == nullptr) return QXH_ERR_ARGUMENT;
  *file = nullptr;
  if (bytes == nullptr && size > 0) return QXH_ERR_ARGUMENT;
  return take_in(MemorySource(bytes, size), size, count, file);
}

void qxh_close(qxh_file* file) { std::free(file); }

unsigned qxh_count(const qxh_file* file) { return file == nullptr ? 0 : file->count; }

uint64_t qxh_size(const qxh_file* file) { return file == nullptr ? 0 : file->size; }

qxh_status qxh_entry_at(const qxh_file* file, unsigned k, qxh_entry* entry, size_t size) {
  if (file == nullptr || entry == nullptr || size < first_entry_size) return QXH_ERR_ARGUMENT;
  if (k < 1 || k > file->count) return QXH_ERR_NO_ENTRY;
  // A caller built with an earlier header gets the fields it knows; one
  // built with a later header gets 0 in the fields this library does not.
  const qxh_entry known = entry_in(file, k);
  std::memcpy(entry, &known, std::min(size, sizeof known));
  if (size > sizeof known) std::memset(reinterpret_cast<char*>(entry) + sizeof known, 0, size - sizeof known);
  return QXH_OK;
}

qxh_status qxh_message(const qxh_file* file, unsigned k, const char** bytes, size_t* length) {
  if (bytes == nullptr || length == nullptr) return QXH_ERR_ARGUMENT;
  qxh_entry entry{};
  const qxh_status status = readable_entry(file, k, entry);
  if (status != QXH_OK) return status;
  *bytes = reinterpret_cast<const char*>(bytes_of(file) + entry.offset);
  *length = entry.length;
  return QXH_OK;
}

qxh_status qxh_message_copy(const qxh_file* file, unsigned k, char* buffer, size_t size, size_t* needed) {
  if (buffer == nullptr && size > 0) return QXH_ERR_ARGUMENT;
  qxh_entry entry{};
  const qxh_status status = readable_entry(file, k, entry);
  if (status != QXH_OK) return status;
  if (needed != nullptr) *needed = entry.length;
  if (size < entry.length) return QXH_ERR_TOO_SMALL;
  if (entry.length > 0) std::memcpy(buffer, bytes_of(file) + entry.offset, entry.length);
  return QXH_OK;
}

qxh_status qxh_message_text(const qxh_file* file, unsigned k, char* buffer, size_t size, size_t* needed) {
  if (buffer == nullptr && size > 0) return QXH_ERR_ARGUMENT;
  qxh_entry entry{};
  const qxh_status status = readable_entry(file, k, entry);
  if (status != QXH_OK) return status;
  const unsigned char* text = bytes_of(file) + entry.offset;
  // Written while it fits, counted to the end in any case.
  std::size_t length = 0;
  for (std::size_t i = 0; i < entry.length; ++i) {
    // Printable ASCII is its own glyph.
    if (text[i] >= 0x20 && text[i] < 0x7F) {
      if (length + 1 < size) buffer[length] = static_cast<char>(text[i]);
      ++length;
      continue;
    }
    std::string_view glyph = "\n";
    if (text[i] == '\r' && i + 1 < entry.length && text[i + 1] == '\n') {
      ++i;
    } else {
      glyph = quillix::charset::cp437_glyph(text[i]);
    }
    if (length + glyph.size() < size) std::memcpy(buffer + length, glyph.data(), glyph.size());
    length += glyph.size();
  }
  if (needed != nullptr) *needed = length;
  if (length >= size) {
    if (size > 0) buffer[0] = '\0';
    return QXH_ERR_TOO_SMALL;
  }
  buffer[length] = '\0';
  return QXH_OK;
}

const char* qxh_status_name(qxh_status status) {
  switch (as_int(status)) {
    case QXH_OK: return "success";
    case QXH_ERR_SYSTEM: return "a system call failed";
    case QXH_ERR_NO_MEMORY: return "no memory to take the help file in";
    case QXH_ERR_ARGUMENT:
      return "a null pointer for the handle, an input or a result, or an entry size too small";
    case QXH_ERR_COUNT: return "the count of entries is above 16383";
    case QXH_ERR_SHORT_TABLE: return "the file holds fewer bytes than its table";
    case QXH_ERR_NO_ENTRY: return "no such entry: the number is not from 1 to the count";
    case QXH_ERR_PLACEHOLDER:
      return "the entry still holds the placeholder blanks: the run stopped before writing it";
    case QXH_ERR_PAST_END: return "the entry's text reaches past the end of the file";
    case QXH_ERR_TOO_SMALL: return "the buffer is too small";
    case QXH_ERR_INSIDE_TABLE: return "the entry points inside the table: the file has fewer entries";
  }
  return "unknown status";
}

const char* qxh_entry_state_name(qxh_entry_state state) {
  switch (as_int(state)) {
    case QXH_ENTRY_PRESENT: return "present";
    case QXH_ENTRY_EMPTY: return "empty";
    case QXH_ENTRY_PAST_END: return "past-end";
    case QXH_ENTRY_PLACEHOLDER: return "placeholder";
    case QXH_ENTRY_HALF_WRITTEN: return "half-written";
    case QXH_ENTRY_INSIDE_TABLE: return "inside-table";
  }
  return "unknown state";
}

}  // extern "C"
