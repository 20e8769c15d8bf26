/*
 * Takes the run through its steps in a fixed order, telling ending of each one before it starts.
 * The answers gather in one record that goes to the build once all three are in. Nothing is caught
 * here: what is thrown reaches main, which turns to the same ending.
 */
#include "app/main_run.h"

#include "app/questions.h"
#include "ending/run_ending.h"
#include "helpbuild/help_build.h"

namespace quillix {

void main_run(Console& console, OpenFiles& files, RunEnding& ending) {
  ending.enter_call_site(call_site::clear_screen);
  console.clear_screen();
  ending.enter_call_site(call_site::banner_title);
  console.print_line("Quillix File Generation Utility");
  ending.enter_call_site(call_site::banner_credit);
  console.print_line("by the Quillix developers");
  ending.enter_call_site(call_site::banner_date);
  console.print_line("April 1988");
  ending.enter_call_site(call_site::banner_blank);
  console.print_line(" ");

  AnswerRecord answers;
  ending.enter_call_site(call_site::ask_source);
  answers.source_name = ask_text(console, "Enter source file:");
  ending.enter_call_site(call_site::ask_target);
  answers.target_name = ask_text(console, "Enter target file:");
  ending.enter_call_site(call_site::ask_count);
  // Any 16-bit value can come back, zero and negatives included; an empty line gives 0.
  answers.message_count = ask_number(console, "Enter number of help messages:");

  ending.enter_call_site(call_site::build);
  build_help_file(files, answers);
  ending.enter_call_site(call_site::end_run);
  // This call must not return, as main_run is declared [[noreturn]].
  ending.end_run();
}

}  // namespace quillix
