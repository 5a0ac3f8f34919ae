#include "named_thread.hpp"

#include <pthread.h>

#include <cstring>

namespace zendula {
namespace {

std::string stack_label(size_t bytes) {
  constexpr size_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + "MiB";
  return std::to_string(bytes) + " bytes";
}

struct Start {
  const ThreadSetup* setup;
  const std::function<void()>* work;
  int name_error = 0;
};

// The thread names itself before the work: named from outside, it could
// already have run (or ended) under the process's name, and a failure there
// would go unseen.
void* run_named(void* data) {
  auto* start = static_cast<Start*>(data);
  start->name_error = pthread_setname_np(pthread_self(), start->setup->name.c_str());
  if (start->name_error == 0) (*start->work)();
  return nullptr;
}

}  // namespace

Result<bool> run_on_thread(const ThreadSetup& setup, const std::function<void()>& work) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // A stack size the system refuses would otherwise leave the default size.
  int rc = pthread_attr_setstacksize(&attr, setup.stack_bytes);
  Start start{&setup, &work};
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, &run_named, &start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    return Error{"unable to create thread with " + stack_label(setup.stack_bytes) +
                 " stack: " + std::strerror(rc)};
  }
  pthread_join(thread, nullptr);
  if (start.name_error != 0) {
    return Error{"unable to name thread " + setup.name + ": " + std::strerror(start.name_error)};
  }
  return true;
}

}  // namespace zendula
