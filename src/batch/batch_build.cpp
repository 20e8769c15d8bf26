#include "batch/batch_build.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"
#include "cli/descriptor_source.h"
#include "cli/presentation.h"
#include "failure/failure_table.h"
#include "failure/run_failure.h"
#include "format/help_format.h"
#include "format/help_layout.h"
#include "format/message_table.h"
#include "format/source_check.h"
#include "format/source_encoding.h"
#include "format/source_reader.h"
#include "host/batch_files.h"
#include "host/file_calls.h"
#include "host/host_file.h"
#include "host/owned_descriptor.h"
#include "host/standard_streams.h"

namespace quillix {
namespace {

using cli::format_finding;
using cli::format_summary;
using cli::shown_name;
using cli::source_name;

constexpr std::size_t block_size = std::size_t{64} * 1024;
const std::string standard_output_name = "<stdout>";

// What is kept in the temporary folder at most: a help file made whole
// before it goes to standard output, a pipe, a device or a descriptor, and
// a source that cannot be read twice. A help file's table reaches its first
// 128 KiB; this is 512 times that, so that no help file anyone reads is
// refused, and an endless source neither fills the folder nor runs forever.
constexpr std::uint64_t most_kept = std::uint64_t{64} * 1024 * 1024;
constexpr const char* most_kept_text = "64 MiB";

// A host call refused: what it was about as the user gave it (a file, a
// folder), what could not be done, and the host's error number.
struct HostRefusal {
  std::string name;
  std::string what;
  int error;
  std::string why{};  // what the host's reason means here, when it needs saying
};

// A message of the run, already in its final form but for the program's name.
struct Stop {
  std::string text;
};

// A message without a place in the source, under the program's name.
void say(const std::string& text) { host::write_standard_error("quillix-build: " + text + "\n"); }

// The source as it is read: from its descriptor, a refusal named by the
// source's name.
cli::DescriptorSource host_source(int fd, const std::string& name, bool char_device) {
  return cli::DescriptorSource(fd, char_device, [&name](int error) {
    throw HostRefusal{name, "cannot read", error};
  });
}

// The temporary folder as messages name it: the folder, and where it came from.
std::string shown_folder(const host::TemporaryFolder& folder) {
  return shown_name(folder.path) + (folder.from_environment ? " ($TMPDIR)" : "");
}

// A file without a name in the temporary folder, for what is kept.
int create_kept(const host::TemporaryFolder& folder, host::OwnedDescriptor& into) {
  const host::Opened made = host::create_unnamed(folder.path);
  if (made.error != 0) throw HostRefusal{shown_folder(folder), "cannot make a temporary file", made.error};
  into = host::OwnedDescriptor(made.fd);
  return made.fd;
}

// A source that cannot be read twice (a pipe, a device) is kept in an
// unnamed file as the check reads it, and the build reads that copy.
class KeptSource final : public ByteSource {
 public:
  KeptSource(ByteSource& source, int copy, const host::TemporaryFolder& folder, const std::string& name)
      : source_(source), copy_(copy), folder_(folder), name_(name) {}
  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t n = source_.read_some(buffer, size);
    kept_ += n;
    if (kept_ > most_kept) {
      throw Stop{shown_name(name_) + ": more than " + most_kept_text +
                 " of a source that cannot be read twice, which the build keeps in " + shown_folder(folder_) +
                 ": give the count with -n, which reads it once"};
    }
    const host::Transferred put = host::write_all(copy_, buffer, n);
    if (put.error != 0) throw HostRefusal{shown_folder(folder_), "cannot keep a copy of " + name_, put.error};
    return n;
  }
  std::size_t read_size() const override { return source_.read_size(); }
  bool ctrl_z_ends_input() const override { return source_.ctrl_z_ends_input(); }

