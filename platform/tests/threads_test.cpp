#include "platform/threads.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace brendosta::platform {
namespace {

int nice_of(long tid) {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
}

TEST(Threads, ABackgroundThreadLowersItsOwnPriorityAndNoOneElses) {
    const long caller = syscall(SYS_gettid);
    const int caller_before = nice_of(caller);
    int before = 0, after = 0;
    std::thread([&] {
        const long self = syscall(SYS_gettid);
        before = nice_of(self);
        lower_current_thread_priority();
        after = nice_of(self);
    }).join();
    EXPECT_GT(after, before);
    EXPECT_LE(after, 19);
    EXPECT_EQ(nice_of(caller), caller_before);
}

}  // namespace
}  // namespace brendosta::platform
