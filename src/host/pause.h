#pragma once
#include <chrono>

namespace quillix::host {

// Sleeps for about the time given; a signal that comes meanwhile may cut
// the sleep short.
void pause_for(std::chrono::nanoseconds time);

}  // namespace quillix::host
