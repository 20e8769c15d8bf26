#pragma once
#include <string>

#include "console/screen_model.h"

namespace quillix {

// An answer line as shown on the screen, starting where the prompt left the
// cursor and continuing on the next rows as printed text does. The answer's
// rows may reach above the scrolling area (its start scrolled off) or below
// it; after every change the window shows what it can hold of the answer:
// the cursor's row always, and as much of the end as the cursor's row
// leaves room for. An answer that grows past the last row scrolls the area
// as printed text does; a cursor that goes above row 1 brings the rows it
// is on back, the text before the answer on its first row (the prompt)
// with them. Only the cells that differ from what the screen shows are
// drawn again.
class AnswerView {
 public:
  // Starts the view at the screen's cursor.
  explicit AnswerView(ScreenModel& screen);

  // Brings the screen in step with the line and puts the cursor at index.
  void show(const std::string& line, std::size_t cursor);

  // Follows the screen to a new window size (or draws it again whole, the
  // size the same): the answer is taken off the screen, the screen resized
  // (which keeps the answer's first row in the scrolling area; a first row
  // that had scrolled off is row 1 now), and the answer drawn again where it
  // now stands.
  void resize_screen(int rows, int columns, const std::string& line, std::size_t cursor);

 private:
  // A screen position of the answer's cells, its row possibly outside the
  // scrolling area.
  struct Place {
    long long row;
    int column;  // C+1 for a pending wrap after the last character of a full row
  };
  // Linear cell number of index 0: (row-1)*C + (column-1), C the columns now.
  long long start() const;
  // Linear cell number of the first cell of the prompt's row.
  long long prompt_start() const;
  Place place_of(long long linear) const;
  // Where the cursor stands at index of a line of length characters.
  Place cursor_place(std::size_t index, std::size_t length) const;
  // The last row of the answer's characters and the cursor at the place given.
  long long end_row(const std::string& line, Place cursor) const;
  // What the cell with the linear number (on the prompt's row or below)
  // shows for the line: the prompt before the answer, the answer's
  // character, or a blank.
  std::uint8_t shown_at(long long linear, const std::string& line) const;
  // Moves the answer on the screen so that the cursor's row, and as much of
  // the end as that allows, lies in the scrolling area.
  void bring_into_view(const std::string& line, std::size_t cursor);
  // Draws rows first..last (limited to the scrolling area) from the line,
  // sending only the cells that differ.
  void draw_rows(long long first, long long last, const std::string& line);

  ScreenModel& screen_;
  long long start_row_;  // may fall above row 1 once the start scrolled off
  int start_column_;     // C+1 when the prompt filled its last row
  // The prompt's row before the answer, as it was when the answer began.
  std::string prompt_;
  // The last row that shows answer cells, or did since they were last drawn.
  long long drawn_to_row_;
};

}  // namespace quillix
