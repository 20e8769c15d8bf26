/*
 * Splits the time into whole seconds and leftover nanoseconds for nanosleep: 1.5 s becomes {1,
 * 500000000}.
 */
#include "host/pause.h"

#include <ctime>

namespace quillix::host {

void pause_for(std::chrono::nanoseconds time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
  timespec pause{static_cast<time_t>(seconds.count()), static_cast<long>((time - seconds).count())};
  ::nanosleep(&pause, nullptr);
}

}  // namespace quillix::host
