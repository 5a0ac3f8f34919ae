/*
 * Pins down how the program reads its command line. command_action is checked for which action a
 * list of words selects, parse_export for the values and defaults of an export or the error it
 * gives, and the help and version texts for what they must contain. Tables drive the cases that
 * differ only in their words; separate tests cover results with several fields.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "identity.hpp"

namespace zendula {
namespace {

// One command line, without the program's own name, and the action it should select.
struct Case {
  std::vector<std::string_view> arguments;
  CommandAction action;
};

// GoogleTest finds this by argument lookup and prints the words when a case fails. The quotes make
// an empty argument visible: a single empty word shows as [ '' ].
void PrintTo(const Case& c, std::ostream* out) {
  *out << "[";
  for (auto a : c.arguments) *out << " '" << a << "'";
  *out << " ]";
}

class CommandLine : public testing::TestWithParam<Case> {};

// Runs once for each row of the table below.
TEST_P(CommandLine, AnswersHelpAndVersionAndRunsOnEverythingElse) {
  const Case& c = GetParam();
  EXPECT_EQ(command_action(c.arguments), c.action);
}

// The rows cover an empty line, each option alone, two options in both orders, and words that only
// resemble an option; those must start the program as usual and not stop it with an error.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(Case{{}, CommandAction::Run}, Case{{"--help"}, CommandAction::Help},
                    Case{{"-h"}, CommandAction::Help}, Case{{"--version"}, CommandAction::Version},
                    // The first option asked for decides.
                    Case{{"--version", "--help"}, CommandAction::Version},
                    Case{{"-h", "--version"}, CommandAction::Help},
                    // Other words stay operands for the first instance, which ignores them.
                    Case{{"song.txt", "--help"}, CommandAction::Help},
                    Case{{"song.txt"}, CommandAction::Run},
                    // Near misses are not options of this program.
                    Case{{"-help"}, CommandAction::Run}, Case{{"--HELP"}, CommandAction::Run},
                    Case{{"-v"}, CommandAction::Run}, Case{{"--versions"}, CommandAction::Run},
                    Case{{"-hv"}, CommandAction::Run}, Case{{""}, CommandAction::Run},
                    // After "--" nothing is an option.
                    Case{{"--", "--help"}, CommandAction::Run},
                    Case{{"--", "--version"}, CommandAction::Run}));

TEST(CommandLineTexts, NameTheProgramItsVersionAndEveryOption) {
  EXPECT_EQ(version_text(), "Zendula " + std::string(kVersion) + "\n");
  const std::string help = help_text();
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix, where a plain find would accept the words anywhere.
  EXPECT_EQ(help.rfind("Usage: zendula", 0), 0u);
  EXPECT_NE(help.find("-h, --help"), std::string::npos);
  EXPECT_NE(help.find("--version"), std::string::npos);
  EXPECT_NE(help.find("--export FILE"), std::string::npos);
  EXPECT_NE(help.find(std::string(kIdentifier)), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

// Help wins even when it comes after a complete export, and "--" turns the export option into a
// plain operand.
TEST(CommandLine, ExportIsItsOwnAction) {
  const std::vector<std::string_view> export_args{"--export", "a.wav"};
  EXPECT_EQ(command_action(export_args), CommandAction::Export);
  const std::vector<std::string_view> help_too{"--export", "a.wav", "--help"};
  EXPECT_EQ(command_action(help_too), CommandAction::Help);
  const std::vector<std::string_view> operand{"--", "--export", "a.wav"};
  EXPECT_EQ(command_action(operand), CommandAction::Run);
}

// The first command line gives only the file, so each value checked after it is a default; the
// second sets the options to something else.
TEST(CommandLine, ExportTakesItsOptionsWithDefaults) {
  const std::vector<std::string_view> least{"--export", "/t/a.flac"};
  auto plain = parse_export(least);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain.value().file, "/t/a.flac");
  EXPECT_EQ(plain.value().source, ExportCommand::Source::Scene);
  EXPECT_EQ(plain.value().bars, 8);
  EXPECT_EQ(plain.value().minutes, 0);
  EXPECT_EQ(plain.value().count_in, 0);
  EXPECT_EQ(plain.value().bits, 16);
  EXPECT_FALSE(plain.value().practice);
  EXPECT_FALSE(plain.value().midi);
  // The export option stands in the middle and its extension is in capitals: neither the order of
  // options nor the case of the ending may matter.
  const std::vector<std::string_view> most{
      "--scheme", "Take 1", "--minutes", "2.5",   "--count-in", "2",         "--practice",
      "--bits",   "24",     "--export",  "x.WAV", "--seed",     "4294967295"};
  auto full = parse_export(most);
  ASSERT_TRUE(full);
  EXPECT_EQ(full.value().source, ExportCommand::Source::Scheme);
  EXPECT_EQ(full.value().name, "Take 1");
  EXPECT_EQ(full.value().minutes, 2.5);
  EXPECT_EQ(full.value().count_in, 2);
  EXPECT_EQ(full.value().bits, 24);
  EXPECT_TRUE(full.value().practice);
  // 4294967295 is the largest value 32 unsigned bits hold; the table of bad exports has the next
  // number up, which must be refused.
  EXPECT_EQ(full.value().seed, 4294967295u);
  // A seed that was not given must be told apart from one that was, so the field has to test false
  // here.
  const std::vector<std::string_view> unseeded{"--export", "x.wav"};
  EXPECT_FALSE(parse_export(unseeded).value().seed);
}

// The ending is matched in any case, and a dot in a folder's name, as in "a.b/c.Mid", does not
// disturb it.
TEST(CommandLine, ANameEndingInMidIsAMidiFile) {
  for (std::string_view name : {"/t/take.mid", "TAKE.MID", "a.b/c.Mid"}) {
    const std::vector<std::string_view> args{"--export", name, "--set", "metro60"};
    auto parsed = parse_export(args);
    ASSERT_TRUE(parsed) << name;
    EXPECT_TRUE(parsed.value().midi) << name;
  }
  // Only the name's own ending counts, not a folder's.
  for (std::string_view name : {"a.midi", "mid", ".mid", "/t/x.mid/a"}) {
    // These fail for different reasons: "a.midi" has another extension, "mid" has no dot, ".mid"
    // has nothing before its dot, and in "/t/x.mid/a" the ending is the folder's.
    const std::vector<std::string_view> args{"--export", name};
    auto parsed = parse_export(args);
    ASSERT_FALSE(parsed) << name;
    EXPECT_NE(parsed.error().message.find("unknown format"), std::string::npos) << name;
  }
}

// A command line that parse_export must refuse, and a part of the message it should give. The part
// is searched for, not compared whole, so the wording around it may change.
struct BadExport {
  std::vector<std::string_view> arguments;
  const char* says;
};

// Names a failing case by its expected message; rows that share one, such as the "bad length"
// rows, print alike.
void PrintTo(const BadExport& c, std::ostream* out) { *out << c.says; }

class BadExports : public testing::TestWithParam<BadExport> {};

TEST_P(BadExports, AreUsageErrorsNamingTheProblem) {
  const BadExport& c = GetParam();
  auto parsed = parse_export(c.arguments);
  ASSERT_FALSE(parsed);
  // On a mismatch the message really given is printed, since the case itself shows only the
  // expected part.
  EXPECT_NE(parsed.error().message.find(c.says), std::string::npos) << parsed.error().message;
}

// Several rows sit just past a limit: 61 minutes where 60 is the longest, a count-in of 5 bars
// where 4 is, and a seed one above the 32-bit range. Others are well formed one by one but clash
// together, such as bars with minutes, or a routine with a length or a .mid name.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadExports,
    testing::Values(
        BadExport{{"--export"}, "--export needs a value"},
        BadExport{{"--bars", "4"}, "needs a file name"},
        BadExport{{"--export", "a.mp3"}, "unknown format"},
        BadExport{{"--export", "a"}, "unknown format"},
        BadExport{{"--export", "a.wav", "--bars", "0"}, "bad length"},
        BadExport{{"--export", "a.wav", "--bars", "2.5"}, "bad length"},
        BadExport{{"--export", "a.wav", "--minutes", "61"}, "bad length"},
        BadExport{{"--export", "a.wav", "--minutes", "0"}, "bad length"},
        BadExport{{"--export", "a.wav", "--minutes", "-1"}, "bad length"},
        BadExport{{"--export", "a.wav", "--bars", "4", "--minutes", "1"}, "only one of"},
        BadExport{{"--export", "a.wav", "--set", "x", "--scheme", "y"}, "only one of"},
        BadExport{{"--export", "a.wav", "--count-in", "5"}, "bad count-in"},
        BadExport{{"--export", "a.wav", "--bits", "20"}, "bad sample size"},
        BadExport{{"--export", "a.wav", "--loud"}, "unknown option"},
        BadExport{{"--export", "a.wav", "--seed", "4294967296"}, "bad seed"},
        BadExport{{"--export", "a.wav", "--seed", "-1"}, "bad seed"},
        BadExport{{"--export", "a.wav", "--seed", "1e3"}, "bad seed"},
        BadExport{{"--export", "a.wav", "--routine", "r", "--bars", "4"}, "whole length"},
        BadExport{{"--export", "a.mid", "--routine", "r"}, "not a .mid"},
        BadExport{{"--export", "a.wav", "--export", "b.wav"}, "twice"}));

}  // namespace
}  // namespace zendula
