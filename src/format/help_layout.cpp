/*
 * Lays out the help file as a blank table, then the source's lines, then the table's real words
 * put over the blanks. copy_lines hands the same lines to the writer and to the MessageTable, so
 * table_records and table_bytes give the final entries only once the copy has ended. For true
 * offsets the MessageTable must start at table_size(count), where the first line lands.
 */
#include "format/help_layout.h"

#include "failure/run_failure.h"
#include "format/help_format.h"
#include "format/source_reader.h"

namespace quillix {
namespace {

// The next line read one at a time; a line too long for the build is shown
// to the observer before the failure goes on.
std::string_view next_line(SourceReader& reader, LineObserver* observer) {
  if (observer == nullptr) return reader.read_line();
  try {
    return reader.read_line();
  } catch (const RunFailure&) {
    observer->line_too_long(reader);
    throw;
  }
}

}  // namespace

std::string placeholder_for(int count) {
  if (count < 0 || count > max_messages) raise_failure(Failure::illegal_function_call);
  return std::string(table_size(count), static_cast<char>(placeholder_byte));
}

void copy_lines(ByteSource& source, MessageTable& table, const std::function<void(std::string_view)>& write,
                LineObserver* observer) {
  SourceReader reader(source);
  while (!reader.at_end()) {
    // Lines that end in CR LF are written as they stand, many at a time.
    const std::string_view run = reader.take_crlf_lines([&](std::string_view line) {
      table.add_line(line);
      if (observer != nullptr) observer->line_read(line, reader);
    });
    if (!run.empty()) {
      // The run already holds its CR LFs, so none are added here.
      write(run);
      continue;
    }
    const std::string_view line = next_line(reader, observer);
    if (observer != nullptr) observer->line_read(line, reader);
    write(line);
    // Written even after a last line that had no line end, because add_line counts two bytes for
    // it.
    write("\r\n");
    table.add_line(line);
  }
  if (observer != nullptr) observer->source_ended(reader);
}

void read_through(ByteSource& source) {
  MessageTable table(0);
  try {
    copy_lines(source, table, [](std::string_view) {});
  } catch (const RunFailure&) {
    // A line too long: the build reads no further.
  }
}

std::vector<TableRecord> table_records(const MessageTable& table, int count) {
  for (int k = 1; k <= count; ++k) {
    if (table.beyond_reach(k)) raise_failure(Failure::overflow);
  }
  std::vector<TableRecord> records;
  for (int k = 1; k <= count; ++k) {
    const TableEntry entry = table.entry(k);
    records.push_back({offset_record(k), entry.offset});
    records.push_back({length_record(k), entry.length});
  }
  return records;
}

std::string table_bytes(const MessageTable& table, int count) {
  const std::vector<TableRecord> records = table_records(table, count);
  std::string bytes(records.size() * record_length_of_table, '\0');
  for (const TableRecord& r : records) {
    // Records count from 1 and take two bytes: entry 2's length is record 4, which fills bytes 6
    // and 7.
    const auto at = static_cast<std::size_t>(r.record - 1) * record_length_of_table;
    bytes[at] = static_cast<char>(r.value & 0xFF);
    bytes[at + 1] = static_cast<char>(r.value >> 8);
  }
  return bytes;
}

std::string build_image(ByteSource& source, std::int16_t count) {
  std::string image = placeholder_for(count);
  // The cast cannot wrap: placeholder_for has already refused counts outside 0 to 64, so the value
  // is at most 256.
  MessageTable table(static_cast<std::int16_t>(table_size(count)));
  copy_lines(source, table, [&](std::string_view bytes) { image.append(bytes); });
  const std::string table_part = table_bytes(table, count);
  // Both parts have the same size, so the body behind the table does not move.
  image.replace(0, table_part.size(), table_part);
  return image;
}

}  // namespace quillix
