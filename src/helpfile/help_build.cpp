#include "helpfile/help_build.h"

#include <optional>
#include <string>

#include "fail/run_failure.h"
#include "files/open_files.h"
#include "helpfile/message_table.h"
#include "helpfile/source_reader.h"

namespace quillix {
namespace {

// Writes the run of blanks that holds the table's place. A count outside
// what the tables can hold (any negative count, also one whose 16-bit
// product 4 x N wraps to a non-negative value, and any count above 64) is
// refused before a byte is written.
void write_placeholder(OpenFile& help_file, int count) {
  if (count < 0 || count > max_messages) raise_failure(Failure::illegal_function_call);
  const std::string blanks(static_cast<std::size_t>(count) * table_entry_size, placeholder_byte);
  help_file.write(reinterpret_cast<const std::uint8_t*>(blanks.data()), blanks.size());
}

// What the copy pass leaves for the table pass: the located messages and
// the identity of the file it wrote, which the reopen must find again.
struct CopyResult {
  MessageTable table;
  std::optional<host::FileIdentity> written;
};

CopyResult copy_pass(OpenFiles& files, const AnswerRecord& answers) {
  files.open(help_source_number, answers.source_name, OpenPurpose::read);
  files.open(help_file_number, answers.target_name, OpenPurpose::write);
  OpenFile& help_file = files.file(help_file_number);
  const auto first_position = static_cast<std::int16_t>(4 * answers.message_count);
  write_placeholder(help_file, answers.message_count);

  MessageTable table(first_position);
  SourceReader source(files.file(help_source_number));
  static constexpr std::uint8_t line_end[] = {'\r', '\n'};
  while (!source.at_end()) {
    const std::string_view line = source.read_line();
    help_file.write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    help_file.write(line_end, sizeof line_end);
    table.add_line(line);
  }
  const std::optional<host::FileIdentity> written = help_file.identity();
  files.close(help_file_number);
  files.close(help_source_number);
  return CopyResult{table, written};
}

void table_pass(OpenFiles& files, const AnswerRecord& answers, const CopyResult& copied) {
  files.open(help_file_number, answers.target_name, OpenPurpose::record_update, record_length_of_table,
             copied.written);
  const MessageTable& table = copied.table;
  OpenFile& help_file = files.file(help_file_number);
  const int count = answers.message_count;
  for (int k = 1; k <= count; ++k) {
    if (table.beyond_reach(k)) raise_failure(Failure::overflow);
  }
  for (int k = 1; k <= count; ++k) {
    const TableEntry entry = table.entry(k);
    help_file.write_record(offset_record(k), entry.offset);
    help_file.write_record(length_record(k), entry.length);
  }
  files.close(help_file_number);
}

}  // namespace

void build_help_file(OpenFiles& files, const AnswerRecord& answers) {
  const CopyResult copied = copy_pass(files, answers);
  table_pass(files, answers, copied);
}

}  // namespace quillix
