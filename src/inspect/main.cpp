// quillix-inspect: reads a help file the way an application's help routine
// does, through libquillix-help: its table, one message, the table as JSON,
// a message as the screen shows it, the help source back. Beside that it
// checks a help source before it is built, and verifies a help file against
// the source it came from. The program is inspect/command.h; here its
// objects are made and joined.
#include "cli/streams.h"
#include "inspect/command.h"

int main(int argc, char** argv) {
  quillix::cli::StandardStreams streams;
  return quillix::inspect::run(streams, argc, argv);
}
