// The findings of quillix-build as the editors read them, with each editor
// run headless: vim's quickfix with its default errorformat opens the
// source at each finding's line and column, on the character the finding
// names, and Emacs' compilation-mode takes the same file, line and column.
// A message without a place is no place for either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quillix {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// A UTF-8 source as vim or nano saves it, with LF line ends, accents and a
// tab before the errors (the columns count bytes), a warning, and a
// carriage return alone.
const std::string source =
    "/\n"
    "prix\t\xC3\xA9 5 \xE2\x82\xAC\n"                // the euro sign at byte 11
    "/10 Ten\n"                                      // the blank the text starts with
    "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x97\x99\n"  // the quotes at 1 and 10, the glyph of LF at 14
    "line\rwith CR\r\n";                             // the carriage return at 5

// Where each finding stands, in their order, and the character there.
struct Place {
  long line;
  long column;
  std::string character;
};
const std::vector<Place> places = {
    {2, 11, "\xE2\x82\xAC"}, {3, 4, " "},  {4, 1, "\xE2\x80\x9C"}, {4, 10, "\xE2\x80\x9D"},
    {4, 14, "\xE2\x97\x99"}, {5, 5, "\r"},
};
const std::string no_place = "quillix-build: absent.txt: cannot open: No such file or directory";

// The findings of a build of help7.txt, then a message without a place, in
// errors.txt as make would show them.
void write_findings(const TempDir& dir) {
  write_file(dir.file("help7.txt"), source);
  const auto built = testing::run_command(
      {.directory = dir.path(), .arguments = {"--encoding=utf-8", "help7.txt"}, .program = QUILLIX_BUILD});
  ASSERT_EQ(built.exit_status, 1) << built.errors;
  const auto absent =
      testing::run_command({.directory = dir.path(), .arguments = {"absent.txt"}, .program = QUILLIX_BUILD});
  ASSERT_EQ(absent.errors, no_place + "\n");
  write_file(dir.file("errors.txt"), built.errors + absent.errors);
}

bool installed(const std::string& program) {
  return testing::run_shell("", "command -v " + program).exit_status == 0;
}

TEST(Editors, VimsQuickfixOpensTheSourceOnTheCharacterEachFindingNames) {
  if (!installed("vim")) GTEST_SKIP() << "vim is not installed (tools/setup installs it)";
  TempDir dir;
  write_findings(dir);
  // Each entry of the list as :cc opens it: the file, the cursor's line and
  // column, and the character under the cursor; an entry that is no place
  // as vim's "invalid".
  write_file(dir.file("places.vim"),
             "let s:out = []\n"
             "let s:list = getqflist()\n"
             "for s:i in range(len(s:list))\n"
             "  if !s:list[s:i].valid\n"
             "    call add(s:out, 'invalid: ' . s:list[s:i].text)\n"
             "    continue\n"
             "  endif\n"
             "  execute 'cc ' . (s:i + 1)\n"
             "  call add(s:out, expand('%:t') . ':' . line('.') . ':' . col('.') . ':' .\n"
             "        \\ matchstr(getline('.'), '\\%' . col('.') . 'c.'))\n"
             "endfor\n"
             "call writefile(s:out, 'places.txt')\n"
             "qall!\n");
  // No terminal, no vimrc, no viminfo: the default errorformat, ended by a
  // timeout should it ever wait.
  const auto vim = testing::run_command(
      {.directory = dir.path(),
       .arguments = {"60", "vim", "-Nu", "NONE", "-i", "NONE", "-es", "--cmd", "set encoding=utf-8", "-c",
                     "cfile errors.txt", "-c", "source places.vim"},
       .program = "timeout"});
  ASSERT_EQ(vim.exit_status, 0) << vim.errors;
  std::vector<std::string> expected;
  for (const Place& p : places) {
    expected.push_back("help7.txt:" + std::to_string(p.line) + ":" + std::to_string(p.column) + ":" +
                       p.character);
  }
  expected.push_back("invalid: " + no_place);
  EXPECT_EQ(lines_of(read_file(dir.file("places.txt"))), expected);
}

TEST(Editors, EmacsCompilationModeTakesEachFindingsFileLineAndColumn) {
  if (!installed("emacs")) GTEST_SKIP() << "Emacs is not installed (tools/setup installs emacs-nox)";
  TempDir dir;
  write_findings(dir);
  // The findings in a buffer in compilation-mode, parsed by its
  // compilation-error-regexp-alist: each line's file, line, column and
  // kind (2 an error, 1 a warning), or none.
  write_file(dir.file("places.el"),
             "(require 'compile)\n"
             "(let ((out '()))\n"
             "  (with-current-buffer (get-buffer-create \"*findings*\")\n"
             "    (insert-file-contents \"errors.txt\")\n"
             "    (compilation-mode)\n"
             "    (compilation--ensure-parse (point-max))\n"
             "    (goto-char (point-min))\n"
             "    (while (not (eobp))\n"
             "      (let ((message (get-text-property (line-beginning-position) 'compilation-message)))\n"
             "        (push (if message\n"
             "                  (let ((loc (compilation--message->loc message)))\n"
             "                    (format \"%s:%s:%s:%s\" (caar (compilation--loc->file-struct loc))\n"
             "                            (compilation--loc->line loc) (compilation--loc->col loc)\n"
             "                            (compilation--message->type message)))\n"
             "                (concat \"none: \" (buffer-substring (line-beginning-position)\n"
             "                                                  (line-end-position))))\n"
             "              out))\n"
             "      (forward-line 1)))\n"
             "  (with-temp-file \"places.txt\" (insert (mapconcat #'identity (nreverse out) \"\\n\"))))\n");
  const auto emacs = testing::run_command({.directory = dir.path(),
                                           .arguments = {"60", "emacs", "--batch", "-Q", "-l", "places.el"},
                                           .program = "timeout"});
  ASSERT_EQ(emacs.exit_status, 0) << emacs.errors;
  std::vector<std::string> expected;
  for (const Place& p : places) {
    const std::string kind = p.line == 3 ? "1" : "2";  // the warning, then errors
    expected.push_back("help7.txt:" + std::to_string(p.line) + ":" + std::to_string(p.column) + ":" + kind);
  }
  expected.push_back("none: " + no_place);
  EXPECT_EQ(lines_of(read_file(dir.file("places.txt"))), expected);
}

}  // namespace
}  // namespace quillix
