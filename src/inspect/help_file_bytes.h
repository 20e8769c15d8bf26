#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "bytes/byte_source.h"

// A read that failed after the file was opened: the file's name and the
// error number.
struct ReadError {
  std::string path;
  int error;
};

// A file quillix-inspect reads, opened by name and told apart on the open
// descriptor: a regular file has a size, a directory is refused, anything
// else (a pipe, a device) is read as it comes and has none.
class InputFile {
 public:
  explicit InputFile(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      error_ = errno;
    } else if (S_ISDIR(st.st_mode)) {
      error_ = EISDIR;
    } else if (S_ISREG(st.st_mode)) {
      size_ = static_cast<std::uint64_t>(st.st_size);
    } else {
      char_device_ = S_ISCHR(st.st_mode);
    }
  }
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // 0 when the file can be read, else the error number.
  int error() const { return error_; }
  const std::string& path() const { return path_; }
  std::optional<std::uint64_t> size() const { return size_; }
  bool char_device() const { return char_device_; }

  // Up to size bytes at the current position; 0 at the end. A descriptor
  // left non-blocking by whoever opened it is waited on.
  std::size_t read_some(std::uint8_t* buffer, std::size_t size) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd wait{fd_, POLLIN, 0};
        ::poll(&wait, 1, -1);
        continue;
      }
      if (errno != EINTR) throw ReadError{path_, errno};
    }
  }

  // Up to count bytes at position; fewer where the file ends.
  std::string read_at(std::uint64_t position, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
      const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(position + got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw ReadError{path_, errno};
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
  std::optional<std::uint64_t> size_;
  bool char_device_ = false;
};

// An input file read once from where it stands, as a help source or a help
// file. Read as a help source, a character device takes byte 26 as an
// ordinary byte, as the build takes it.
class FileSource final : public quillix::ByteSource {
 public:
  explicit FileSource(InputFile& file) : file_(file) {}
  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    return file_.read_some(buffer, size);
  }
  std::size_t read_size() const override { return quillix::block_read_size; }
  bool ctrl_z_ends_input() const override { return !file_.char_device(); }

 private:
  InputFile& file_;
};

// A help file read at chosen positions: only the table and the bytes of
// the entries shown are read, so memory does not grow with the file. A
// file without a size (a pipe, a device) has nothing to show.
class HelpFileBytes {
 public:
  explicit HelpFileBytes(InputFile& file) : file_(file) {}
  std::uint64_t size() const { return file_.size().value_or(0); }
  std::string read_at(std::uint64_t position, std::size_t count) {
    if (position >= size()) return {};
    return file_.read_at(position, count);
  }

 private:
  InputFile& file_;
};
