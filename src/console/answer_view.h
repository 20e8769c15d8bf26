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

  // Follows the screen to a new window size: the answer is taken off the
  // screen, the screen resized (which keeps the answer's first row in the
  // scrolling area), and the answer drawn again from its start.
  void resize_screen(int rows, int columns, const std::string& line, std::size_t cursor);

 private:
  // Linear cell number of index 0: (row-1)*C + (column-1), C the columns now.
  long long start() const;
  void draw(std::size_t index, std::uint8_t ch);
  void place_cursor(std::size_t index, std::size_t length);
  // Scrolls the scrolling area until the cell with the linear number lies on it.
  void scroll_for(long long linear);

  ScreenModel& screen_;
  int start_row_;     // may fall above row 1 once the start scrolled off
  int start_column_;  // C+1 when the prompt filled its last row
  std::string shown_;
};

}  // namespace quillix
