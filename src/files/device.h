#pragma once

namespace quillix {

// The built-in devices, in the order their names are searched.
enum class Device { keyboard = 1, screen, console, com1, com2, lpt1, lpt2, lpt3, pipe };

}  // namespace quillix
