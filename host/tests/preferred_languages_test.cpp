#include "preferred_languages.hpp"

#include <gtest/gtest.h>

namespace zendula {
namespace {

struct Case {
  std::vector<std::string_view> names;
  std::vector<std::string> tags;
};

void PrintTo(const Case& c, std::ostream* out) {
  for (auto n : c.names) *out << n << ' ';
}

class PreferredLanguages : public testing::TestWithParam<Case> {};

TEST_P(PreferredLanguages, TurnsLocaleNamesIntoLanguageTags) {
  EXPECT_EQ(preferred_languages(GetParam().names), GetParam().tags);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, PreferredLanguages,
    testing::Values(
        // What GLib gives for LANG=es_ES.UTF-8.
        Case{{"es_ES.UTF-8", "es_ES", "es.UTF-8", "es", "C"}, {"es-ES", "es"}},
        Case{{"ca_ES.UTF-8@valencia", "ca_ES.UTF-8", "ca_ES@valencia", "ca_ES", "ca", "C"},
             {"ca-ES", "ca"}},
        // LANGUAGE lists several, most preferred first.
        Case{{"fr_FR", "fr", "es_MX", "es", "C"}, {"fr-FR", "fr", "es-MX", "es"}},
        // No language at all: the web view keeps its own default.
        Case{{"C.UTF-8", "C"}, {}}, Case{{"POSIX"}, {}}, Case{{}, {}}, Case{{""}, {}}));

}  // namespace
}  // namespace zendula
