/*
 * Compares what is wanted with what is held and names the one step that brings them together.
 */
#include "idle_rule.hpp"

namespace zendula {

IdleStep idle_step(bool held, std::string_view held_reason, const IdleWish& wish) {
  const bool wanted = wish.swinging && wish.window_shown;
  if (!wanted) return held ? IdleStep::Release : IdleStep::Keep;
  if (!held) return IdleStep::Inhibit;
  return wish.reason == held_reason ? IdleStep::Keep : IdleStep::Renew;
}

}  // namespace zendula
