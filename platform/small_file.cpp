#include "platform/small_file.h"

#include <fcntl.h>

#include "platform/files.h"

namespace brendosta::platform {

std::optional<std::string> read_small_file(const std::string& path, std::uint64_t limit) {
    auto fd = open_path(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (!fd) return std::nullopt;
    auto text = read_regular_file(fd->get(), limit + 1);
    if (!text || text->size() > limit) return std::nullopt;
    return std::move(*text);
}

}  // namespace brendosta::platform
