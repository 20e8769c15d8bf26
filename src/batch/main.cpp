// quillix-build: builds a help file from the command line, as make and CI
// run it: the same build as quillix's, after the same check as
// quillix-inspect --check, written beside its final name and renamed into
// place, with messages on standard error and nothing sent to a terminal.
// The program is batch/command.h; here its objects are made and joined.
#include "batch/batch_build.h"
#include "batch/command.h"
#include "cli/streams.h"
#include "host/file_calls.h"
#include "host/memory_reserve.h"
#include "host/standard_streams.h"

int main(int argc, char** argv) {
  using namespace quillix;
  cli::StandardStreams streams;
  // Memory set aside so that a run out of memory can still say so: given
  // back when an allocation fails, before std::bad_alloc is thrown.
  if (!host::reserve_memory_for_ending()) return batch::out_of_memory(streams);
  const host::ClosedStreams closed = host::open_closed_standard_streams();
  return batch::run(argc, argv, closed, streams,
                    [](const BuildRequest& request) { return run_build(request, host::host_file_calls()); });
}
