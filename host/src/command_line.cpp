/*
 * Turns the program's arguments into an action and, for an export, into a checked ExportCommand.
 * command_action only looks for the deciding words; parse_export then reads the same arguments
 * strictly and returns the first error it meets. Rules that involve several options wait until all
 * have been read, as options may come in any order. The help text repeats limits and endings that
 * parse_export checks, so the two have to change together.
 */
#include "command_line.hpp"

#include <cstdlib>
#include <optional>

#include "identity.hpp"
#include "sound_file.hpp"

namespace zendula {

// Two passes let help and version win over an export wherever they stand: "--export a.wav --help"
// gives Help, though --export comes first.
CommandAction command_action(std::span<const std::string_view> arguments) {
  for (std::string_view argument : arguments) {
    // After "--" everything is an operand, even a word that looks like an option.
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") return CommandAction::Help;
    if (argument == "--version") return CommandAction::Version;
  }
  // The option need not be the first word: "--bars 4 --export a.wav" is an export as well.
  for (std::string_view argument : arguments) {
    if (argument == "--") break;
    if (argument == "--export") return CommandAction::Export;
  }
  return CommandAction::Run;
}

namespace {

// Digits only, so signs and spaces are refused. Nine digits at most keep the value to 999999999,
// which fits a 32-bit long and the int that callers cast it to.
std::optional<long> whole_number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<double> decimal(std::string_view text) {
  const std::string copy(text);
  // Leaving only digits and points keeps out signs, exponents, hexadecimal, "inf" and "nan", which
  // strtod would take.
  if (copy.empty() || copy.find_first_not_of("0123456789.") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole text must have been read: "1.2.3" stops at the second point, and "." converts
  // nothing.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

// A name ending in .mid (any case) asks for a MIDI file.
bool names_midi_file(std::string_view file_name) {
  // Only the last part of the path counts, so the folder in "a.mid/b" does not make b a MIDI file.
  const auto slash = file_name.rfind('/');
  const std::string_view base =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const auto dot = base.rfind('.');
  // A leading dot marks a hidden file, not an ending: ".mid" alone does not count.
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = base.substr(dot + 1);
  // Setting bit 0x20 turns an ASCII capital into its small letter: 'M' is 0x4D and becomes 0x6D.
  return ext.size() == 3 && (ext[0] | 0x20) == 'm' && (ext[1] | 0x20) == 'i' &&
         (ext[2] | 0x20) == 'd';
}

}  // namespace

// Reads options in pairs of name and value; --practice alone stands without one. The word after an
// option is its value even if it starts with dashes. A second file, source or length is an error,
// while for --count-in, --seed and --bits the last one given holds.
Result<ExportCommand> parse_export(std::span<const std::string_view> arguments) {
  ExportCommand command;
  bool have_file = false;
  bool have_source = false;
  bool have_length = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    if (option == "--practice") {
      command.practice = true;
      continue;
    }
    // Checked before the missing value, so that a misspelt last word is reported as unknown and
    // not as needing a value.
    const bool known = option == "--export" || option == "--scheme" || option == "--set" ||
                       option == "--routine" || option == "--bars" || option == "--minutes" ||
                       option == "--count-in" || option == "--bits" || option == "--seed";
    if (!known) return Error{"unknown option for --export: " + std::string(option)};
    if (i + 1 >= arguments.size()) return Error{std::string(option) + " needs a value"};
    const std::string_view value = arguments[++i];
    if (option == "--export") {
      if (have_file) return Error{"--export given twice"};
      if (value.empty()) return Error{"--export needs a file name"};
      // MIDI is settled first; sound_format_for is asked only about other names.
      command.midi = names_midi_file(value);
      if (!command.midi && !sound_format_for(value)) {
        return Error{"unknown format of " + std::string(value) +
                     ": the name must end in .wav, .flac, .ogg, .opus or .mid"};
      }
      command.file = value;
      have_file = true;
    } else if (option == "--scheme" || option == "--set" || option == "--routine") {
      // One flag for the three options, so the same one given twice is refused as well.
      if (have_source) return Error{"only one of --scheme, --set and --routine"};
      have_source = true;
      command.source = option == "--scheme" ? ExportCommand::Source::Scheme
                       : option == "--set"  ? ExportCommand::Source::Set
                                            : ExportCommand::Source::Routine;
      command.name = value;
    } else if (option == "--bars" || option == "--minutes") {
      if (have_length) return Error{"only one of --bars and --minutes"};
      have_length = true;
      if (option == "--bars") {
        const auto bars = whole_number(value);
        if (!bars || *bars < 1) return Error{"bad length: --bars takes a whole number from 1"};
        command.bars = static_cast<int>(*bars);
      } else {
        const auto minutes = decimal(value);
        // Written as not above 0, which would refuse a NaN too. 0.5 and 60 pass; 0 and 60.1 do
        // not.
        if (!minutes || !(*minutes > 0) || *minutes > kMaxExportMinutes) {
          return Error{"bad length: --minutes takes a number above 0 and at most 60"};
        }
        command.minutes = *minutes;
      }
    } else if (option == "--count-in") {
      const auto bars = whole_number(value);
      // 0 is allowed and means the same as leaving the option out.
      if (!bars || *bars > kMaxCountInBars) return Error{"bad count-in: 0 to 4 bars"};
      command.count_in = static_cast<int>(*bars);
    } else if (option == "--seed") {
      // Ten digits at most: every seed from 0 to 4294967295.
      std::optional<unsigned long long> seed;
      // whole_number stops at nine digits, too few for the largest seeds. Ten digits reach at most
      // 9999999999, which strtoull holds without overflow; the limit below then refuses 4294967296
      // and up, so the cast to 32 bits loses nothing.
      if (!value.empty() && value.size() <= 10 &&
          value.find_first_not_of("0123456789") == std::string_view::npos) {
        seed = std::strtoull(std::string(value).c_str(), nullptr, 10);
      }
      if (!seed || *seed > 0xffffffffULL) {
        return Error{"bad seed: --seed takes a whole number from 0 to 4294967295"};
      }
      command.seed = static_cast<std::uint32_t>(*seed);
    } else {
      // Only --bits is left here. An option added to the known list without a branch of its own
      // would be read as a sample size.
      if (value != "16" && value != "24") return Error{"bad sample size: --bits is 16 or 24"};
      command.bits = value == "24" ? 24 : 16;
    }
  }
  if (!have_file) return Error{"--export needs a file name"};
  // Tested after the loop because --routine may come before or after the options it excludes.
  if (command.source == ExportCommand::Source::Routine) {
    if (have_length) return Error{"--routine plays its whole length: no --bars or --minutes"};
    if (command.midi) return Error{"--routine renders a sound file, not a .mid"};
  }
  return command;
}

std::string help_text() {
  // Joined into the text so that the data folder shown follows kIdentifier.
  const std::string id(kIdentifier);
  return "Usage: zendula [OPTION]\n"
         "A metronome of swinging pendulums: pull a ball on its thread, let go,\n"
         "and every end of its swing is a beat.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n"
         "      --export FILE [--scheme NAME | --set NAME | --routine NAME]\n"
         "                [--bars N | --minutes M] [--count-in BARS] [--practice]\n"
         "                [--seed N] [--bits 16|24]\n"
         "                 render a click track to FILE without a window or a sound\n"
         "                 device, even while Zendula is open, and print its path and\n"
         "                 length; the name's ending chooses the format (.wav, .flac,\n"
         "                 .ogg, .opus; 48 kHz stereo; or .mid, a MIDI file of the\n"
         "                 scene's beats). Without --scheme, --set or --routine it is\n"
         "                 the current scene; 8 bars of the lead unless told, a\n"
         "                 routine once through, its whole length; at most 60\n"
         "                 minutes. --practice plays the trainer, silent bars and\n"
         "                 random silence as they are set in Zendula; random silence\n"
         "                 draws from --seed (or a seed it picks and prints), and\n"
         "                 the same seed gives the same silences. Exit status 2 for\n"
         "                 a usage error, 1 for a failure\n"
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
