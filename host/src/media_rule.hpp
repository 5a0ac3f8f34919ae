#pragma once

#include <string_view>

namespace zendula {

// What a page's request for media devices asks for.
struct MediaAsk {
  bool audio = false;
  bool video = false;
  bool display = false;  // the screen or a window
};

// The page may have the microphone and nothing else: a request is allowed
// only when it asks for audio alone and comes from the host's own page.
bool allow_media(const MediaAsk& ask, std::string_view page_uri);

}  // namespace zendula
