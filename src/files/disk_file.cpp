#include "files/disk_file.h"

#include <termios.h>
#include <unistd.h>

#include <vector>

#include "fail/run_failure.h"

namespace quillix {
namespace {

constexpr std::size_t disk_read_size = 64 * 1024;
constexpr int default_record_bytes = 128;

// A regular file. Reads go through a large buffer (the reader's); writes are
// collected into 512-byte blocks. A file opened for writing is cut to length
// 0 just before its first block goes out, or at its close.
class DiskFile final : public OpenFile {
 public:
  DiskFile(host::HostFile file, OpenPurpose purpose, int record_length)
      : file_(file), cut_pending_(purpose == OpenPurpose::write), record_length_(record_length) {}

  ~DiskFile() override {
    if (file_.fd >= 0) ::close(file_.fd);
  }

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    return host::read_some(file_, buffer, size);
  }
  std::size_t read_size() const override { return disk_read_size; }

  void write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      std::size_t take = std::min(size, block_.size() - used_);
      std::copy(data, data + take, block_.begin() + static_cast<long>(used_));
      used_ += take;
      data += take;
      size -= take;
      if (used_ == block_.size()) write_block();
    }
  }

  void write_record(long record, std::uint16_t value) override {
    if (record < 1) raise_failure(Failure::bad_record_number);
    const auto bytes = record_bytes(value);
    host::write_at(file_, static_cast<off_t>(record - 1) * record_length_, bytes.data(), bytes.size());
  }

  void close() override {
    if (file_.fd < 0) return;
    try {
      write_block();
    } catch (...) {
      give_up();
      throw;
    }
    host::close_file(file_);
  }

 private:
  // Writes the buffered bytes as one block; a refused block is dropped.
  void write_block() {
    if (cut_pending_) {
      cut_pending_ = false;
      host::cut_here(file_);
    }
    if (used_ == 0) return;
    const std::size_t size = used_;
    used_ = 0;
    host::write_all(file_, block_.data(), size);
  }

  void give_up() {
    if (file_.fd >= 0) ::close(file_.fd);
    file_.fd = -1;
  }

  host::HostFile file_;
  bool cut_pending_;
  int record_length_;
  std::array<std::uint8_t, write_block_size> block_{};
  std::size_t used_ = 0;
};

// A character device reached by path. It is handled one byte at a time:
// byte 26 is an ordinary byte when read and is never passed when written,
// nothing is buffered or cut, and records follow one another unpositioned.
class CharDeviceFile final : public OpenFile {
 public:
  explicit CharDeviceFile(host::HostFile file) : file_(file) {
    if (host::is_terminal(file_.fd) && ::tcgetattr(file_.fd, &saved_) == 0) {
      termios raw = saved_;
      ::cfmakeraw(&raw);
      // Read as a help source, the input ends when no byte comes for a second.
      raw.c_cc[VMIN] = 0;
      raw.c_cc[VTIME] = 10;
      raw_mode_ = ::tcsetattr(file_.fd, TCSANOW, &raw) == 0;
    }
  }
  ~CharDeviceFile() override { release(); }

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    return host::read_some(file_, buffer, std::min<std::size_t>(size, 1));
  }
  std::size_t read_size() const override { return 1; }
  bool ctrl_z_ends_input() const override { return false; }

  void write(const std::uint8_t* data, std::size_t size) override {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
      if (i == size || data[i] == 26) {
        if (i > start) host::write_all(file_, data + start, i - start);
        start = i + 1;
      }
    }
  }

  void write_record(long record, std::uint16_t value) override {
    if (record < 1) raise_failure(Failure::bad_record_number);
    const auto bytes = record_bytes(value);
    write(bytes.data(), bytes.size());
  }

  void close() override {
    if (file_.fd < 0) return;
    restore_mode();
    host::close_file(file_);
  }

 private:
  void restore_mode() {
    if (raw_mode_) ::tcsetattr(file_.fd, TCSANOW, &saved_);
    raw_mode_ = false;
  }
  void release() {
    if (file_.fd < 0) return;
    restore_mode();
    ::close(file_.fd);
    file_.fd = -1;
  }

  host::HostFile file_;
  termios saved_{};
  bool raw_mode_ = false;
};

}  // namespace

std::unique_ptr<OpenFile> open_host_file(const std::string& path, OpenPurpose purpose, int record_length,
                                         std::span<const host::FileIdentity> open_identities,
                                         std::optional<host::FileIdentity> expected) {
  host::HostFile file;
  switch (purpose) {
    case OpenPurpose::read: file = host::open_for_reading(path); break;
    case OpenPurpose::write: file = host::open_for_writing(path, open_identities); break;
    case OpenPurpose::record_update: file = host::open_for_update(path, expected); break;
  }
  std::unique_ptr<OpenFile> opened;
  if (file.char_device) {
    opened = std::make_unique<CharDeviceFile>(file);
  } else {
    int length = record_length == default_record_length ? default_record_bytes : record_length;
    opened = std::make_unique<DiskFile>(file, purpose, length);
  }
  opened->set_identity(file.identity);
  return opened;
}

}  // namespace quillix
