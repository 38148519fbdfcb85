#pragma once

#include "controls/controls.h"

namespace lanthorn {

// The pure colours the program shows state with (ports, sockets, headings, links).
inline constexpr Rgb kGreen = 0x00FF00;
inline constexpr Rgb kYellow = 0xFFFF00;
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kBlue = 0x0000FF;
inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kBlack = 0x000000;

}  // namespace lanthorn
