#pragma once

#include <cstdint>
#include <vector>

namespace lanthorn {

using Bytes = std::vector<std::uint8_t>;

}  // namespace lanthorn
