#pragma once
// Where the hub and the inbox write their lines: the process log by default; tests hand in a sink of
// their own to see the lines an operator would count.

#include <functional>
#include <string_view>

#include "base/log.h"

namespace brendosta::collab_net {

inline constexpr std::string_view kHubLog = "brendosta_collab_net::hub";
inline constexpr std::string_view kInboxLog = "brendosta_collab_net::inbox";

using LogSink = std::function<void(base::LogLevel, std::string_view target, std::string_view line)>;

inline void write_log(const LogSink& sink, base::LogLevel level, std::string_view target,
                      std::string_view line) {
    if (sink) {
        sink(level, target, line);
    } else {
        base::log(target, level, line);
    }
}

}  // namespace brendosta::collab_net
