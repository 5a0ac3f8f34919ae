/*
 * Pins down the rules between the page and files on disk: which request names are known, which
 * dialog filter comes first, what is refused as too large or not text, and how content is decoded
 * for writing. For the two refusal checks std::nullopt means the file may pass, while for
 * decode_content it means that nothing may be written. The larger tables run as parameterised
 * suites whose test names come from the case labels.
 */
#include "file_bridge.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zendula {
namespace {

// Names match exactly, case included, so "File-open" is no request.
TEST(FileBridge, KnowsThePagesTwoRequestsOnly) {
  EXPECT_EQ(file_request("file-save"), FileRequest::Save);
  EXPECT_EQ(file_request("file-open"), FileRequest::Open);
  EXPECT_EQ(file_request("idle"), std::nullopt);
  EXPECT_EQ(file_request("File-open"), std::nullopt);
}

// Only a lower-case ".csv" at the very end, with a name before it, selects CSV; everything else
// falls back to JSON.
TEST(FileBridge, TheDialogListsFirstTheKindOfFileBeingSaved) {
  struct Case {
    std::string_view suggested;
    std::string_view pattern;
  };
  for (const Case c :
       {Case{"zendula-practice-log.csv", "*.csv"}, Case{"zendula-schemes.json", "*.json"},
        // An open has no name, and reads JSON.
        Case{"", "*.json"}, Case{".csv", "*.json"}, Case{"log.csv.json", "*.json"},
        Case{"log.CSV", "*.json"}}) {
    EXPECT_EQ(file_kind(c.suggested).pattern, c.pattern) << c.suggested;
  }
  EXPECT_EQ(file_kind("a.csv").name, "CSV");
}

// The limit itself still passes; one byte more is refused. The check takes a size alone, so no
// content is needed for it.
TEST(FileBridge, RefusesAFileOverTheLimitBeforeReadingIt) {
  EXPECT_EQ(size_refusal(kFileReadLimitBytes), std::nullopt);
  EXPECT_EQ(size_refusal(kFileReadLimitBytes + 1), "tooLarge");
}

struct Bytes {
  const char* name;
  std::string bytes;
  bool text;
};

// Prints the label rather than the bytes, which may be malformed or hold a NUL.
void PrintTo(const Bytes& c, std::ostream* out) { *out << c.name; }

class Utf8 : public testing::TestWithParam<Bytes> {};

TEST_P(Utf8, OnlyWellFormedTextGoesToThePage) {
  const Bytes& c = GetParam();
  const auto expected = c.text ? std::nullopt : std::optional<std::string_view>("notText");
  EXPECT_EQ(content_refusal(c.bytes), expected);
}

// The cases with a NUL give std::string an explicit length, as a plain literal would stop at the
// first one. The Latin-1 literal is split because the hex escape would otherwise swallow the
// following "a".
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8,
    testing::Values(
        Bytes{"ascii JSON", R"({"format":"zendula.schemes"})", true}, Bytes{"empty", "", true},
        Bytes{"Spanish and quotes", "Campanas «Trezvon» ñ", true},
        Bytes{"four bytes, U+1F514", "\xF0\x9F\x94\x94", true},
        Bytes{"a NUL inside", std::string("{\"a\":1}\0", 8), false},
        Bytes{"a MIDI file's bytes", std::string("MThd\0\0\0\x06\x00\x01\xFF", 11), false},
        Bytes{"Latin-1",
              "Campa\xF1"
              "as",
              false},
        Bytes{"cut short", "\xE2\x82", false}, Bytes{"overlong slash", "\xC0\xAF", false},
        Bytes{"a surrogate", "\xED\xA0\x80", false},
        Bytes{"above U+10FFFF", "\xF4\x90\x80\x80", false}),
    [](const testing::TestParamInfo<Bytes>& info) {
      // GoogleTest takes only letters, digits and underscores in these names, so labels must stay
      // distinct after the replacement.
      std::string name = info.param.name;
      for (char& ch : name) {
        // The cast matters because std::isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// An empty `bytes` expects a refusal, which differs from an empty string.
struct Encoded {
  const char* name;
  std::string encoding;
  std::string content;
  std::optional<std::string> bytes;
};

void PrintTo(const Encoded& c, std::ostream* out) { *out << c.name; }

class Content : public testing::TestWithParam<Encoded> {};

// A MIDI file's bytes come as base64 (its cases are in base64_test.cpp);
// what is not well formed is never written, not even in part.
TEST_P(Content, IsWrittenAsThePageMeantOrNotAtAll) {
  const Encoded& c = GetParam();
  EXPECT_EQ(decode_content(c.encoding, c.content), c.bytes);
}

// The 16 characters of the MIDI case end in two padding signs, giving 12 - 2 = 10 bytes. In
// "TQ==TVRo" both groups of four would decode alone, but padding before the end refuses the whole.
INSTANTIATE_TEST_SUITE_P(
    Encodings, Content,
    testing::Values(Encoded{"text as it is", "", "{\"a\":1}", "{\"a\":1}"},
                    Encoded{"a MIDI header", "base64",
                            "TVRoZAAAAAYAAQ==", std::string("MThd\0\0\0\x06\0\x01", 10)},
                    Encoded{"padding inside", "base64", "TQ==TVRo", std::nullopt},
                    Encoded{"an encoding not known", "hex", "4d54", std::nullopt}),
    [](const testing::TestParamInfo<Encoded>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace zendula
