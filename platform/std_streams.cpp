#include "platform/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

namespace brendosta::platform {

OsResult<Fd> divert_stdout_to_stderr() {
    Fd kept(::fcntl(1, F_DUPFD_CLOEXEC, 3));
    if (!kept.valid()) return tl::unexpected(last_os_error());
    if (::dup2(2, 1) < 0) return tl::unexpected(last_os_error());
    return kept;
}

}  // namespace brendosta::platform
