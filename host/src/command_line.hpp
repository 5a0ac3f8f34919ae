// What the command line asks for. Only the help and the version are
// answered here; every other argument is left as it was, handed to the
// first instance, which ignores it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace zendula {

enum class CommandAction { Run, Help, Version, Export };

// The action of the arguments after the program's name. The first of
// -h, --help and --version before a "--" decides; anything else runs.
CommandAction command_action(std::span<const std::string_view> arguments);

// `--export FILE` with its options: a click track rendered without a
// window. The length is the lead's bars or minutes (8 bars unless told).
struct ExportCommand {
  enum class Source { Scene, Scheme, Set, Routine };
  std::string file;
  Source source = Source::Scene;
  std::string name;  // of the scheme, set or routine
  int bars = 8;
  double minutes = 0;  // above 0: the length in minutes, instead of bars
  int count_in = 0;
  // The trainer, silent bars and random silence as they are set in Zendula
  // play along.
  bool practice = false;
  // Where random silence draws from; the page picks one when not given,
  // and the seed is printed so that the same file can be made again.
  std::optional<std::uint32_t> seed;
  int bits = 16;
  // FILE ends in .mid: a MIDI file, which the page makes whole; nothing is
  // rendered and --bits does not apply.
  bool midi = false;
};

// The export the arguments ask for, or the usage error in one line (the
// program then exits with status 2). Only for CommandAction::Export.
Result<ExportCommand> parse_export(std::span<const std::string_view> arguments);

// What --help and --version print, each ending in a newline.
std::string help_text();
std::string version_text();

}  // namespace zendula
