#include "close_signals.hpp"

#include <pthread.h>
#include <unistd.h>

namespace zendula {
namespace {

sigset_t close_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kCloseSignals) sigaddset(&set, signal);
  return set;
}

// Only takes the signals; the handlers installed for them do the rest.
void* receive(void*) {
  pthread_setname_np(pthread_self(), "close-signals");  // 13 bytes: within the limit
  const sigset_t set = close_signals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  for (;;) pause();
  return nullptr;
}

}  // namespace

void take_close_signals_on_own_thread() {
  const sigset_t set = close_signals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &set, &before);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &receive, nullptr);
  pthread_attr_destroy(&attr);
  if (rc != 0) pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace zendula
