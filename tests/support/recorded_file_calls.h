#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "host/file_calls.h"

namespace quillix::testing {

// The file calls of a build made on the host as host_file_calls makes them,
// each recorded by the name of its host call, in order: create (the file
// beside the target), write, pwrite, fsync, close, rename, unlink, fchown,
// fchmod, ftruncate. One call, counted from 0, can be refused with an error
// number instead: nothing is done on the host for it, but that a refused
// close gives its descriptor up, as the host's close does.
class RecordedFileCalls final : public host::FileCalls {
 public:
  // Refuses the call numbered at (0 for the first) with error.
  void refuse(std::size_t at, int error) {
    refused_at_ = at;
    error_ = error;
  }
  const std::vector<std::string>& calls() const { return calls_; }

  host::Opened create_beside(int folder_fd, const std::string& last, std::string& temporary) override {
    if (refused("create")) return {-1, error_};
    return host_.create_beside(folder_fd, last, temporary);
  }
  host::Transferred write_all(int fd, const void* data, std::size_t size,
                              host::Interruptions* interruptions) override {
    if (refused("write")) return {0, error_};
    return host_.write_all(fd, data, size, interruptions);
  }
  host::Transferred write_all_at(int fd, off_t position, const void* data, std::size_t size,
                                 host::Interruptions* interruptions) override {
    if (refused("pwrite")) return {0, error_};
    return host_.write_all_at(fd, position, data, size, interruptions);
  }
  int sync_to_disk(int fd) override { return refused("fsync") ? error_ : host_.sync_to_disk(fd); }
  int close_descriptor(int fd) override {
    if (!refused("close")) return host_.close_descriptor(fd);
    host_.close_descriptor(fd);
    return error_;
  }
  int rename_over(int folder_fd, const std::string& from, const std::string& to) override {
    return refused("rename") ? error_ : host_.rename_over(folder_fd, from, to);
  }
  int remove_name(int folder_fd, const std::string& name) override {
    return refused("unlink") ? error_ : host_.remove_name(folder_fd, name);
  }
  int set_owner(int fd, uid_t owner, gid_t group) override {
    return refused("fchown") ? error_ : host_.set_owner(fd, owner, group);
  }
  int set_mode(int fd, unsigned mode) override {
    return refused("fchmod") ? error_ : host_.set_mode(fd, mode);
  }
  int cut(int fd) override { return refused("ftruncate") ? error_ : host_.cut(fd); }

 private:
  // Records the call; whether it is the one refused.
  bool refused(const char* name) {
    calls_.emplace_back(name);
    return refused_at_ == calls_.size() - 1;
  }

  host::FileCalls& host_ = host::host_file_calls();
  std::vector<std::string> calls_;
  std::optional<std::size_t> refused_at_;
  int error_ = 0;
};

}  // namespace quillix::testing
