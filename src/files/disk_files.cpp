#include "files/disk_files.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "failure/run_failure.h"
#include "files/host_refusals.h"
#include "host/owned_descriptor.h"
#include "host/raw_mode.h"

namespace quillix {

// --- The opens ---

namespace {

// Whether a directory on the way to path is missing (so that a refusal with
// ENOENT is "Path not found" rather than "File not found").
bool parent_directory_missing(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  return !host::is_directory(slash == 0 ? "/" : path.substr(0, slash));
}

[[noreturn]] void raise_open_failure(FileOperation op, int err, const std::string& path) {
  raise_failure(failure_for_errno(op, err, no_such_entry(err) && parent_directory_missing(path)));
}

[[noreturn]] void close_and_raise(int fd, Failure failure) {
  host::close_descriptor(fd);
  raise_failure(failure);
}

// Which opened file may be accepted, decided on the descriptor: by the
// time the open returns, the name may lead somewhere else than it did.
struct IdentityRule {
  std::span<const host::FileIdentity> refused;  // "File already open" for these
  std::optional<host::FileIdentity> expected;   // "Path/File access error" for any other
};

// Describes the opened descriptor, applies the identity rule, and only then
// locks a regular file.
host::HostFile finish_open(int fd, bool exclusive, FileOperation op, const IdentityRule& rule = {}) {
  const host::Description described = host::describe(fd);
  if (described.error != 0) close_and_raise(fd, failure_for_errno(op, described.error));
  if (described.directory) close_and_raise(fd, Failure::path_file_access_error);
  for (const host::FileIdentity& open : rule.refused) {
    if (open == described.identity) close_and_raise(fd, Failure::file_already_open);
  }
  if (rule.expected && *rule.expected != described.identity) {
    close_and_raise(fd, Failure::path_file_access_error);
  }
  if (described.regular) {
    // A lock held by another program is "Permission denied".
    if (const int err = host::lock(fd, exclusive); err != 0) close_and_raise(fd, failure_for_errno(op, err));
  }
  return host::HostFile{fd, described.char_device, described.terminal, described.identity};
}

}  // namespace

host::HostFile open_for_reading(const std::string& path, host::Interruptions* interruptions) {
  const host::Opened opened = host::open_path(path, host::Access::read, false, false, interruptions);
  if (opened.fd < 0) raise_open_failure(FileOperation::open_read, opened.error, path);
  return finish_open(opened.fd, false, FileOperation::open_read);
}

host::HostFile open_for_writing(const std::string& path, std::span<const host::FileIdentity> refused,
                                host::Interruptions* interruptions) {
  const host::Opened opened = host::open_path(path, host::Access::write, true, false, interruptions);
  if (opened.fd < 0) raise_open_failure(FileOperation::open_write, opened.error, path);
  return finish_open(opened.fd, true, FileOperation::open_write, IdentityRule{refused, std::nullopt});
}

host::HostFile open_for_update(const std::string& path, std::optional<host::FileIdentity> expected,
                               host::Interruptions* interruptions) {
  host::Opened opened = host::open_path(path, host::Access::read_write, false, false, interruptions);
  const int err = opened.error;
  if (opened.fd < 0 && refused_for_access(err)) {
    opened = host::open_path(path, host::Access::write, false, false, interruptions);
    if (opened.fd < 0) opened = host::open_path(path, host::Access::read, false, false, interruptions);
  } else if (opened.fd < 0 && no_such_entry(err) && !parent_directory_missing(path)) {
    // Only a new file: a dangling link put in the name's place makes no
    // file where it points, and whatever appeared meanwhile is not taken:
    // its refusal is an access error like any other of this open.
    opened = host::open_path(path, host::Access::read_write, true, true, interruptions);
    if (opened.fd >= 0) return finish_open(opened.fd, true, FileOperation::open_update);
  }
  if (opened.fd < 0) raise_open_failure(FileOperation::open_update, opened.error, path);
  return finish_open(opened.fd, true, FileOperation::open_update, IdentityRule{{}, expected});
}

// --- The open files ---

namespace {

// The record length of an open that names none.
constexpr int default_record_bytes = 128;

// The operations on an open host file, each raising the failure its
// refusal means; a file the disk is full for, or whose close failed, is
// given up first. A read or write that waits follows the interruptions.
// Writes, the cut and the close are made through the calls given.
class HostDescriptor {
 public:
  HostDescriptor(const host::HostFile& file, host::Interruptions* interruptions, host::FileCalls& calls)
      : fd_(file.fd), interruptions_(interruptions), calls_(calls) {}
  HostDescriptor(const HostDescriptor&) = delete;
  HostDescriptor& operator=(const HostDescriptor&) = delete;
  ~HostDescriptor() { give_up(); }

  bool open() const { return fd_.open(); }

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) const {
    const host::Transferred read = host::read_some(fd_.get(), buffer, size, interruptions_);
    if (read.error != 0) raise_failure(failure_for_errno(FileOperation::read, read.error));
    return read.bytes;
  }

  // Writes all bytes; when the disk takes fewer, what it took stays and the
  // file is given up before "Disk full" is raised.
  void write_all(const void* data, std::size_t size) {
    const host::Transferred written = calls_.write_all(fd_.get(), data, size, interruptions_);
    if (written.error == 0) return;
    const Failure failure = failure_for_errno(FileOperation::write, written.error);
    if (failure == Failure::disk_full) give_up();
    raise_failure(failure);
  }

