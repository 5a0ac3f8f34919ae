// What the command line asks for. Only the help and the version are
// answered here; every other argument is left as it was, handed to the
// first instance, which ignores it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zendula {

enum class CommandAction { Run, Help, Version };

// The action of the arguments after the program's name. The first of
// -h, --help and --version before a "--" decides; anything else runs.
CommandAction command_action(std::span<const std::string_view> arguments);

// What --help and --version print, each ending in a newline.
std::string help_text();
std::string version_text();

}  // namespace zendula
