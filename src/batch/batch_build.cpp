#include "batch/batch_build.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"
#include "failure/failure_table.h"
#include "failure/run_failure.h"
#include "format/help_format.h"
#include "format/help_layout.h"
#include "format/message_table.h"
#include "format/source_check.h"
#include "format/source_encoding.h"
#include "format/source_reader.h"
#include "platform/batch_files.h"
#include "platform/host_file.h"
#include "platform/standard_streams.h"

namespace quillix {
namespace {

constexpr std::size_t block_size = std::size_t{64} * 1024;
const std::string standard_output_name = "<stdout>";

// A host call refused: the file's name as the user gave it, what could not
// be done, and the host's error number.
struct HostRefusal {
  std::string name;
  const char* what;
  int error;
};

// A message of the run, already in its final form but for the program's name.
struct Stop {
  std::string text;
};

// A message without a place in the source, under the program's name.
void say(const std::string& text) { host::write_standard_error("quillix-build: " + text + "\n"); }

// A descriptor the run opened, closed when it goes (-1 for none).
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  void take(int fd) {
    close();
    fd_ = fd;
  }
  // Closes it now: the host's error number of the close, or 0.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 ? host::close_descriptor(fd) : 0;
  }

 private:
  int fd_;
};

// The source as it is read: from a host descriptor in large blocks.
class HostSource final : public ByteSource {
 public:
  HostSource(int fd, const std::string& name, bool char_device)
      : fd_(fd), name_(name), char_device_(char_device) {}
  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    const host::Transferred got = host::read_waiting(fd_, buffer, size);
    if (got.error != 0) throw HostRefusal{name_, "cannot read", got.error};
    return got.bytes;
  }
  std::size_t read_size() const override { return block_size; }
  // A device's byte 26 is an ordinary byte, as the build takes it.
  bool ctrl_z_ends_input() const override { return !char_device_; }

 private:
  int fd_;
  const std::string& name_;
  bool char_device_;
};

// A source that cannot be read twice (a pipe, a device) is kept in an
// unnamed file as the check reads it, and the build reads that copy.
class KeptSource final : public ByteSource {
 public:
  KeptSource(ByteSource& source, int copy, const std::string& name)
      : source_(source), copy_(copy), name_(name) {}
  std::size_t read_some(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t n = source_.read_some(buffer, size);
    const host::Transferred put = host::write_all(copy_, buffer, n);
    if (put.error != 0) throw HostRefusal{name_, "cannot keep a copy", put.error};
    return n;
  }
  std::size_t read_size() const override { return source_.read_size(); }
  bool ctrl_z_ends_input() const override { return source_.ctrl_z_ends_input(); }

 private:
  ByteSource& source_;
  int copy_;
  const std::string& name_;
};

// The help file's bytes, written in blocks of 64 KiB in order.
class BlockWriter {
 public:
  BlockWriter(int fd, const std::string& name) : fd_(fd), name_(name) { buffer_.reserve(block_size); }
  void write(std::string_view bytes) {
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
    const host::Transferred done = host::write_all(fd_, bytes.data(), bytes.size());
    if (done.error != 0) throw HostRefusal{name_, "cannot write", done.error};
  }
  int fd_;
  const std::string& name_;
  std::string buffer_;
};

