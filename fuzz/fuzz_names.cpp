// Name examination and expansion on any name: never a crash, never an
// expanded name over 128 characters or holding a character the rules refuse,
// and only the failures the rules name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "failure/run_failure.h"
#include "files/devices.h"
#include "files/names.h"

namespace {

void check_expanded(const std::string& name) {
  if (name.size() > quillix::longest_expanded_name || name.size() < 3) std::abort();
  // The drive letter is upper-cased and not otherwise validated: an absolute
  // name on another drive expands too, and only its open fails.
  if (name[1] != ':' || (name[0] >= 'a' && name[0] <= 'z')) std::abort();
  const std::size_t last_separator = name.find_last_of("\\/");
  for (std::size_t i = 2; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c >= 127) std::abort();
    if (std::string_view("\"+,:;<=>[]|").find(static_cast<char>(c)) != std::string_view::npos) std::abort();
    if (c >= 'a' && c <= 'z') std::abort();
    if ((c == '*' || c == '?') && i > last_separator) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (quillix::device_named(name)) return 0;
  try {
    const quillix::ExpandedPath path = quillix::expand_name(name, "/tmp/work");
    check_expanded(path.expanded_name());
    if (path.host_path().empty() || path.host_path()[0] != '/') std::abort();
  } catch (const quillix::RunFailure& failure) {
    if (failure.failure() != quillix::Failure::bad_file_name &&
        failure.failure() != quillix::Failure::device_unavailable) {
      std::abort();
    }
  }
  return 0;
}
