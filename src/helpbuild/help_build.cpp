#include "helpbuild/help_build.h"

#include <optional>
#include <string>
#include <vector>

#include "files/open_files.h"
#include "format/help_layout.h"
#include "format/message_table.h"

namespace quillix {
namespace {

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
  const auto first_position = static_cast<std::int16_t>(table_size(answers.message_count));
  const std::string blanks = placeholder_for(answers.message_count);
  help_file.write(reinterpret_cast<const std::uint8_t*>(blanks.data()), blanks.size());

  MessageTable table(first_position);
  copy_lines(files.file(help_source_number), table, [&](std::string_view bytes) {
    help_file.write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  });
  const std::optional<host::FileIdentity> written = help_file.identity();
  files.close(help_file_number);
  files.close(help_source_number);
  return CopyResult{table, written};
}

void table_pass(OpenFiles& files, const AnswerRecord& answers, const CopyResult& copied) {
  files.open(help_file_number, answers.target_name, OpenPurpose::record_update, record_length_of_table,
             copied.written);
  OpenFile& help_file = files.file(help_file_number);
  // The records run from 1 on, side by side: offset then length of each
  // entry.
  std::vector<std::uint16_t> values;
  for (const TableRecord& r : table_records(copied.table, answers.message_count)) values.push_back(r.value);
  help_file.write_records(1, values);
  files.close(help_file_number);
}

}  // namespace

void build_help_file(OpenFiles& files, const AnswerRecord& answers) {
  const CopyResult copied = copy_pass(files, answers);
  table_pass(files, answers, copied);
}

}  // namespace quillix
