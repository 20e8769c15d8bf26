#include "files/file_names.h"

#include "fail/run_failure.h"

namespace quillix {

ExaminedName examine_name(std::string_view name) {
  if (name.empty()) raise_failure(failure::bad_file_name_or_number);
  return ExaminedName{std::string(name), std::string(name)};
}

}  // namespace quillix
