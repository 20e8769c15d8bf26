#include "cli/descriptor_source.h"

#include <system_error>

#include "host/host_file.h"

namespace quillix::cli {

std::size_t DescriptorSource::read_some(std::uint8_t* buffer, std::size_t size) {
  const host::Transferred got = host::read_waiting(fd_, buffer, size);
  if (got.error != 0) {
    refused_(got.error);
    // A refused that does not throw still ends the reading.
    throw std::system_error(got.error, std::generic_category());
  }
  return got.bytes;
}

}  // namespace quillix::cli
