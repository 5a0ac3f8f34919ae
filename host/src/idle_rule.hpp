// When the desktop is kept from going idle: while the page says a ball
// swings and the window is on the screen. A player practising without
// touching the computer must not see the screen blank; a stage at rest,
// paused, minimised or closed must not keep a laptop awake.
#pragma once

#include <string>
#include <string_view>

namespace zendula {

struct IdleWish {
  bool swinging = false;      // the page: a ball swings on a running stage
  std::string reason;         // the page's words for it, in its language
  bool window_shown = false;  // mapped and not minimised
};

enum class IdleStep {
  Keep,     // nothing to do
  Inhibit,  // ask for the inhibition with the wish's reason
  Release,  // let the held one go
  Renew,    // held, but the reason changed (another language): take a new one, then let the old go
};

// `held` tells whether an inhibition is held, and with which reason.
IdleStep idle_step(bool held, std::string_view held_reason, const IdleWish& wish);

}  // namespace zendula
