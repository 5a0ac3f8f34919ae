/*
 * Checks which action a list of arguments leads to, and that the help and version texts agree with
 * the constants in identity.hpp. The lists start at the first real argument, without the program's
 * name, and are read from left to right until an option or "--" settles the matter.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "identity.hpp"

namespace zendula {
namespace {

struct Case {
  std::vector<std::string_view> arguments;
  CommandAction action;
};

// The quotes around each argument make an empty one visible in a failure message.
void PrintTo(const Case& c, std::ostream* out) {
  *out << "[";
  for (auto a : c.arguments) *out << " '" << a << "'";
  *out << " ]";
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, AnswersHelpAndVersionAndRunsOnEverythingElse) {
  const Case& c = GetParam();
  EXPECT_EQ(command_action(c.arguments), c.action);
}

// Options match only as whole words and in exact case, and short ones are not combined, so -hv
// runs the program instead of showing help.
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
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(help.rfind("Usage: zendula", 0), 0u);
  EXPECT_NE(help.find("-h, --help"), std::string::npos);
  EXPECT_NE(help.find("--version"), std::string::npos);
  EXPECT_NE(help.find(std::string(kIdentifier)), std::string::npos);
  EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace zendula
