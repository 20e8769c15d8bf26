#pragma once
#include <cstdint>

namespace quillix {

// Where in the main run a failure happened: the main run's code area and the
// position just after the call whose operation failed. Operations called on
// behalf of a main-run call (a buffer written while a line is copied) carry
// that call's position.
struct FailureLocation {
  std::uint16_t code_area;
  std::uint16_t position;
};

inline constexpr std::uint16_t main_run_code_area = 0x1E4C;

// Positions of the main run's call sites.
namespace call_site {
inline constexpr std::uint16_t clear_screen = 0x0019;
inline constexpr std::uint16_t banner_title = 0x0024;
inline constexpr std::uint16_t banner_credit = 0x002F;
inline constexpr std::uint16_t banner_date = 0x003A;
inline constexpr std::uint16_t banner_blank = 0x0045;
inline constexpr std::uint16_t ask_source = 0x0053;
inline constexpr std::uint16_t ask_target = 0x0061;
inline constexpr std::uint16_t ask_count = 0x006F;
inline constexpr std::uint16_t build = 0x007B;
inline constexpr std::uint16_t end_run = 0x0080;
}  // namespace call_site

}  // namespace quillix
