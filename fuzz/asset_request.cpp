// Fuzz target: a request of the private scheme, from its URI to what the
// scheme handler gives WebKit: the decoded path, the keys looked up, the
// asset and its content type.
//
// Input: the URI up to the first newline; the bytes after it are a body
// whose content type is chosen for that path.
#include <brotli/encode.h>
#include <glib.h>
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "asset_path.hpp"
#include "asset_resolver.hpp"
#include "bundle.hpp"
#include "content_type.hpp"

namespace {

using namespace std::string_view_literals;
using zendula::Bundle;
using zendula::BundleEntry;

constexpr std::string_view kScheme = "zendula";

void check(bool ok, const char* what, std::string_view uri) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\nuri: %.*s\n", what, static_cast<int>(uri.size()), uri.data());
  std::abort();
}

// A bundle like the real one, small: an asset behind each kind of key the
// resolver tries, each kind of content, and one stream that does not decode.
struct Asset {
  std::string_view key;
  std::string_view content;
};
constexpr std::array kAssets = {
    Asset{"/index.html", "<!DOCTYPE html><title>Zendula</title>"},
    Asset{"/about.html", "<p>about</p>"},
    Asset{"/help/index.html", "<HTML>help</HTML>"},
    Asset{"/assets/index-1a2b3c4d.js", "export const x = 1;"},
    Asset{"/assets/metronome_core_bg-5e6f.wasm", "\0asm\x01\0\0\0"sv},
    Asset{"/samples/wood.wav", "RIFF\x24\0\0\0WAVEfmt "sv},
    Asset{"/icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
    Asset{"/caf\xC3\xA9.json", "{}"},
    Asset{"/a\0b"sv, "nul"},
};

struct Fixture {
  std::vector<std::string> streams;
  std::vector<BundleEntry> entries;
  Bundle bundle{std::span<const BundleEntry>()};

  Fixture() {
    for (const Asset& asset : kAssets) {
      std::string stream(BrotliEncoderMaxCompressedSize(asset.content.size()) + 16, '\0');
      size_t size = stream.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                            asset.content.size(),
                            reinterpret_cast<const uint8_t*>(asset.content.data()), &size,
                            reinterpret_cast<uint8_t*>(stream.data()));
      stream.resize(size);
      streams.push_back(std::move(stream));
    }
    streams.push_back("not a brotli stream");
    for (size_t i = 0; i < kAssets.size(); ++i) entries.push_back({kAssets[i].key, streams[i]});
    entries.push_back({"/broken.js", streams.back()});
    bundle = Bundle(entries);
  }
};

const Fixture& fixture() {
  static const Fixture instance;
  return instance;
}

// Valid UTF-8 as GLib reads it; GLib stops at a NUL, which is valid here.
bool valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const char* end = nullptr;
    if (g_utf8_validate_len(text.data(), text.size(), &end)) return true;
    if (*end != '\0') return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()) + 1);
  }
  return true;
}

constexpr std::array kTypes = {
    "text/html"sv,     "text/javascript"sv,  "text/css"sv,    "application/json"sv,
    "image/svg+xml"sv, "application/wasm"sv, "audio/x-wav"sv, "image/png"sv,
};

bool known_type(std::string_view type) {
  return std::find(kTypes.begin(), kTypes.end(), type) != kTypes.end();
}

// The host part of `uri` when it is a URI of the scheme: between "zendula://"
// and the path, query or fragment.
std::optional<std::string_view> authority(std::string_view uri) {
  constexpr std::string_view prefix = "zendula://";
  if (!uri.starts_with(prefix)) return std::nullopt;
  uri.remove_prefix(prefix.size());
  return uri.substr(0, uri.find_first_of("/?#"));
}

std::string percent_encode_all(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    char escaped[4];
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    out += escaped;
  }
  return out;
}

void check_path(std::string_view uri) {
  const std::string path = zendula::request_path(uri, kScheme);
  check(!path.empty(), "a request names an asset or the page", uri);
  check(valid_utf8(path), "the decoded path is UTF-8", uri);
  const auto host = authority(uri);
  if (!host || *host != "localhost") {
    check(path == "index.html", "a request to another scheme or host is served the page", uri);
  }

  const auto keys = zendula::candidate_keys(path);
  for (const std::string& key : keys) check(key.starts_with('/'), "every key is absolute", uri);
  check(keys[3] == "/index.html", "the page is the last key tried", uri);
}

// A plain path (no percent sign, query, fragment or slash at either end,
// valid UTF-8) comes through unchanged, and so does the same path with
// every byte percent-encoded.
void check_plain_path(std::string_view text) {
  if (text.empty() || text.find_first_of("%?#") != std::string_view::npos) return;
  if (text.front() == '/' || text.back() == '/' || !valid_utf8(text)) return;
  const std::string uri = "zendula://localhost/" + std::string(text);
  check(zendula::request_path(uri, kScheme) == text, "a plain path is kept as it is", uri);
  const std::string encoded = "zendula://localhost/" + percent_encode_all(text);
  check(zendula::request_path(encoded, kScheme) == text, "percent-encoding decodes back", encoded);
}

void check_response(std::string_view uri) {
  const Fixture& f = fixture();
  const std::string path = zendula::request_path(uri, kScheme);
  const zendula::AssetResponse response = zendula::resolve_asset(f.bundle, uri, kScheme);
  // The asset served is that of the first key tried that has one.
  std::optional<std::string_view> expected;
  for (const std::string& key : zendula::candidate_keys(path)) {
    const auto it =
        std::find_if(kAssets.begin(), kAssets.end(), [&](const Asset& a) { return a.key == key; });
    if (it != kAssets.end()) {
      expected = it->content;
      break;
    }
  }
  check(expected.has_value(), "the page is always there to serve", uri);
  check(response.status == 200, "a request the bundle can answer is answered", uri);
  check(response.body == *expected, "the body is the asset of the first key found", uri);
  check(known_type(response.content_type), "the content type is one WebKit knows", uri);
  check(response.content_type == zendula::content_type_for(response.body, path),
        "the content type is chosen for the requested path", uri);
}

void check_content_type(std::string_view body, std::string_view uri) {
  const std::string path = zendula::request_path(uri, kScheme);
  const std::string_view type = zendula::content_type_for(body, path);
  check(known_type(type), "the content type is one WebKit knows", uri);
  if (path.ends_with(".svg")) {
    check(type == "image/svg+xml", "an SVG path is served as SVG whatever its content", uri);
  } else if (body.starts_with("\0asm\x01\0\0\0"sv)) {
    check(type == "application/wasm", "a WebAssembly module is served as one", uri);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view uri = input.substr(0, newline);
  const std::string_view body =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

  check_path(uri);
  check_plain_path(uri);
  check_response(uri);
  check_content_type(body, uri);
  return 0;
}
