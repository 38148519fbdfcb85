#include <io.h>

#include "cli/terminal.h"

namespace lanthorn::cli {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace lanthorn::cli