  // Writes all bytes at a position; a position that cannot be set is a bad
  // record number.
  void write_at(long long position, const void* data, std::size_t size) const {
    if (position < 0) raise_failure(Failure::bad_record_number);
    const host::Transferred written =
        calls_.write_all_at(fd_.get(), static_cast<off_t>(position), data, size, interruptions_);
    if (written.error != 0) raise_failure(failure_for_errno(FileOperation::write_record, written.error));
  }

  void cut() const {
    if (const int err = calls_.cut(fd_.get()); err != 0) {
      raise_failure(failure_for_errno(FileOperation::write, err));
    }
  }

  void close() {
    if (!fd_.open()) return;
    if (const int err = calls_.close_descriptor(fd_.release()); err != 0) {
      raise_failure(failure_for_errno(FileOperation::close, err));
    }
  }

  void give_up() {
    if (fd_.open()) calls_.close_descriptor(fd_.release());
  }

 private:
  host::OwnedDescriptor fd_;
  host::Interruptions* interruptions_;
  host::FileCalls& calls_;
};

// A regular file. Reads go through a large buffer (the reader's); writes are
// collected into 512-byte blocks. A file opened for writing is cut to length
// 0 just before its first block goes out, or at its close.
class DiskFile final : public OpenFile {
 public:
  DiskFile(host::HostFile file, OpenPurpose purpose, int record_length, host::Interruptions* interruptions,
           host::FileCalls& calls)
      : host_(file, interruptions, calls),
        cut_pending_(purpose == OpenPurpose::write),
        record_length_(record_length) {}

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    return host_.read_some(buffer, size);
  }
  std::size_t read_size() const override { return block_read_size; }

  void write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      if (used_ == 0 && size >= block_.size()) {
        // A whole block of the caller's bytes goes out from where they
        // stand, as the same 512-byte write a copy would make.
        write_out(data, block_.size());
        data += block_.size();
        size -= block_.size();
        continue;
      }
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
    host_.write_at(static_cast<long long>(record - 1) * record_length_, bytes.data(), bytes.size());
  }

  void write_records(long first, const std::vector<std::uint16_t>& values) override {
    if (record_length_ != 2 || values.empty()) {
      OpenFile::write_records(first, values);
      return;
    }
    if (first < 1) raise_failure(Failure::bad_record_number);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(values.size() * 2);
    for (const std::uint16_t value : values) {
      const auto record = record_bytes(value);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    host_.write_at(static_cast<long long>(first - 1) * record_length_, bytes.data(), bytes.size());
  }

  void close() override {
    if (!host_.open()) return;
    try {
      write_block();
    } catch (...) {
      host_.give_up();
      throw;
    }
    host_.close();
  }

 private:
  // Writes the buffered bytes as one block; a refused block is dropped.
  void write_block() {
    const std::size_t size = used_;
    used_ = 0;
    write_out(block_.data(), size);
  }

  // Writes one block, after the cut that the first block makes.
  void write_out(const std::uint8_t* bytes, std::size_t size) {
    if (cut_pending_) {
      cut_pending_ = false;
      host_.cut();
    }
    if (size > 0) host_.write_all(bytes, size);
  }

  HostDescriptor host_;
  bool cut_pending_;
  int record_length_;
  std::array<std::uint8_t, write_block_size> block_{};
  std::size_t used_ = 0;
};

// A character device reached by path. It is handled one byte at a time:
// byte 26 is an ordinary byte when read and is never passed when written,
// nothing is buffered or cut, and records follow one another unpositioned.
// A terminal is in raw mode while it is open; read as a help source, its
// input ends when no byte comes for a second.
class CharDeviceFile final : public OpenFile {
 public:
  CharDeviceFile(host::HostFile file, host::Interruptions* interruptions, host::FileCalls& calls)
      : host_(file, interruptions, calls),
        raw_(file.terminal ? host::RawTerminal::enter(file.fd) : std::nullopt) {}

  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    return host_.read_some(buffer, std::min<std::size_t>(size, 1));
  }
  std::size_t read_size() const override { return 1; }
  bool ctrl_z_ends_input() const override { return false; }

  void write(const std::uint8_t* data, std::size_t size) override {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
      if (i == size || data[i] == 26) {
        if (i > start) host_.write_all(data + start, i - start);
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
    if (!host_.open()) return;
    if (raw_) raw_->leave();
    host_.close();
  }

 private:
  // Members go in reverse order: the modes are given back before the
  // descriptor closes.
  HostDescriptor host_;
  std::optional<host::RawTerminal> raw_;
};

}  // namespace

std::unique_ptr<OpenFile> open_host_file(const std::string& path, OpenPurpose purpose,
                                         std::optional<int> record_length,
                                         std::span<const host::FileIdentity> open_identities,
                                         std::optional<host::FileIdentity> expected,
                                         host::Interruptions* interruptions, host::FileCalls& calls) {
  host::HostFile file;
  switch (purpose) {
    case OpenPurpose::read: file = open_for_reading(path, interruptions); break;
    case OpenPurpose::write: file = open_for_writing(path, open_identities, interruptions); break;
    case OpenPurpose::record_update: file = open_for_update(path, expected, interruptions); break;
  }
  std::unique_ptr<OpenFile> opened;
  if (file.char_device) {
    opened = std::make_unique<CharDeviceFile>(file, interruptions, calls);
  } else {
    opened = std::make_unique<DiskFile>(file, purpose, record_length.value_or(default_record_bytes),
                                        interruptions, calls);
  }
  opened->set_identity(file.identity);
  return opened;
}

}  // namespace quillix
