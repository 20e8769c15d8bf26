#include "inspect/author_tools.h"

#include <cstring>

#include "bytes/byte_source.h"
#include "cli/descriptor_source.h"
#include "cli/presentation.h"
#include "format/help_file_verify.h"
#include "format/help_layout.h"
#include "format/source_check.h"

namespace quillix::inspect {
namespace {

using cli::format_finding;
using cli::format_summary;
using cli::shown_name;
using cli::source_name;

// An input file read once from where it stands, as a help source or a help
// file; a refused read names the file.
cli::DescriptorSource read_from(const host::InputFile& file, const std::string& path) {
  return cli::DescriptorSource(file.descriptor(), file.char_device(), [&path](int error) {
    throw ReadError{path, error};
  });
}

// A help source by its name: "-" is standard input.
host::InputFile open_source(const std::string& path) {
  return path == "-" ? host::InputFile::standard_input() : host::InputFile(path);
}

}  // namespace

int check(Output& out, const std::string& path, std::optional<int> count, bool strict, Encoding encoding) {
  const std::string name = source_name(path);
  host::InputFile source = open_source(path);
  if (source.error() != 0) return cannot_read(out, name, std::strerror(source.error()));
  cli::DescriptorSource bytes = read_from(source, name);
  const SourceCheck result = check_source(bytes, source.size(), count, name, encoding);
  for (const Finding& finding : result.findings) print(out, "%s\n", format_finding(name, finding).c_str());
  print(out, "%s\n", format_summary(name, result.summary).c_str());
  const bool failed = result.has(Severity::error) || (strict && result.has(Severity::warning));
  return failed ? some_unreadable : all_readable;
}

int verify(Output& out, const std::string& path, int count, const std::string& source_path,
           Encoding encoding) {
  const std::string name = source_name(source_path);
  host::InputFile source = open_source(source_path);
  if (source.error() != 0) return cannot_read(out, name, std::strerror(source.error()));
  host::InputFile help_file(path);
  if (help_file.error() != 0) return cannot_read(out, path, std::strerror(help_file.error()));
  cli::DescriptorSource source_bytes = read_from(source, name);
  EncodedSource encoded(source_bytes, encoding);
  cli::DescriptorSource help_file_bytes = read_from(help_file, path);
  Verdict verdict = verify_help_file(help_file_bytes, help_file.size(), encoded.bytes(), count);
  if (encoding == Encoding::utf8 && verdict.kind != Verdict::Kind::as_built) {
    // The comparison may have stopped early; whether the build makes
    // anything at all is told by the rest of the source.
    read_through(encoded.bytes());
  }
  if (encoded.failed()) {
    // The build makes nothing of such a source: its errors, at their places.
    const Utf8Source& decoded = *encoded.decoder();
    for (const Finding& finding : encoding_findings(decoded))
      print(out, "%s\n", format_finding(name, finding).c_str());
    verdict = Verdict{};
    verdict.kind = Verdict::Kind::not_encoded;
    verdict.file_value = static_cast<unsigned>(decoded.errors().size() + decoded.unlisted_errors());
  }
  std::string line = cli::describe(verdict, shown_name(path), shown_name(name), count);
  // An entry that differs is read as an application reads it: a run that
  // stopped, or a count larger than the file's, is said as such.
  if (verdict.kind == Verdict::Kind::entry_differs) {
    HelpTable table;
    const auto k = static_cast<unsigned>(verdict.position / table_entry_size + 1);
    if (table.open(help_file.descriptor(), static_cast<unsigned>(count)) == QXH_OK && !table.row(k).missing &&
        !table.row(k).readable()) {
      line += " (" + table.unreadable(k) + ")";
    }
  }
  print(out, "%s\n", line.c_str());
  return verdict.kind == Verdict::Kind::as_built ? all_readable : some_unreadable;
}

int recover(Output& out, host::InputFile& file, const std::string& path, const HelpTable& table,
            Encoding encoding) {
  Recovery recovery;
  if (file.size()) {
    cli::DescriptorSource help_file = read_from(file, path);
    recovery = recover_source(help_file, static_cast<int>(table.count()), encoding,
                              [&](std::string_view bytes) { return out.write(bytes); });
  }
  // The source is said to be recovered only once all of it is written.
  if (out.finish() != 0) return usage_error;
  say(out, std::string("the help source recovered with ") + (encoding == Encoding::utf8 ? "LF" : "CR LF") +
               " line ends; NUL bytes and anything after a byte 26 in the original are not in a help file");
  const std::string file_name = shown_name(path);
  for (const RecoveryGap& gap : recovery.gaps) {
    say(out, file_name + ": position " + std::to_string(gap.position) + " (line " + std::to_string(gap.line) +
                 ", column " + std::to_string(gap.column) + " of the source): " + gap.text);
  }
  if (recovery.unlisted > 0) say(out, std::to_string(recovery.unlisted) + " more such bytes are not listed");
  if (!recovery.table_difference.empty()) {
    say(out, file_name + ": the table is not the one its body gives: " + recovery.table_difference);
  }
  if (!table.all_readable()) {
    say(out, "the table does not fit its body: the source may not be all there");
    return some_unreadable;
  }
  return recovery.complete() ? all_readable : some_unreadable;
}

}  // namespace quillix::inspect
