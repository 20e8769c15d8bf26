// The help file build on any source and count, on real files in a
// directory of its own: the help file's length is 4 x N plus every copied
// line with CR LF, and each entry written lies inside the file and holds the
// text of its message's lines.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "failure/run_failure.h"
#include "files/open_files.h"
#include "helpbuild/help_build.h"
#include "support/reference_lines.h"

namespace {

std::string read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool in_work_directory() {
  static const bool ready = [] {
    char pattern[] = "/tmp/qfXXXXXX";
    return ::mkdtemp(pattern) != nullptr && ::chdir(pattern) == 0;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || !in_work_directory()) return 0;
  const int count = data[0] % 70;  // a few counts beyond the table too
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    std::ofstream out("s", std::ios::binary | std::ios::trunc);
    out.write(source.data(), static_cast<std::streamsize>(source.size()));
  }
  std::optional<quillix::Failure> failure;
  const quillix::host::HostDirectories directories;
  quillix::OpenFiles files(directories);
  try {
    quillix::build_help_file(files, quillix::AnswerRecord{"s", "h", static_cast<std::int16_t>(count)});
  } catch (const quillix::RunFailure& raised) {
    failure = raised.failure();
  }
  files.close_all();
  const std::string help = read_all("h");
  if (read_all("s") != source) std::abort();
  if (count > 64) {
    if (failure != quillix::Failure::illegal_function_call || !help.empty()) std::abort();
    return 0;
  }
  const std::vector<std::string> lines = quillix::testing::reference_lines(source);
  std::size_t body = 0;
  for (const std::string& line : lines) body += line.size() + 2;
  bool long_line = false;
  for (const std::string& line : lines) long_line = long_line || line.size() > 32766;
  if (long_line) return failure == quillix::Failure::illegal_function_call ? 0 : (std::abort(), 0);
  if (failure == quillix::Failure::overflow) return 0;  // a message beyond 16-bit reach
  if (failure || help.size() != 4 * static_cast<std::size_t>(count) + body) std::abort();

  // Message k's text: from 3 bytes after its marker line's copy through
  // the last byte of its last text line.
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != '/') continue;
    std::string copy = lines[i] + "\r\n";
    std::size_t j = i + 1;
    for (; j < lines.size() && (lines[j].empty() || lines[j][0] != '/'); ++j) copy += lines[j] + "\r\n";
    texts.push_back(j == i + 1 ? std::string() : copy.substr(3, copy.size() - 5));
  }
  for (int k = 1; k <= count; ++k) {
    const auto* entry = reinterpret_cast<const std::uint8_t*>(help.data()) + 4 * (k - 1);
    const std::size_t offset = entry[0] | entry[1] << 8;
    const std::size_t length = entry[2] | entry[3] << 8;
    if (k > static_cast<int>(texts.size())) {
      if (offset != 0 || length != 0) std::abort();
      continue;
    }
    if (offset + length > help.size()) std::abort();
    if (help.compare(offset, length, texts[static_cast<std::size_t>(k - 1)]) != 0) std::abort();
  }
  return 0;
}
