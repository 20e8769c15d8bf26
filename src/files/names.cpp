#include "files/names.h"

#include <algorithm>

#include "charset/ascii.h"
#include "failure/run_failure.h"

namespace quillix {

// --- Examining a name ---

ExaminedName examine_name(std::string_view name, const host::Directories& directories) {
  if (name.empty()) raise_failure(Failure::bad_file_name_or_number);
  ExaminedName examined;
  if (std::optional<DeviceName> device = device_named(name)) {
    examined.device = std::move(device);
    return examined;
  }
  // Only drive C: has a current directory: the working directory.
  const std::optional<std::string> working_directory = directories.working_directory();
  if (!working_directory) raise_failure(Failure::device_unavailable);
  const ExpandedPath path = expand_name(name, *working_directory);
  examined.expanded = path.expanded_name();
  examined.on_current_drive = path.drive == current_drive;
  if (examined.on_current_drive) examined.host_path = resolve_letter_case(path.host_path(), directories);
  return examined;
}

// --- Expanding a name ---

namespace {

constexpr std::string_view refused_characters = "\"+,:;<=>[]|";
constexpr std::size_t base_name_length = 8;

bool is_separator(char c) { return c == '\\' || c == '/'; }

[[noreturn]] void bad_name() { raise_failure(Failure::bad_file_name); }

// Builds one part character by character: letters upper-cased, refused
// characters refused, a dot put in before a ninth character of a part
// that has none, a second dot refused. A part of one or two dots is kept as
// it is until the part ends.
class PartBuilder {
 public:
  void add(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127 || refused_characters.find(c) != std::string_view::npos) bad_name();
    if (c == '.') {
      add_dot();
      return;
    }
    if (part_.upper == "..") bad_name();  // two dots followed by other characters
    if (!dot_seen_ && base_length_ == base_name_length) {
      append('.', '.');
      dot_seen_ = true;
    }
    if (!dot_seen_) ++base_length_;
    append(charset::ascii_upper(c), c);
  }

  PathPart take(char separator) {
    PathPart part = std::move(part_);
    part.separator = separator;
    part_ = PathPart{};
    dot_seen_ = false;
    base_length_ = 0;
    return part;
  }

 private:
  void add_dot() {
    if (part_.upper == "." || part_.upper.empty()) {
      append('.', '.');  // heading for a part of dots
      dot_seen_ = part_.upper == ".";
      return;
    }
    if (part_.upper == "..") bad_name();  // three dots
    if (dot_seen_) bad_name();            // a second dot
    append('.', '.');
    dot_seen_ = true;
  }

  void append(char upper, char typed) {
    part_.upper += upper;
    part_.typed += typed;
  }

  PathPart part_;
  bool dot_seen_ = false;
  std::size_t base_length_ = 0;
};

// Ends a part: "." goes, ".." takes the part before it along (climbing
// above the root is refused), anything else joins the path. A part that
// goes takes the separator after it along, so the next part stands behind
// the separator that came before what went. Returns that separator.
char finish_part(std::vector<PathPart>& parts, PathPart part, char next_separator) {
  if (part.upper == ".") return part.separator;
  if (part.upper == "..") {
    if (parts.empty()) bad_name();
    const char separator = parts.back().separator;
    parts.pop_back();
    return separator;
  }
  parts.push_back(std::move(part));
  return next_separator;
}

std::vector<PathPart> working_directory_parts(const std::string& directory) {
  std::vector<PathPart> parts;
  std::size_t start = 0;
  while (start < directory.size()) {
    std::size_t end = directory.find('/', start);
    if (end == std::string::npos) end = directory.size();
    if (end > start) {
      PathPart part;
      part.typed = directory.substr(start, end - start);
      part.upper = part.typed;
      std::transform(part.upper.begin(), part.upper.end(), part.upper.begin(), charset::ascii_upper);
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string ExpandedPath::expanded_name() const {
  std::string name{drive, ':'};
  for (const PathPart& part : parts) {
    name += part.separator;
    name += part.upper;
  }
  if (parts.empty()) name += '\\';
  return name;
}

std::string ExpandedPath::host_path() const {
  std::string path;
  for (const PathPart& part : parts) {
    path += '/';
    path += part.typed;
  }
  return path.empty() ? "/" : path;
}

ExpandedPath expand_name(std::string_view name, const std::string& working_directory) {
  ExpandedPath path;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    path.drive = charset::ascii_upper(name[0]);
    rest.remove_prefix(2);
  }
  char separator = '\\';
  if (rest.empty() || !is_separator(rest.front())) {
    // Only drive C: has a current directory; an absolute path needs none,
    // so another drive's absence shows only when the file is opened.
    if (path.drive != current_drive) raise_failure(Failure::device_unavailable);
    path.parts = working_directory_parts(working_directory);
  } else {
    separator = rest.front();
    rest.remove_prefix(1);
  }

  PartBuilder builder;
  for (char c : rest) {
    if (is_separator(c)) {
      separator = finish_part(path.parts, builder.take(separator), c);
    } else {
      builder.add(c);
    }
  }
  finish_part(path.parts, builder.take(separator), separator);
  // The last part of what the name designates may hold no wildcard.
  if (!path.parts.empty() && path.parts.back().upper.find_first_of("*?") != std::string::npos) bad_name();

  if (path.expanded_name().size() > longest_expanded_name) bad_name();
  return path;
}

// --- The host's letter case ---

namespace {

// The entry of directory that equals name ignoring ASCII case, or empty.
std::string matching_entry(const host::Directories& directories, const std::string& directory,
                           const std::string& name) {
  std::string best;
  for (const std::string& candidate : directories.entries(directory)) {
    if (!charset::equal_ignoring_case(candidate, name)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  return best;
}

}  // namespace

std::string resolve_letter_case(const std::string& host_path, const host::Directories& directories) {
  // A path that stands as typed needs no part looked up.
  if (directories.exists(host_path)) return host_path;
  std::string resolved;
  bool found_so_far = true;
  std::size_t start = 1;  // host paths are absolute
  while (start <= host_path.size()) {
    std::size_t end = host_path.find('/', start);
    if (end == std::string::npos) end = host_path.size();
    std::string component = host_path.substr(start, end - start);
    const std::string directory = resolved.empty() ? "/" : resolved;
    std::string as_typed = resolved;
    as_typed += '/';
    as_typed += component;
    // The whole path as typed is already known not to stand.
    if (found_so_far && !component.empty() && (as_typed == host_path || !directories.exists(as_typed))) {
      const std::string match = matching_entry(directories, directory, component);
      if (match.empty()) {
        found_so_far = false;
      } else {
        component = match;
      }
    }
    resolved += "/" + component;
    start = end + 1;
  }
  return resolved.empty() ? "/" : resolved;
}

// --- The same file ---

bool designates_open_file(const ExaminedName& name, std::span<const std::unique_ptr<OpenFile>> open_files) {
  for (const auto& file : open_files) {
    if (file && !file->expanded_name().empty() && file->expanded_name() == name.expanded) return true;
  }
  return false;
}

std::vector<host::FileIdentity> open_identities(std::span<const std::unique_ptr<OpenFile>> open_files) {
  std::vector<host::FileIdentity> identities;
  for (const auto& file : open_files) {
    if (file && file->identity()) identities.push_back(*file->identity());
  }
  return identities;
}

}  // namespace quillix
