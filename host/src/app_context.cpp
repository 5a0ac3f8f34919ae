/*
 * Builds the application context on a thread of its own and returns a copy, or an error if the
 * thread run fails or the bundle is empty.
 */
#include "app_context.hpp"

#include <optional>

#include "named_thread.hpp"

namespace zendula {
namespace {

constexpr size_t kContextStack = 8 * 1024 * 1024;

std::optional<AppContext> make_context() {
  AppContext context{kProductName, kVersion,         kIdentifier,
                     kMainWindow,  embedded_icons(), &embedded_bundle()};
  // A bundle without entries yields no context, which the caller reports as an error.
  if (context.bundle->size() == 0) return std::nullopt;
  return context;
}

}  // namespace

Result<AppContext> build_context_on_thread() {
  std::optional<AppContext> context;
  auto ran =
      run_on_thread({"create-app-ctx", kContextStack}, [&context] { context = make_context(); });
  if (!ran) return ran.error();
  if (!context) {
    return Error{"the generated application context failed during creation"};
  }
  return *context;
}

}  // namespace zendula
