// The folders of src/ are the layers. This table says what each folder may
// include; the test reads every include of every file, and every link of
// every folder's CMakeLists.txt, against it. An include that points upward
// or sideways, a link the includes do not need, or an include the links do
// not carry fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace quillix {
namespace {

namespace fs = std::filesystem;

// From the bottom up: each folder and the folders it may include.
const std::map<std::string, std::set<std::string>> allowed_layers = {
    {"failure", {}},
    {"bytes", {}},
    {"charset", {}},
    // libquillix-help, which applications link alone: its public header is
    // <quillix/help.h>, its library quillix_help.
    {"reader", {"charset"}},
    // The host's services, which every program calls; and the terminal,
    // which only quillix has.
    {"host", {}},
    {"terminal", {"host", "charset"}},
    {"console", {"terminal", "host", "charset", "failure"}},
    {"files", {"host", "bytes", "charset", "failure"}},
    {"format", {"bytes", "charset", "failure"}},
    // What the two command-line programs share: how they show names,
    // findings and verdicts, their option tables, their streams.
    {"cli", {"format", "bytes", "host"}},
    {"helpbuild", {"files", "format", "failure"}},
    {"ending", {"console", "files", "host", "failure"}},
    {"app", {"ending", "helpbuild", "console", "files", "terminal", "host", "charset", "failure"}},
    // quillix-inspect and quillix-build: the host's services, and nothing of
    // the terminal.
    {"inspect", {"reader", "cli", "format", "bytes", "host"}},
    {"batch", {"cli", "format", "bytes", "host", "failure"}},
};

// The host's own interfaces: only host/ and terminal/ call the host, and
// the reader library, which an application links without the rest of the
// project and which makes its few calls (stat, open, fstat, pread, close)
// itself.
const std::set<std::string> host_callers = {"host", "terminal", "reader"};

const std::regex host_header(R"(^#include <(unistd\.h|fcntl\.h|sys/.*|termios\.h|poll\.h|dirent\.h|term\.h|)"
                             R"(curses\.h|langinfo\.h|csignal|signal\.h|pthread\.h|ctime|time\.h|thread)>)");

const fs::path source_root = QUILLIX_SOURCE_DIR "/src";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folder an include names: the reader's public header stands under
// quillix/.
std::string layer_of(const std::string& include_folder) {
  return include_folder == "quillix" ? "reader" : include_folder;
}

// The folders a folder's files include, other than its own: "folder/...",
// and the reader's installed header as an application names it,
// <quillix/help.h>.
std::set<std::string> included_folders(const std::string& folder, std::vector<std::string>& host_includes) {
  static const std::regex include(R"(^#include (?:"([a-z_]+)/[^"]+"|<(quillix)/[^>]+>))");
  std::set<std::string> folders;
  for (const auto& entry : fs::recursive_directory_iterator(source_root / folder)) {
    const auto extension = entry.path().extension();
    if (extension != ".h" && extension != ".cpp" && extension != ".c") continue;
    std::istringstream lines(read_text(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_search(line, match, include)) {
        const std::string included = layer_of(match[1].matched ? match[1] : match[2]);
        if (included != folder) folders.insert(included);
      }
      if (std::regex_search(line, host_header))
        host_includes.push_back(entry.path().filename().string() + ": " + line);
    }
  }
  return folders;
}

// The folders whose libraries a folder's CMakeLists.txt links.
std::set<std::string> linked_folders(const std::string& folder) {
  static const std::regex link(R"(target_link_libraries\(\S+\s+(PUBLIC|PRIVATE|INTERFACE)([^)]*)\))");
  static const std::regex library(R"(quillix_([a-z]+))");
  // The reader's library is called after what it is, quillix_help.
  std::set<std::string> folders;
  const std::string text = read_text(source_root / folder / "CMakeLists.txt");
  for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
    const std::string names = (*it)[2];
    for (std::sregex_iterator name(names.begin(), names.end(), library); name != end; ++name) {
      const std::string linked = (*name)[1] == "help" ? "reader" : std::string((*name)[1]);
      if (linked != folder) folders.insert(linked);
    }
  }
  return folders;
}

std::string joined(const std::set<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : " ") + name;
  return "{" + text + "}";
}

TEST(Layers, EveryFolderOfTheSourcesIsALayerOfTheTable) {
  for (const auto& entry : fs::directory_iterator(source_root)) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    EXPECT_TRUE(allowed_layers.count(folder)) << "src/" << folder << " is not in the table of layers";
    EXPECT_TRUE(fs::exists(entry.path() / "CMakeLists.txt")) << "src/" << folder << " has no CMakeLists.txt";
  }
}

TEST(Layers, EachFolderIncludesOnlyTheFoldersBelowItThatItLinks) {
  for (const auto& [folder, allowed] : allowed_layers) {
    SCOPED_TRACE("src/" + folder);
    std::vector<std::string> host_includes;
    const auto included = included_folders(folder, host_includes);
    for (const auto& other : included) {
      EXPECT_TRUE(allowed.count(other))
          << "src/" << folder << " includes " << other << "/, not a layer below it";
    }
    EXPECT_EQ(joined(linked_folders(folder)), joined(included)) << "the links do not match the includes";
    if (!host_callers.count(folder)) {
      for (const auto& line : host_includes)
        ADD_FAILURE() << "a host interface outside host/ and terminal/: " << line;
    }
  }
}

}  // namespace
}  // namespace quillix
