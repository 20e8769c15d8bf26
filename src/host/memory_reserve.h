#pragma once

namespace quillix::host {

// Sets memory aside for the end of the run. When an allocation finds no
// memory, the reserve is given back and std::bad_alloc thrown, so that the
// exception itself, the failure report and the orderly stop have memory to
// work with. False when not even the reserve can be had.
bool reserve_memory_for_ending();

}  // namespace quillix::host
