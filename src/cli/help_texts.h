#pragma once

namespace lanthorn::cli {

inline constexpr char kProgramHelp[] =
    "Usage: lanthorn-cli SUBCOMMAND [OPTIONS...]\n"
    "\n"
    "Finds the network modules of monitoring devices on the local network, shows and changes\n"
    "their settings and uploads firmware, without a window.\n"
    "\n"
    "Subcommands:\n"
    "  discover   list the modules a search finds\n"
    "  show       every field of one module\n"
    "  set        change fields of one module and save them\n"
    "  apply      change many modules from a CSV plan\n"
    "  upload     send a firmware file to one or many modules\n"
    "\n"
    "Options:\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n"
    "\n"
    "'lanthorn-cli SUBCOMMAND --help' tells more about each. Data goes to standard output,\n"
    "messages to standard error.\n"
    "\n"
    "Exit status: 0 done; 1 an operation failed for at least one module; 2 bad input\n"
    "(nothing was sent); 3 the environment refused (UDP port 5001 held).\n";

inline constexpr char kDiscoverHelp[] =
    "Usage: lanthorn-cli discover [--wait MS] [--format table|csv|json]\n"
    "\n"
    "Broadcasts a search on every network of this PC and lists the modules that answer,\n"
    "by MAC address. When none answers it says so on standard error and exits 0.\n"
    "\n"
    "Options:\n"
    "  --wait MS        how long answers are collected, in ms (default 2000)\n"
    "  --format FORMAT  table (default): the Modules window's columns and each module's\n"
    "                   problems; csv or json: what the Modules window's export writes\n"
    "\n"
    "Example:\n"
    "  lanthorn-cli discover --format csv > site.csv\n";

inline constexpr char kShowHelp[] =
    "Usage: lanthorn-cli show MAC [--format table|csv|json]\n"
    "\n"
    "Searches for 2000 ms and prints every field of the module with this MAC address\n"
    "(hex pairs joined by ':' or '-', either case). Exits 1 when it did not answer.\n"
    "\n"
    "Options:\n"
    "  --format FORMAT  table (default): one 'field value' line each; csv or json: the\n"
    "                   Modules window's export of this one module\n"
    "\n"
    "Example:\n"
    "  lanthorn-cli show 02:00:00:00:00:01\n";

inline constexpr char kSetHelp[] =
    "Usage: lanthorn-cli set MAC FIELD=VALUE... [--wait MS]\n"
    "\n"
    "Finds the module, changes the given fields of its record as it answered and sends it\n"
    "back in one save, then waits for the module to confirm. Prints the changes on standard\n"
    "error and 'MAC Saved' or 'MAC Not confirmed' on standard output (exit 1).\n"
    "\n"
    "Fields: address, subnet, gateway, server, dns-server (dotted); port, server-port,\n"
    "packing-size, packing-time, idle-time (decimal); mode (client, mixed, server); baud;\n"
    "data-bits (7, 8); parity (none, odd, even); stop-bits (1); flow (none, xon-xoff,\n"
    "cts-rts); packing-char (two hex digits); domain (at most 32 bytes); dns, debug,\n"
    "udp-mode, dhcp (on, off). A value the settings editor would refuse is refused here\n"
    "(exit 2) and nothing is sent.\n"
    "\n"
    "Options:\n"
    "  --wait MS  how long to wait for the confirmation, in ms (default 1000)\n"
    "\n"
    "Example:\n"
    "  lanthorn-cli set 02:00:00:00:00:01 address=10.0.0.21 port=10004\n";

inline constexpr char kApplyHelp[] =
    "Usage: lanthorn-cli apply PLAN.csv [--dry-run]\n"
    "\n"
    "Reads a CSV plan: a header row with a 'mac' column and any field columns (as 'set'\n"
    "names them; the export of 'discover --format csv' is a valid plan, its read-only\n"
    "columns ignored, an empty cell leaving its field alone). Searches, prints each module's\n"
    "changes, sends one save to each module whose row changes something, 50 ms apart, and\n"
    "prints one result line per row: Saved, Saved (late), Not confirmed, Unchanged or Not\n"
    "found. A bad or repeated row, or an address the plan checks refuse (another module's,\n"
    "this PC's, a network or broadcast address), is named by file, line and column (exit 2)\n"
    "and nothing is sent.\n"
    "\n"
    "Options:\n"
    "  --dry-run  search and print the changes; send nothing\n"
    "\n"
    "Example:\n"
    "  lanthorn-cli discover --format csv > site.csv   # edit some cells, then\n"
    "  lanthorn-cli apply site.csv\n";

inline constexpr char kUploadHelp[] =
    "Usage: lanthorn-cli upload FILE (MAC...|--all) [--parallel N] [--yes] [--dry-run]\n"
    "\n"
    "Searches, then sends the firmware file to each module named (or to every module found\n"
    "with --all), several at once, at the pace of the window's upload. Modules that share an\n"
    "address are refused: a connection could reach either. Asks before it starts when\n"
    "standard input is a terminal; needs --yes otherwise. Shows progress on standard error\n"
    "and prints one result line per module on standard output.\n"
    "\n"
    "Options:\n"
    "  --all           every module the search finds\n"
    "  --parallel N    uploads at once (default 16)\n"
    "  --yes           start without asking\n"
    "  --dry-run       search and say what would be sent; send no firmware\n"
    "\n"
    "Example:\n"
    "  lanthorn-cli upload fw-1.6.bin --all --yes\n";

}  // namespace lanthorn::cli
