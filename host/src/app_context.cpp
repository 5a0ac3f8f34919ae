#include "app_context.hpp"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

namespace zendula {
namespace {

constexpr size_t kContextStack = 8 * 1024 * 1024;

std::optional<AppContext> make_context() {
  AppContext context{kProductName, kVersion,         kIdentifier,
                     kMainWindow,  embedded_icons(), &embedded_bundle()};
  if (context.bundle->size() == 0) return std::nullopt;
  return context;
}

void* context_thread(void* out) {
  *static_cast<std::optional<AppContext>*>(out) = make_context();
  return nullptr;
}

}  // namespace

Result<AppContext> build_context_on_thread() {
  std::optional<AppContext> context;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &context_thread, &context);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return Error{std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc)};
  }
  pthread_setname_np(thread, "create-app-ctx");
  pthread_join(thread, nullptr);
  if (!context) {
    return Error{"the generated application context failed during creation"};
  }
  return *context;
}

}  // namespace zendula
