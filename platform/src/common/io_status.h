// The I/O status as the layer's own channels see it: read without clearing, and set.
#ifndef PLATFORM_COMMON_IO_STATUS_H
#define PLATFORM_COMMON_IO_STATUS_H

#include <cstdint>

namespace platform {

std::uint16_t io_status();
void set_io_status(std::uint16_t status);

} // namespace platform

#endif
