#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// A help file read at chosen positions: only the table and the bytes of
// the entries shown are read, so memory does not grow with the file.
class HelpFileBytes {
 public:
  explicit HelpFileBytes(const std::string& path) : in_(path, std::ios::binary) {
    std::error_code error;
    // A device or a pipe has no size: nothing of it is a table.
    if (std::filesystem::is_regular_file(path, error)) size_ = std::filesystem::file_size(path, error);
    if (error) size_ = 0;
  }
  bool readable() const { return static_cast<bool>(in_); }
  std::uint64_t size() const { return size_; }
  // Up to count bytes at position; fewer where the file ends.
  std::string read_at(std::uint64_t position, std::size_t count) {
    std::string bytes(count, '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(position));
    in_.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0)));
    return bytes;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};
