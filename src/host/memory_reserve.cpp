#include "host/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace quillix::host {
namespace {

// Far more than throwing an exception, formatting a report and closing the
// files take; large enough that the allocator maps it apart and gives it
// back to the system when it is freed.
constexpr std::size_t reserve_size = std::size_t{256} * 1024;

void* reserve = nullptr;

void on_no_memory() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool reserve_memory_for_ending() {
  reserve = std::malloc(reserve_size);
  if (reserve == nullptr) return false;
  std::set_new_handler(on_no_memory);
  return true;
}

}  // namespace quillix::host
