/*
 * Resolves request URIs against small in-memory bundles of Brotli streams and compares the status,
 * content type and body of each answer. A Fixture compresses or damages the raw data and owns it,
 * its entries point into that data, and the Bundle built from them goes to resolve_asset. Good and
 * damaged streams share one table, so a damaged one has to fall through to the page at
 * /index.html. Smaller bundles then take that page away or spoil it, which is when an answer
 * becomes a 500.
 */
#include "bundle.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_resolver.hpp"

namespace zendula {
namespace {

using namespace std::string_literals;

// The encoder reads `size` as the room available and writes back the bytes used. Without the final
// resize, the unused zero bytes would follow the stream like the junk after /trailing.js, which
// has to count as missing.
std::string compress(const std::string& data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(),
                                    reinterpret_cast<const uint8_t*>(data.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

const std::string kPage = "<!doctype html><html lang=\"ru\"><title>ZEN:DULA</title></html>";
const std::string kScript = "import './x.js'; console.log('<html>');";
// The s suffix keeps the embedded zero bytes. Built from a plain literal, this string would end at
// its first byte and kWave after its fifth.
const std::string kWasm = "\0asm\x01\0\0\0\x01\x04\x01\x60\0\0"s;
const std::string kWave = "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0"s;
const std::string kAbout = "<!doctype html><p>about</p>";
const std::string kDocs = "<html><p>docs</p></html>";

// Owns the compressed streams the entries point into.
struct Fixture {
  std::vector<std::pair<std::string, std::string>> streams;
  std::vector<BundleEntry> entries;

  // The loop reads the member `streams`, since the parameter has been moved from by then, and
  // binds by reference so that the entries point at the member's strings. Changing `streams`
  // afterwards could leave the entries dangling.
  explicit Fixture(std::vector<std::pair<std::string, std::string>> raw) : streams(std::move(raw)) {
    for (const auto& [key, stream] : streams) entries.push_back({key, stream});
  }
  // The fixture must outlive the Bundle, whose entries lead back to the strings in `streams`.
  Bundle bundle() const { return Bundle(entries); }
};

Fixture full_bundle() {
  std::string corrupt = compress(kScript);
  // XOR with a non-zero value is certain to change the byte, while the length stays the same.
  corrupt[corrupt.size() / 2] ^= 0x5A;
  // Half of this stream is cut off, so the decoder runs out of input before the stream's end.
  std::string truncated = compress(kScript + std::string(4000, 'x'));
  truncated.resize(truncated.size() / 2);
  // Returning the temporary directly builds the Fixture in the caller's storage. A copy would own
  // new strings while its entries still pointed at the old ones.
  return Fixture({
      {"/index.html", compress(kPage)},
      {"/assets/index-H1abcdef.js", compress(kScript)},
      {"/assets/metronome_core_bg-H2abcdef.wasm", compress(kWasm)},
      {"/samples/deep-bell.wav", compress(kWave)},
      {"/about.html", compress(kAbout)},
      {"/docs/index.html", compress(kDocs)},
      {"/broken.js", corrupt},
      {"/truncated.js", truncated},
      {"/trailing.js", compress(kScript) + "junk"},
  });
}

struct ResolveCase {
  std::string uri;
  int status;
  std::string type;
  std::string body;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ResolveCase. It keeps the bodies, some of them binary, out of failure messages.
void PrintTo(const ResolveCase& c, std::ostream* out) { *out << c.uri; }

class Resolve : public testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, AnswersFromTheBundle) {
  const Fixture fixture = full_bundle();
  const AssetResponse response = resolve_asset(fixture.bundle(), GetParam().uri, "zendula");
  EXPECT_EQ(response.status, GetParam().status);
  EXPECT_EQ(response.content_type, GetParam().type);
  EXPECT_EQ(response.body, GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Resolve,
    testing::Values(
        ResolveCase{"zendula://localhost/", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/index.html?x=1#top", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/assets/index-H1abcdef.js", 200, "text/javascript",
                    kScript},
        ResolveCase{"zendula://localhost/assets/metronome_core_bg-H2abcdef.wasm", 200,
                    "application/wasm", kWasm},
        ResolveCase{"zendula://localhost/samples/deep%2Dbell.wav", 200, "audio/x-wav", kWave},
        // Fallbacks: path.html, then path/index.html.
        ResolveCase{"zendula://localhost/about", 200, "text/html", kAbout},
        ResolveCase{"zendula://localhost/docs/", 200, "text/html", kDocs},
        // Anything missing gets the page, typed by its content.
        ResolveCase{"zendula://localhost/assets/", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/Samples/deep-bell.wav", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/samples/none.wav", 200, "text/html", kPage},
        // Streams that do not decode count as missing.
        ResolveCase{"zendula://localhost/broken.js", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/truncated.js", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/trailing.js", 200, "text/html", kPage},
        // Odd paths are only ever keys.
        ResolveCase{"zendula://localhost/..%2F..%2Fetc%2Fpasswd", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/%00", 200, "text/html", kPage},
        ResolveCase{"zendula://localhost/%FF%FE", 200, "text/html", kPage}));

// The missing path appears in the message decoded and without its final slash: a%20b/ becomes "a
// b". The second request shows that a bundle without a page still serves the assets it has.
TEST(Resolve, WithoutAPageAMissingAssetIsAServerError) {
  const Fixture fixture({{"/assets/index-H1abcdef.js", compress(kScript)}});
  const AssetResponse missing =
      resolve_asset(fixture.bundle(), "zendula://localhost/a%20b/", "zendula");
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(missing.content_type, "text/plain");
  EXPECT_EQ(missing.body, "asset not found: a b");

  const AssetResponse found =
      resolve_asset(fixture.bundle(), "zendula://localhost/assets/index-H1abcdef.js", "zendula");
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(found.body, kScript);
}

// The key is present but its stream does not decode, and the page is the last candidate, so
// nothing is left to fall back on.
TEST(Resolve, ACorruptPageIsAServerErrorToo) {
  const Fixture fixture({{std::string("/index.html"), std::string("not brotli at all")}});
  EXPECT_EQ(resolve_asset(fixture.bundle(), "zendula://localhost/", "zendula").status, 500);
}

TEST(Brotli, DecompressesLargeAssetsWhoseOutputOutgrowsTheFirstBuffer) {
  std::string big;
  // The product peaks at 199999 * 7919 = 1583792081, which fits a 32-bit int. As 7919 leaves 15
  // modulo 26, the text repeats every 26 letters and compresses to far less than its 200000 bytes.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + (i * 7919) % 26);
  const auto out = brotli_decompress(compress(big));
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, big);
  EXPECT_EQ(brotli_decompress(compress("")), "");
  EXPECT_FALSE(brotli_decompress("").has_value());
}

}  // namespace
}  // namespace zendula
