#pragma once

namespace lanthorn::cli {

// SIGINT and SIGTERM for a command that runs until stopped: once watched, they no longer
// end the process at once but wake the event loop, and StopRequested() turns true.
void WatchStopSignals();
bool StopRequested();

}  // namespace lanthorn::cli
