#pragma once
#include <cstdint>
#include <string>

namespace quillix {

// The three answers of the dialogue, handed to the help file build.
struct AnswerRecord {
  std::string source_name;
  std::string target_name;
  std::int16_t message_count = 0;
};

}  // namespace quillix
