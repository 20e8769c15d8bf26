#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"
#include "format/message_table.h"

namespace quillix {

// What the build writes, shared by the build itself and by the checks that
// compare a help file with what the build would make.

// The run of blanks that holds the table's place. A count outside what the
// tables can hold (any negative count, also one whose 16-bit product 4 x N
// wraps to a non-negative value, and any count above 64) raises "Illegal
// function call".
std::string placeholder_for(int count);

// One record of the table pass: its number (from 1) and its 16-bit value.
struct TableRecord {
  long record;
  std::uint16_t value;
};
class LineObserver;

// The copy pass's loop: every line of the source, in order, handed to
// write followed by its CR LF, and accounted for in the table; and shown
// to the observer, when there is one, as it is read.
void copy_lines(ByteSource& source, MessageTable& table, const std::function<void(std::string_view)>& write,
                LineObserver* observer = nullptr);

// Reads the rest of a source as the copy pass would, writing nothing, as
// far as the build reads: to its end, a byte 26, or a line too long.
void read_through(ByteSource& source);

// The records the table pass writes for count entries, in order: offset
// then length of each. An entry whose text lies beyond what a 16-bit
// offset reaches raises "Overflow" before any record.
std::vector<TableRecord> table_records(const MessageTable& table, int count);

// The table pass's records as the bytes they put over the placeholder:
// table_size(count) bytes, each 16-bit value low byte first.
std::string table_bytes(const MessageTable& table, int count);

// The whole help file the build makes from a help source with a count, or
// the run failure it stops with.
std::string build_image(ByteSource& source, std::int16_t count);

}  // namespace quillix