 private:
  ByteSource& source_;
  int copy_;
  const host::TemporaryFolder& folder_;
  const std::string& name_;
  std::uint64_t kept_ = 0;
};

// Where the help file's bytes go, through which calls, and what a refusal
// there names.
struct Output {
  host::FileCalls& calls;
  int fd;
  std::string name;                 // a refusal names this
  std::string what;                 // what could not be done there
  std::optional<std::string> kept;  // a help file kept before it goes out: the one it is for
};

// The help file's bytes, written in blocks of 64 KiB in order.
class BlockWriter {
 public:
  explicit BlockWriter(const Output& out) : out_(out) { buffer_.reserve(block_size); }
  void write(std::string_view bytes) {
    written_ += bytes.size();
    if (out_.kept && written_ > most_kept) {
      throw Stop{shown_name(*out_.kept) + ": a help file of more than " + most_kept_text +
                 " is not kept in " + out_.name +
                 " to go out in one piece: write it to a regular file with -o"};
    }
    if (buffer_.size() + bytes.size() > block_size) flush();
    if (bytes.size() >= block_size) {
      put(bytes);
    } else {
      buffer_.append(bytes);
    }
  }
  void flush() {
    put(buffer_);
    buffer_.clear();
  }

 private:
  void put(std::string_view bytes) {
    const host::Transferred done = out_.calls.write_all(out_.fd, bytes.data(), bytes.size());
    if (done.error != 0) throw HostRefusal{out_.name, out_.what, done.error};
  }
  const Output& out_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// The build itself, with the format's own code: the placeholder, the copy
// of every line behind it (shown to the check too, when it is made in the
// same reading), then the table over the placeholder in one write.
void build_into(ByteSource& source, int count, const Output& out, LineObserver* check) {
  BlockWriter writer(out);
  writer.write(placeholder_for(count));
  MessageTable table(static_cast<std::int16_t>(table_size(count)));
  copy_lines(
      source, table, [&](std::string_view bytes) { writer.write(bytes); }, check);
  writer.flush();
  const std::string entries = table_bytes(table, count);
  if (entries.empty()) return;
  const host::Transferred done = out.calls.write_all_at(out.fd, 0, entries.data(), entries.size());
  if (done.error != 0) throw HostRefusal{out.name, out.what + " (pwrite)", done.error};
}

// Findings as the request wants them shown, each at its place as compilers
// write them; false when one of them stops the build.
bool report(const std::vector<Finding>& findings, const BuildRequest& request, const std::string& name) {
  bool stops = false;
  for (Finding finding : findings) {
    if (request.strict && finding.severity == Severity::warning) finding.severity = Severity::error;
    if (finding.severity == Severity::error) {
      stops = true;
    } else if (request.quiet) {
      continue;
    }
    host::write_standard_error(format_finding(name, finding) + "\n");
  }
  return !stops;
}

// Whether a source read without the check read in its encoding: else its
// encoding errors are said, and they stop the build.
bool encoded_well(const EncodedSource& source, const BuildRequest& request, const std::string& name) {
  if (!source.failed()) return true;
  report(encoding_findings(*source.decoder()), request, name);
  return false;
}

// The number of messages of a source, for a build without the check.
long messages_of(ByteSource& source, LineObserver* observer) {
  MessageTable table(0);
  copy_lines(
      source, table, [](std::string_view) {}, observer);
  return table.marker_count();
}

// The help file the build writes: where, and what stands there now.
struct Target {
  enum class Kind {
    replaced,    // a regular file, or none yet: written beside its name and renamed over it
    stream,      // a pipe, a device, another process's descriptor: opened by its name
    descriptor,  // this process's descriptor (standard output): written to it
  };
  std::string name;  // as messages name it: as the user gave it, <stdout> for -
  Kind kind = Kind::replaced;
  std::string path;      // replaced, stream: the final name, through every link followed
  int descriptor = -1;   // descriptor
  bool appends = false;  // stream: another process's descriptor that writes at its end
  host::PathFile there;  // what stands there (there.error ENOENT: nothing, for replaced)
};

Target find_target(const BuildRequest& request, const host::PathFile& source) {
  Target target;
  const std::string given = request.output.value_or(default_output(request.source));
  target.name = given == "-" ? standard_output_name : given;
  int fd = STDOUT_FILENO;
  if (given != "-") {
    const host::TargetPath followed = host::follow_target(given);
    if (followed.error != 0) throw HostRefusal{target.name, "cannot create", followed.error};
    target.path = followed.path;
    target.there = followed.file;
    if (followed.descriptor >= 0) {
      fd = followed.descriptor;
    } else if (followed.other_descriptor || (target.there.error == 0 && !target.there.regular)) {
      if (target.there.directory) throw HostRefusal{target.name, "cannot create", EISDIR};
      target.kind = Target::Kind::stream;
      target.appends = followed.appends;
    }
    if (followed.descriptor < 0) {
      if (target.there.error == 0 && target.there.identity == source.identity)
        throw Stop{shown_name(target.name) + ": cannot create: it is the source " +
                   shown_name(source_name(request.source))};
      return target;
    }
  }
  target.kind = Target::Kind::descriptor;
  target.descriptor = fd;
  if (fd == STDOUT_FILENO && request.output_closed) throw HostRefusal{target.name, "cannot write", EBADF};
  target.there = host::describe(fd);
  if (target.there.error != 0) throw HostRefusal{target.name, "cannot write", target.there.error};
  if (target.there.regular && target.there.identity == source.identity)
    throw Stop{shown_name(target.name) + ": cannot write: it is the source " +
               shown_name(source_name(request.source))};
  return target;
}

// Writes the image built in an unnamed file whole to a descriptor.
void copy_whole(host::FileCalls& calls, int from, int to, const std::string& name) {
  if (const int error = host::rewind(from); error != 0) throw HostRefusal{name, "cannot write", error};
  std::vector<char> block(block_size);
  for (;;) {
    const host::Transferred got = host::read_some(from, block.data(), block.size());
    if (got.error != 0) throw HostRefusal{name, "cannot write", got.error};
    if (got.bytes == 0) return;
    const host::Transferred put = calls.write_all(to, block.data(), got.bytes);
    if (put.error != 0) throw HostRefusal{name, "cannot write", put.error};
  }
}

// Whether the help file built goes out, asked once it is complete: false
// when the check made in the same reading stops it.
using Accept = std::function<bool()>;

// The help file made whole in the temporary folder, then written in one
// piece where it goes: standard output or another descriptor (where that
// descriptor writes: at the end of its file when it appends), a pipe, a
// device.
bool build_to_stream(host::FileCalls& calls, ByteSource& source, int count, const Target& target,
                     LineObserver* check, const Accept& accepted) {
  const host::TemporaryFolder folder = host::temporary_folder();
  host::OwnedDescriptor image;
  const Output out{calls, create_kept(folder, image), shown_folder(folder),
                   "cannot keep the help file for " + target.name, target.name};
  build_into(source, count, out, check);
  if (!accepted()) return false;
  host::OwnedDescriptor opened;
  int to = target.descriptor;
  if (target.kind == Target::Kind::stream) {
    const host::Opened device = host::open_to_write_out(target.path, target.appends);
    if (device.error != 0) throw HostRefusal{target.name, "cannot open", device.error};
    opened = host::OwnedDescriptor(device.fd);
    to = device.fd;
  }
  copy_whole(calls, image.get(), to, target.name);
  const int error = calls.close_descriptor(target.kind == Target::Kind::stream ? opened.release() : to);
  if (error != 0) throw HostRefusal{target.name, "cannot write (close)", error};
  return true;
}

// The file beside the target, held by its folder and its name, removed
// on any failure or signal until it has been renamed into place.
class FileBeside {
 public:
  FileBeside(host::FileCalls& calls, const Target& target, const std::string& folder, const std::string& last)
      : calls_(calls) {
    const host::Opened held = host::open_folder(folder);
    if (held.error != 0) throw HostRefusal{target.name, "cannot create", held.error};
    folder_ = host::OwnedDescriptor(held.fd);
    const host::Opened created = calls_.create_beside(folder_.get(), last, temporary_);
    const std::string shown = shown_name(folder.empty() ? "./" : folder);
    if (created.error == EEXIST) {
      throw Stop{shown + ": cannot make a temporary file beside " + shown_name(last) +
                 ": each of the 100 names " + shown_name(temporary_.substr(0, temporary_.size() - 6)) +
                 ".0.tmp to .99.tmp is taken"};
    }
    if (created.error != 0)
      throw HostRefusal{shown, "cannot make a temporary file beside " + shown_name(last), created.error};
    fd_ = host::OwnedDescriptor(created.fd);
  }
  ~FileBeside() {
    if (!temporary_.empty()) discard();
  }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  int fd() const { return fd_.get(); }
  // Closes it now: the host's error number of the close, or 0.
  int close() { return fd_.open() ? calls_.close_descriptor(fd_.release()) : 0; }
  // Renames it over last, in its folder: then no longer this object's to remove.
  int rename_over(const std::string& last) {
    const int error = calls_.rename_over(folder_.get(), temporary_, last);
    if (error == 0) placed();
    return error;
  }

