#pragma once
#include <string>

#include "console/screen_model.h"

namespace quillix {

// An answer line as shown on the screen, starting where the prompt left the
// cursor and continuing on the next rows as printed text does. It keeps
// what it last drew, so that after a change only the rest of the line from
// the first changed character is redrawn and freed cells are blanked.
class AnswerView {
 public:
  // Starts the view at the screen's cursor.
  explicit AnswerView(ScreenModel& screen);

  // Brings the screen in step with the line and puts the cursor at index.
  void show(const std::string& line, std::size_t cursor);

 private:
  // Screen position of index i: cursor form (a pending wrap at the end of a
  // full row) or cell form (always a real cell, scrolling as needed).
  void draw(std::size_t index, std::uint8_t ch);
  void place_cursor(std::size_t index, std::size_t length);
  void scroll_for(long long linear);

  ScreenModel& screen_;
  long long start_;                // linear cell number of index 0: (row-1)*C + (column-1)
  bool starts_with_pending_wrap_;  // the prompt filled its last row
  std::string shown_;
};

}  // namespace quillix
