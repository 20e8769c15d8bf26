/*
 * Turns terminfo source into what tests use: an entry compiled by the external tic, or the raw
 * bytes of one string.
 */
#include "support/terminfo_source.h"

#include <cstdlib>

#include "support/temp_dir.h"

namespace quillix::testing {

std::string compile_terminfo(const TempDir& dir, const std::string& source) {
  const std::string folder = dir.file("terminfo");
  write_file(dir.file("entry.src"), source);
  // tic warns of long strings, which are what some tests want.
  const std::string command =
      "tic -x -o '" + folder + "' '" + dir.file("entry.src") + "' 2>'" + dir.file("tic.log") + "'";
  // The folder lies inside dir and goes with it, so dir must outlive its use.
  return std::system(command.c_str()) == 0 ? folder : std::string();
}

std::string escaped(const std::string& source) {
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source.compare(i, 2, "\\E") == 0) {
      out += '\x1b';
      // Skips the E too.
      ++i;
    } else {
      out += source[i];
    }
  }
  return out;
}

}  // namespace quillix::testing
