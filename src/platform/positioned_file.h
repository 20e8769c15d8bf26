#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace quillix::host {

// A file opened for reading at chosen positions, so that a reader takes
// only the bytes it needs however large the file is.
class PositionedFile {
 public:
  // Opens path for reading; on a refusal, nothing and error set to the
  // host's description of it.
  static std::optional<PositionedFile> open(const std::string& path, std::string& error);

  PositionedFile(PositionedFile&& other) noexcept;
  PositionedFile& operator=(PositionedFile&&) = delete;
  ~PositionedFile();

  // The file's size (0 for a device, which has none).
  std::uint64_t size() const { return size_; }
  // Up to count bytes at position; fewer where the file ends or a read fails.
  std::string read_at(std::uint64_t position, std::size_t count) const;

 private:
  PositionedFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

}  // namespace quillix::host
