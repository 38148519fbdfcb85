#pragma once

#include <cstdio>

namespace lanthorn::cli {

// True when the stream is a terminal a person reads and types at.
bool IsTerminal(std::FILE* stream);

}  // namespace lanthorn::cli
