/*
 * Holds a non-owning pointer to the console devices, null until registration; registering again
 * replaces it.
 */
#include "files/console_devices.h"

namespace quillix {
namespace {
ConsoleDevices* console_devices = nullptr;
}

void register_console_devices(ConsoleDevices* devices) { console_devices = devices; }
ConsoleDevices* registered_console_devices() { return console_devices; }

}  // namespace quillix
