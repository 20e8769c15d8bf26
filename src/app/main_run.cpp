#include "app/main_run.h"

#include "app/questions.h"
#include "fail/failure_location.h"
#include "fail/run_ending.h"
#include "helpfile/help_build.h"

namespace quillix {

void main_run(Console& console) {
  enter_call_site(call_site::clear_screen);
  console.clear_screen();
  enter_call_site(call_site::banner_title);
  console.print_line("Quillix File Generation Utility");
  enter_call_site(call_site::banner_credit);
  console.print_line("by the Quillix developers");
  enter_call_site(call_site::banner_date);
  console.print_line("April 1988");
  enter_call_site(call_site::banner_blank);
  console.print_line(" ");

  AnswerRecord answers;
  enter_call_site(call_site::ask_source);
  answers.source_name = ask_text(console, "Enter source file:");
  enter_call_site(call_site::ask_target);
  answers.target_name = ask_text(console, "Enter target file:");
  enter_call_site(call_site::ask_count);
  answers.message_count = ask_number(console, "Enter number of help messages:");

  enter_call_site(call_site::build);
  build_help_file(answers);
  enter_call_site(call_site::end_run);
  end_run();
}

}  // namespace quillix