 private:
  void placed() {
    temporary_.clear();
    host::remove_on_signal(-1, "");
  }
  void discard() {
    close();
    calls_.remove_name(folder_.get(), temporary_);
    placed();
  }

  host::FileCalls& calls_;
  host::OwnedDescriptor folder_;
  host::OwnedDescriptor fd_;
  std::string temporary_;
};

// Why a folder's owner rule refused a rename over another user's file.
std::string sticky_reason(const host::PathFile& there, const std::string& folder) {
  const host::PathFile held = host::describe_path(folder.empty() ? "." : folder);
  if (held.error != 0 || (held.mode & 01000) == 0 || there.owner == ::geteuid()) return "";
  return " (it is another user's file, in a sticky folder where only its owner may replace it)";
}

// The help file written beside its final name, flushed to the disk and
// renamed over it; on any failure or signal, or when it is not accepted,
// the temporary file goes. It keeps the old file's owner and group where
// the host allows it, and its permissions.
bool build_in_place(host::FileCalls& calls, ByteSource& source, int count, const Target& target,
                    LineObserver* check, const Accept& accepted) {
  const std::string folder = host::folder_of(target.path);
  const std::string last = host::last_part_of(target.path);
  FileBeside beside(calls, target, folder, last);
  const bool exists = target.there.error == 0;
  if (exists) {
    const host::PathFile made = host::describe(beside.fd());
    if (made.owner != target.there.owner || made.group != target.there.group) {
      // Where the host refuses (an ordinary user rebuilding another's
      // file), the new file is this user's, with the old permissions.
      const int error = calls.set_owner(beside.fd(), target.there.owner, target.there.group);
      if (error != 0 && error != EPERM) throw HostRefusal{target.name, "cannot create (fchown)", error};
    }
    // After the owner, which may clear the set-ID bits.
    if (const int error = calls.set_mode(beside.fd(), target.there.mode); error != 0)
      throw HostRefusal{target.name, "cannot create (fchmod)", error};
  }
  build_into(source, count, Output{calls, beside.fd(), target.name, "cannot write", std::nullopt}, check);
  if (!accepted()) return false;
  if (const int error = calls.sync_to_disk(beside.fd()); error != 0)
    throw HostRefusal{target.name, "cannot write (fsync)", error};
  if (const int error = beside.close(); error != 0)
    throw HostRefusal{target.name, "cannot write (close)", error};
  if (const int error = beside.rename_over(last); error != 0) {
    const std::string why = error == EPERM && exists ? sticky_reason(target.there, folder) : "";
    throw HostRefusal{target.name, "cannot replace", error, why};
  }
  return true;
}

// The help file's calls go through calls.
struct Writing {
  host::FileCalls& calls;
  const Target& target;
};

bool build_to(const Writing& to, ByteSource& source, int count, LineObserver* check, const Accept& accepted) {
  return to.target.kind == Target::Kind::replaced
             ? build_in_place(to.calls, source, count, to.target, check, accepted)
             : build_to_stream(to.calls, source, count, to.target, check, accepted);
}

// The build with the check made in the same reading of the source: the
// findings are shown once the help file is complete and before it goes
// out, and an error among them stops it.
int check_while_building(ByteSource& source, std::optional<std::uint64_t> size, int count, const Writing& to,
                         const BuildRequest& request, const std::string& name) {
  SourceCheckPass pass(source, size, count, name, request.encoding);
  std::optional<SourceSummary> summary;
  const Accept accepted = [&] {
    const SourceCheck check = pass.finish();
    summary = check.summary;
    return report(check.findings, request, name);
  };
  bool done = false;
  try {
    done = build_to(to, pass.source(), count, &pass, accepted);
  } catch (const RunFailure&) {
    // What stops the build (a line too long, an entry past what an offset
    // reaches) is an error of the check, told where it stands.
    if (!accepted()) return not_built;
    throw;
  }
  if (!done) return not_built;
  if (request.verbose) say(format_summary(name, *summary));
  return built;
}

// A reading without the check: where quillix stops (a line too long, an
// entry past what an offset reaches) and a UTF-8 source's encoding errors
// are still told at their places, by the check's pass looking on; nothing
// else of the check is shown.
class UncheckedReading {
 public:
  UncheckedReading(ByteSource& raw, std::optional<std::uint64_t> size, std::optional<int> count,
                   const std::string& name, Encoding encoding)
      : pass_(raw, size, count, name, encoding), name_(name) {}
  ByteSource& source() { return pass_.source(); }
  LineObserver* observer() { return &pass_; }
  // Tells what the reading met that stops the build; true when that was anything.
  bool told() {
    bool stops = false;
    for (const Finding& finding : pass_.finish().findings) {
      if (finding.blocking == Blocking::none) continue;
      host::write_standard_error(format_finding(name_, finding) + "\n");
      stops = stops || finding.severity == Severity::error;
    }
    return stops;
  }
  // Reads with what: true once read well, false once what stops it is told.
  template <typename Read>
  bool read(Read&& what) {
    try {
      what();
    } catch (const RunFailure&) {
      if (told()) return false;
      throw;
    }
    return true;
  }

