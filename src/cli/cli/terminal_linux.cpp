#include <unistd.h>

#include "cli/terminal.h"

namespace lanthorn::cli {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace lanthorn::cli
