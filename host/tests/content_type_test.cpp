#include "content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zendula {
namespace {

using namespace std::string_literals;

struct TypeCase {
  std::string bytes;
  std::string path;
  std::string type;
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.path << " as " << c.type; }

class ContentType : public testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, ChoosesByContentThenByEnding) {
  EXPECT_EQ(content_type_for(GetParam().bytes, GetParam().path), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, ContentType,
    testing::Values(
        // Leading bytes win over the ending.
        TypeCase{"\0asm\x01\0\0\0\x01"s, "assets/core.js", "application/wasm"},
        TypeCase{"RIFF\x24\0\0\0WAVEfmt "s, "samples/a.bin", "audio/x-wav"},
        TypeCase{"  \n\t<!DOCTYPE html><html>", "no-ending", "text/html"},
        TypeCase{"<HtMl lang=ru>", "x.js", "text/html"}, TypeCase{"<head>", "x.css", "text/html"},
        // Not quite the signatures.
        TypeCase{"\0asm\x02\0\0\0"s, "x.js", "text/javascript"},
        TypeCase{"RIFF\x24\0\0\0AVI "s, "x.json", "application/json"},
        TypeCase{"<htmlx>", "x.css", "text/css"},
        // Endings decide when nothing is recognised.
        TypeCase{"console.log('<html>')", "assets/index-AbC_12-z.js", "text/javascript"},
        TypeCase{"body{}", "style.css", "text/css"},
        TypeCase{"{}", "data.json", "application/json"},
        TypeCase{"<svg xmlns='http://www.w3.org/2000/svg'/>", "logo.svg", "image/svg+xml"},
        TypeCase{"<p>hi</p>", "page.html", "text/html"},
        // An .svg path is never sniffed, even when it looks like HTML.
        TypeCase{"<html></html>", "looks-like-html.svg", "image/svg+xml"},
        // Unknown or no ending: HTML.
        TypeCase{"plain words", "notes.txt", "text/html"},
        TypeCase{"plain words", "README", "text/html"}, TypeCase{"", "empty.js", "text/javascript"},
        TypeCase{"x", "dir.js/file", "text/html"}));

}  // namespace
}  // namespace zendula