 private:
  SourceCheckPass pass_;
  const std::string& name_;
};

int run(const BuildRequest& request, host::FileCalls& calls) {
  host::remove_on_signal(-1, "");
  const bool from_standard_input = request.source == "-";
  const std::string name = source_name(request.source);
  if (from_standard_input && request.input_closed) throw HostRefusal{name, "cannot read", EBADF};
  host::OwnedDescriptor opened;
  if (!from_standard_input) {
    const host::Opened source = host::open_path(request.source, host::Access::read);
    if (source.error != 0) throw HostRefusal{name, "cannot open", source.error};
    opened = host::OwnedDescriptor(source.fd);
  }
  const int source_fd = from_standard_input ? 0 : opened.get();
  const host::PathFile described = host::describe(source_fd);
  if (described.error != 0) throw HostRefusal{name, "cannot open", described.error};
  if (described.directory) throw HostRefusal{name, "cannot open", EISDIR};
  // A name of standard input (/dev/stdin), when the program was started without it.
  if (request.input_closed && host::describe(STDIN_FILENO).identity == described.identity)
    throw HostRefusal{name, "cannot read", EBADF};
  const Target target = find_target(request, described);
  const Writing to{calls, target};
  // A named regular file has a known size and can be read again from its
  // start; standard input is read once from where it stands, so when it is
  // read twice (without the count given) it is kept for the build.
  const bool rereadable = described.regular && !from_standard_input;

  cli::DescriptorSource from_host = host_source(source_fd, name, described.char_device);
  std::optional<int> count = request.count;
  const std::optional<std::uint64_t> size =
      rereadable ? std::optional<std::uint64_t>(described.size) : std::nullopt;
  // With the count given, one reading of the source serves the check and
  // the build.
  if (request.check && count) return check_while_building(from_host, size, *count, to, request, name);
  if (request.verbose && !request.check)
    say("note: -v shows the check's summary, and --no-check makes no check");
  // Without it, the check (or the count of messages) reads first.
  std::optional<cli::DescriptorSource> from_copy;
  std::optional<SourceSummary> summary;
  const host::TemporaryFolder folder = host::temporary_folder();
  host::OwnedDescriptor kept;
  if (!count) {
    std::optional<KeptSource> keeping;
    ByteSource* raw = &from_host;
    if (!rereadable) raw = &keeping.emplace(from_host, create_kept(folder, kept), folder, name);
    long messages = 0;
    if (request.check) {
      const SourceCheck check = check_source(*raw, size, std::nullopt, name, request.encoding);
      if (!report(check.findings, request, name)) return not_built;
      messages = check.summary.messages;
      summary = check.summary;
    } else {
      UncheckedReading reading(*raw, size, std::nullopt, name, request.encoding);
      if (!reading.read([&] { messages = messages_of(reading.source(), reading.observer()); }) ||
          reading.told())
        return not_built;
    }
    if (messages > max_messages) {
      throw Stop{shown_name(name) + ": error: the source has " + std::to_string(messages) +
                 " messages, more than the 64 a help file's table holds: give the count with -n"};
    }
    count = static_cast<int>(messages);
    if (const int error = host::rewind(rereadable ? source_fd : kept.get()); error != 0)
      throw HostRefusal{name, "cannot read", error};
    if (!rereadable) from_copy.emplace(host_source(kept.get(), name, described.char_device));
  }
  ByteSource& raw = from_copy ? static_cast<ByteSource&>(*from_copy) : from_host;
  if (!request.check) {
    UncheckedReading reading(raw, size, count, name, request.encoding);
    const Accept encoded = [&] { return !reading.told(); };
    bool done = false;
    if (!reading.read([&] { done = build_to(to, reading.source(), *count, reading.observer(), encoded); }))
      return not_built;
    return done ? built : not_built;
  }
  EncodedSource read(raw, request.encoding);
  // Read without the check, the source is known to be well encoded only
  // once the build has read it.
  const Accept encoded = [&] { return encoded_well(read, request, name); };
  if (!build_to(to, read.bytes(), *count, nullptr, encoded)) return not_built;
  if (request.verbose && summary) say(format_summary(name, *summary));
  return built;
}

}  // namespace

std::string default_output(const std::string& source) {
  const std::size_t slash = source.rfind('/');
  const std::size_t last = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = source.rfind('.');
  // A leading dot names a hidden file, not an extension.
  const bool has_extension = dot != std::string::npos && dot > last;
  return (has_extension ? source.substr(0, dot) : source) + ".hlp";
}

int run_build(const BuildRequest& request, host::FileCalls& calls) {
  const std::string name = source_name(request.source);
  try {
    return run(request, calls);
  } catch (const HostRefusal& refused) {
    say(shown_name(refused.name) + ": " + refused.what + ": " + std::strerror(refused.error) + refused.why);
  } catch (const Stop& stop) {
    say(stop.text);
  } catch (const RunFailure& failed) {
    say(shown_name(name) + ": error: quillix stops on this source with \"" +
        std::string(failure_text(failed.number)) + "\"");
  } catch (const std::bad_alloc&) {
    // The memory reserve, given back, lets this be said; every file of the
    // build was given back on the way here.
    say("out of memory");
  }
  return not_built;
}

}  // namespace quillix
