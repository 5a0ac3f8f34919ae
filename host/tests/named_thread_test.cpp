#include "named_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

namespace zendula {
namespace {

// What the work saw of its own thread, read as its very first step.
struct Seen {
  bool ran = false;
  std::string name;
  size_t stack = 0;
};

Seen look_from(const ThreadSetup& setup, Result<bool>& result) {
  Seen seen;
  result = run_on_thread(setup, [&seen] {
    seen.ran = true;
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.name = name;
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &seen.stack);
    pthread_attr_destroy(&attr);
  });
  return seen;
}

TEST(RunOnThread, TheWorkRunsOnAThreadAlreadyNamedWithTheStackAskedFor) {
  // Many runs: naming the thread from outside races with the work's start.
  for (int i = 0; i < 200; ++i) {
    Result<bool> result = Error{};
    const Seen seen = look_from({"create-app-ctx", 8 * 1024 * 1024}, result);
    ASSERT_TRUE(result.ok()) << result.error().message;
    ASSERT_TRUE(seen.ran);
    ASSERT_EQ(seen.name, "create-app-ctx") << "run " << i;
    ASSERT_GE(seen.stack, 8u * 1024 * 1024);
  }
}

struct Refused {
  const char* what;
  ThreadSetup setup;
  const char* message;
};

void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.what; }

class RunOnThreadRefuses : public testing::TestWithParam<Refused> {};

// A thread that cannot be what was asked for is an error before any work
// runs, not a thread that quietly differs.
TEST_P(RunOnThreadRefuses, WithTheReasonAndWithoutRunningTheWork) {
  Result<bool> result = true;
  const Seen seen = look_from(GetParam().setup, result);
  ASSERT_FALSE(result.ok()) << GetParam().what;
  EXPECT_EQ(result.error().message, GetParam().message);
  EXPECT_FALSE(seen.ran);
}

INSTANTIATE_TEST_SUITE_P(
    Specs, RunOnThreadRefuses,
    testing::Values(
        // Linux keeps 15 bytes of a thread's name.
        Refused{"name too long",
                {"creates-the-app-context", 8 * 1024 * 1024},
                "unable to name thread creates-the-app-context: Numerical result out of range"},
        Refused{"stack below the system's minimum",
                {"tiny", 1024},
                "unable to create thread with 1024 bytes stack: Invalid argument"}));

}  // namespace
}  // namespace zendula
