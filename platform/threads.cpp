#include "platform/threads.h"

#include <algorithm>
#include <string>

#include <pthread.h>
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace brendosta::platform {

void set_current_thread_name(std::string_view name) {
    const std::string cut(name.substr(0, 15));
    (void)pthread_setname_np(pthread_self(), cut.c_str());
}

void lower_current_thread_priority() {
#if defined(__linux__)
    // On Linux the nice value is per thread: this one alone goes down.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, tid);
    (void)setpriority(PRIO_PROCESS, tid, std::min(now + 10, 19));
#endif
}

}  // namespace brendosta::platform
