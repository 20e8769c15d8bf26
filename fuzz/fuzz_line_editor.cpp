// The line editor and its view on a small screen, fed any key stream: the
// line never exceeds 255 characters, the cursor index stays within the line,
// the screen's cursor stays on the screen and off the bottom row (a screen
// of one row has none), and the character at the cursor is shown there,
// also after the window changes size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/answer_view.h"
#include "console/key.h"
#include "console/line_editor.h"
#include "console/screen_model.h"

namespace {

// Each input byte pair is a key: the first picks the key code, the second
// is the character for a character key.
quillix::Key key_from(std::uint8_t code, std::uint8_t ch) {
  const auto key_code = quillix::key_codes[code % quillix::key_codes.size()].code;
  return quillix::Key{key_code, ch};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  quillix::terminal::NullSink sink;
  const int rows = 1 + data[0] % 25;  // one row: no bottom row
  quillix::ScreenModel screen(rows, 1 + data[1] % 100, sink);
  screen.place_cursor(1 + data[0] % rows, 1 + data[1] % (screen.columns() + 1));
  quillix::LineEditor editor;
  editor.reset();
  quillix::AnswerView view(screen);
  for (std::size_t i = 2; i + 1 < size; i += 2) {
    const quillix::Key key = key_from(data[i], data[i + 1]);
    if (key.code == quillix::KeyCode::interrupt) continue;
    if (key.code == quillix::KeyCode::key_labels) {
      screen.set_key_labels(!screen.key_labels_shown());
      continue;
    }
    if (key.code == quillix::KeyCode::enter) {
      // Enter stands for a window that changes size, to a size its byte gives.
      view.resize_screen(1 + key.ch % 25, 1 + key.ch * 7 % 100, editor.line(), editor.cursor());
    } else {
      editor.apply(key);
      view.show(editor.line(), editor.cursor());
    }
    const int columns = screen.columns();
    if (editor.line().size() > quillix::longest_answer) std::abort();
    if (editor.cursor() > editor.line().size()) std::abort();
    if (screen.cursor_row() < 1 || screen.cursor_row() > screen.last_scrolling_row()) std::abort();
    if (screen.cursor_column() < 1 || screen.cursor_column() > columns + 1) std::abort();
    // The character under the cursor is shown there, and the last one
    // before a pending wrap in the row's last column.
    const std::string& line = editor.line();
    const std::size_t index = editor.cursor();
    if (screen.cursor_column() <= columns && index < line.size() &&
        screen.cell(screen.cursor_row(), screen.cursor_column()) != static_cast<std::uint8_t>(line[index])) {
      std::abort();
    }
    if (screen.cursor_column() > columns && index > 0 &&
        screen.cell(screen.cursor_row(), columns) != static_cast<std::uint8_t>(line[index - 1])) {
      std::abort();
    }
  }
  return 0;
}
