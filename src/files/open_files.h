#pragma once
#include <optional>
#include <string_view>

#include "files/open_file.h"

namespace quillix {

inline constexpr int highest_file_number = 255;

// Opens name under file number for purpose. The name is examined first; the
// number must be free and lie in 1 to 255; the record length must be the
// default or positive. The first rule broken raises its failure and nothing
// is opened. An open for record update given the identity of the file it
// must find refuses any other existing file.
void open_file(int number, std::string_view name, OpenPurpose purpose,
               int record_length = default_record_length,
               std::optional<host::FileIdentity> expected = std::nullopt);

// The file open under number; "Bad file name or number" when none is.
OpenFile& open_file_number(int number);

// Closes the file under number, writing what it has buffered. Closing a
// number that is not open does nothing.
void close_file(int number);

// Closes every open file in number order. A file whose close fails is given
// up before its failure is raised, so a repeated call goes on with the rest.
void close_all_files();

}  // namespace quillix
