/*
 * Scans the arguments for a help or version request and composes the texts that answer them,
 * filling in name, version and identifier from constants.
 */
#include "command_line.hpp"

#include "identity.hpp"

namespace zendula {

CommandAction command_action(std::span<const std::string_view> arguments) {
  for (std::string_view argument : arguments) {
    // After "--" everything is an operand, even a word that looks like an option.
    if (argument == "--") break;
    // Words must match exactly and the first match wins: "--version --help" gives Version, while
    // "--help=x" is passed over and the scan goes on.
    if (argument == "-h" || argument == "--help") return CommandAction::Help;
    if (argument == "--version") return CommandAction::Version;
  }
  return CommandAction::Run;
}

std::string help_text() {
  const std::string id(kIdentifier);
  // The ${XDG_DATA_HOME...} part is printed as it stands, not expanded; only the identifier is
  // filled in.
  return "Usage: zendula [OPTION]\n"
         "A metronome of swinging pendulums: pull a ball on its thread, let go,\n"
         "and every end of its swing is a beat.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "\n"
         "Without an option, Zendula opens its window, or brings the window of the\n"
         "one already running to the front. Settings, the scene and saved schemes\n"
         "are kept in ${XDG_DATA_HOME:-~/.local/share}/" +
         id +
         "/;\n"
         "remove that folder while Zendula is closed to start afresh.\n"
         "The keys are listed in zendula(1) and in the program's Settings.\n";
}

std::string version_text() {
  return std::string(kProductName) + " " + std::string(kVersion) + "\n";
}

}  // namespace zendula