// The build itself, with the format's own code: the placeholder, the copy
// of every line behind it (shown to the check too, when it is made in the
// same reading), then the table over the placeholder in one write.
void build_into(ByteSource& source, int count, int fd, const std::string& name, LineObserver* check) {
  BlockWriter out(fd, name);
  out.write(placeholder_for(count));
  MessageTable table(static_cast<std::int16_t>(table_size(count)));
  copy_lines(
      source, table, [&](std::string_view bytes) { out.write(bytes); }, check);
  out.flush();
  const std::string entries = table_bytes(table, count);
  if (entries.empty()) return;
  const host::Transferred done = host::write_all_at(fd, 0, entries.data(), entries.size());
  if (done.error != 0) throw HostRefusal{name, "cannot write", done.error};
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
long messages_of(ByteSource& source) {
  MessageTable table(0);
  copy_lines(source, table, [](std::string_view) {});
  return table.marker_count();
}

// The help file the build writes: where, and what stands there now.
struct Target {
  std::string name;        // as the user gave it
  std::string path;        // the file itself, through any symbolic links
  bool to_stream = false;  // standard output, or a file that is not a regular one
  bool exists = false;
  unsigned mode = 0;
};

Target find_target(const BuildRequest& request, const host::FileIdentity& source) {
  Target target;
  target.name = request.output.value_or(default_output(request.source));
  if (target.name == "-") {
    target.to_stream = true;
    return target;
  }
  target.path = host::resolve_links(target.name);
  const host::PathFile there = host::describe_path(target.path);
  if (there.error != 0) return target;  // nothing there: it is made; else its creation says why not
  if (there.identity == source) {
    throw Stop{shown_name(target.name) + ": cannot create: it is the source " +
               shown_name(source_name(request.source))};
  }
  if (there.directory) throw HostRefusal{target.name, "cannot create", EISDIR};
  target.exists = true;
  target.mode = there.mode;
  target.to_stream = !there.regular;
  return target;
}

// Writes the image built in an unnamed file whole to a descriptor: standard
// output, or a device or pipe named as the help file.
void copy_whole(int from, int to, const std::string& name) {
  if (const int error = host::rewind(from); error != 0) throw HostRefusal{name, "cannot write", error};
  std::vector<char> block(block_size);
  for (;;) {
    const host::Transferred got = host::read_some(from, block.data(), block.size());
    if (got.error != 0) throw HostRefusal{name, "cannot write", got.error};
    if (got.bytes == 0) return;
    const host::Transferred put = host::write_all(to, block.data(), got.bytes);
    if (put.error != 0) throw HostRefusal{name, "cannot write", put.error};
  }
}

// Whether the help file built goes out, asked once it is complete: false
// when the check made in the same reading stops it.
using Accept = std::function<bool()>;

bool build_to_stream(ByteSource& source, int count, const Target& target, LineObserver* check,
                     const Accept& accepted) {
  const host::Opened image = host::create_unnamed();
  if (image.error != 0) throw HostRefusal{"$TMPDIR", "cannot create a temporary file", image.error};
  Descriptor image_fd(image.fd);
  const std::string& name = target.name == "-" ? standard_output_name : target.name;
  build_into(source, count, image_fd.get(), name, check);
  if (!accepted()) return false;
  if (target.name == "-") {
    copy_whole(image_fd.get(), 1, name);
    return true;
  }
  const host::Opened device = host::open_path(target.path, host::Access::write);
  if (device.error != 0) throw HostRefusal{target.name, "cannot open", device.error};
  Descriptor device_fd(device.fd);
  copy_whole(image_fd.get(), device_fd.get(), name);
  if (const int error = device_fd.close(); error != 0) throw HostRefusal{name, "cannot write", error};
  return true;
}

// The help file written beside its final name, flushed to the disk and
// renamed over it; on any failure or signal, or when it is not accepted,
// the temporary file goes.
bool build_in_place(ByteSource& source, int count, const Target& target, LineObserver* check,
                    const Accept& accepted) {
  std::string temporary;
  const host::Opened created = host::create_beside(target.path, temporary);
  if (created.error != 0) throw HostRefusal{target.name, "cannot create", created.error};
  Descriptor fd(created.fd);
  const auto discard = [&] {
    fd.close();
    host::remove_name(temporary);
    host::remove_on_signal("");
  };
  try {
    if (target.exists) {
      // The new file keeps the old one's permissions.
      if (const int error = host::set_mode(fd.get(), target.mode); error != 0)
        throw HostRefusal{target.name, "cannot create", error};
    }
    build_into(source, count, fd.get(), target.name, check);
    if (!accepted()) {
      discard();
      return false;
    }
    if (const int error = host::sync_to_disk(fd.get()); error != 0)
      throw HostRefusal{target.name, "cannot write", error};
    if (const int error = fd.close(); error != 0) throw HostRefusal{target.name, "cannot write", error};
    if (const int error = host::rename_over(temporary, target.path); error != 0)
      throw HostRefusal{target.name, "cannot replace", error};
    host::remove_on_signal("");
    return true;
  } catch (...) {
    discard();
    throw;
  }
}

// The build with the check made in the same reading of the source: the
// findings are shown once the help file is complete and before it goes
// out, and an error among them stops it.
int check_while_building(ByteSource& source, std::optional<std::uint64_t> size, int count,
                         const Target& target, const BuildRequest& request, const std::string& name) {
  SourceCheckPass pass(source, size, count, name, request.encoding);
  std::optional<SourceSummary> summary;
  const Accept accepted = [&] {
    const SourceCheck check = pass.finish();
    summary = check.summary;
    return report(check.findings, request, name);
  };
  bool done = false;
  try {
    done = target.to_stream ? build_to_stream(pass.source(), count, target, &pass, accepted)
                            : build_in_place(pass.source(), count, target, &pass, accepted);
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

int run(const BuildRequest& request) {
  host::remove_on_signal("");
  const bool from_standard_input = request.source == "-";
  const std::string name = source_name(request.source);
  Descriptor opened;
  if (!from_standard_input) {
    const host::Opened source = host::open_path(request.source, host::Access::read);
    if (source.error != 0) throw HostRefusal{name, "cannot open", source.error};
    opened.take(source.fd);
  }
  const int source_fd = from_standard_input ? 0 : opened.get();
  const host::PathFile described = host::describe_descriptor(source_fd);
  if (described.error != 0) throw HostRefusal{name, "cannot open", described.error};
  if (described.directory) throw HostRefusal{name, "cannot open", EISDIR};
  const Target target = find_target(request, described.identity);
  // A named regular file has a known size and can be read again from its
  // start; standard input is read once from where it stands, so when it is
  // read twice (without the count given) it is kept for the build.
  const bool rereadable = described.regular && !from_standard_input;

  HostSource from_host(source_fd, name, described.char_device);
  std::optional<int> count = request.count;
  const std::optional<std::uint64_t> size =
      rereadable ? std::optional<std::uint64_t>(described.size) : std::nullopt;
  // With the count given, one reading of the source serves the check and
  // the build.
  if (request.check && count) return check_while_building(from_host, size, *count, target, request, name);
  // Without it, the check (or the count of messages) reads first.
  std::optional<HostSource> from_copy;
  std::optional<SourceSummary> summary;
  Descriptor kept;
  if (!count) {
    std::optional<KeptSource> keeping;
    ByteSource* raw = &from_host;
    if (!rereadable) {
      const host::Opened copy = host::create_unnamed();
      if (copy.error != 0) throw HostRefusal{"$TMPDIR", "cannot create a temporary file", copy.error};
      kept.take(copy.fd);
      raw = &keeping.emplace(from_host, copy.fd, name);
    }
    long messages = 0;
    if (request.check) {
      const SourceCheck check = check_source(*raw, size, std::nullopt, name, request.encoding);
      if (!report(check.findings, request, name)) return not_built;
      messages = check.summary.messages;
      summary = check.summary;
    } else {
      EncodedSource read(*raw, request.encoding);
      messages = messages_of(read.bytes());
      if (!encoded_well(read, request, name)) return not_built;
    }
    if (messages > max_messages) {
      throw Stop{shown_name(name) + ": error: the source has " + std::to_string(messages) +
                 " messages, more than the 64 a help file's table holds: give the count with -n"};
    }
    count = static_cast<int>(messages);
    if (const int error = host::rewind(rereadable ? source_fd : kept.get()); error != 0)
      throw HostRefusal{name, "cannot read", error};
    if (!rereadable) from_copy.emplace(kept.get(), name, described.char_device);
  }
  ByteSource& raw = from_copy ? static_cast<ByteSource&>(*from_copy) : from_host;
  EncodedSource read(raw, request.encoding);
  // Read without the check, the source is known to be well encoded only
  // once the build has read it.
  const Accept encoded = [&] { return encoded_well(read, request, name); };
  const bool done = target.to_stream ? build_to_stream(read.bytes(), *count, target, nullptr, encoded)
                                     : build_in_place(read.bytes(), *count, target, nullptr, encoded);
  if (!done) return not_built;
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

int run_build(const BuildRequest& request) {
  const std::string name = source_name(request.source);
  try {
    return run(request);
  } catch (const HostRefusal& refused) {
    say(shown_name(refused.name) + ": " + refused.what + ": " + std::strerror(refused.error));
  } catch (const Stop& stop) {
    say(stop.text);
  } catch (const RunFailure& failed) {
    say(shown_name(name) + ": error: quillix stops on this source with \"" +
        std::string(failure_text(failed.number)) + "\"");
  }
  return not_built;
}

}  // namespace quillix
