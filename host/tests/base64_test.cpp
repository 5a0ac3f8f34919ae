#include "base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zendula {
namespace {

// A file's bytes and a piece of samples both come this way; what is not
// well formed gives nothing, not even the groups before the fault.
TEST(Base64, GivesTheBytesOrNothingAtAll) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"a MIDI header", "TVRoZAAAAAYAAQ==", std::string("MThd\0\0\0\x06\0\x01", 10)},
      {"one byte padded twice", "/w==", "\xFF"},
      {"two bytes padded once", "+/8=", "\xFB\xFF"},
      {"nothing", "", ""},
      {"a length not of fours", "TVRoZA", std::nullopt},
      {"outside the alphabet", "TVR*", std::nullopt},
      {"padding inside", "TQ==TVRo", std::nullopt},
      {"padding before a letter", "TV=o", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_base64(c.text), c.bytes) << c.name;
}

}  // namespace
}  // namespace zendula
