#include "platform/threads.h"

#include <string>

#include <pthread.h>

namespace brendosta::platform {

void set_current_thread_name(std::string_view name) {
    const std::string cut(name.substr(0, 15));
    (void)pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace brendosta::platform
