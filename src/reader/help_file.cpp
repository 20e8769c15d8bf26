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
  // followed by the kept bytes
};

namespace {

constexpr std::size_t entry_size = 4;
constexpr unsigned blank_word = 0x2020;
// The size of qxh_entry as the first library had it: a caller gives at
// least that. The structure grows only at its end.
constexpr std::size_t first_entry_size = 16;
static_assert(offsetof(qxh_entry, unsigned_only) + sizeof(int) == first_entry_size);

const unsigned char* bytes_of(const qxh_file* file) {
  return reinterpret_cast<const unsigned char*>(file + 1);
}
unsigned char* bytes_of(qxh_file* file) { return reinterpret_cast<unsigned char*>(file + 1); }

unsigned word_at(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

qxh_entry entry_in(const unsigned char* table, std::uint64_t size, unsigned k) {
  const unsigned char* p = table + (k - 1) * entry_size;
  qxh_entry entry{};
  entry.offset = word_at(p);
  entry.length = word_at(p + 2);
  entry.unsigned_only = entry.offset > 32767;
  if (entry.offset == blank_word && entry.length == blank_word) {
    entry.state = QXH_ENTRY_PLACEHOLDER;
  } else if (std::uint64_t{entry.offset} + entry.length > size) {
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
  std::size_t reach = table;
  for (unsigned k = 1; k <= count; ++k) {
    const qxh_entry entry = entry_in(bytes_of(file), size, k);
    if (entry.state != QXH_ENTRY_PLACEHOLDER)
      reach = std::max<std::size_t>(reach, entry.offset + entry.length);
  }
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(size, reach));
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
  *out = file;
  return QXH_OK;
}

// Entry k of an open file, or the status that stops a read of its text.
qxh_status readable_entry(const qxh_file* file, unsigned k, qxh_entry& entry) {
  if (file == nullptr) return QXH_ERR_ARGUMENT;
  if (k < 1 || k > file->count) return QXH_ERR_NO_ENTRY;
  entry = entry_in(bytes_of(file), file->size, k);
  if (entry.state == QXH_ENTRY_PLACEHOLDER) return QXH_ERR_PLACEHOLDER;
  if (entry.state == QXH_ENTRY_PAST_END) return QXH_ERR_PAST_END;
  return QXH_OK;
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
  const qxh_entry known = entry_in(bytes_of(file), file->size, k);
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
      glyph = quillix::host::cp437_glyph(text[i]);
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
    case QXH_ERR_ARGUMENT: return "a null pointer for the handle, an input or a result, or an entry size too small";
    case QXH_ERR_COUNT: return "the count of entries is above 16383";
    case QXH_ERR_SHORT_TABLE: return "the file holds fewer bytes than its table";
    case QXH_ERR_NO_ENTRY: return "no such entry: the number is not from 1 to the count";
    case QXH_ERR_PLACEHOLDER: return "the entry still holds the placeholder blanks";
    case QXH_ERR_PAST_END: return "the entry's text reaches past the end of the file";
    case QXH_ERR_TOO_SMALL: return "the buffer is too small";
  }
  return "unknown status";
}

const char* qxh_entry_state_name(qxh_entry_state state) {
  switch (as_int(state)) {
    case QXH_ENTRY_PRESENT: return "present";
    case QXH_ENTRY_EMPTY: return "empty";
    case QXH_ENTRY_PAST_END: return "past-end";
    case QXH_ENTRY_PLACEHOLDER: return "placeholder";
  }
  return "unknown state";
}

}  // extern "C"
