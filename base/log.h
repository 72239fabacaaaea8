#pragma once
// Logging: one logger per target, level from BRENDOSTA_LOG (error, warn, info, debug, trace, off;
// "target=level" items separated by commas are allowed), default warn. spdlog stays in log.cpp.

#include <string>
#include <string_view>

namespace brendosta::base {

enum class LogLevel { Trace, Debug, Info, Warn, Error, Off };

// Reads the filter from the environment once; later calls are no-ops.
void init_logging();
// Parses a filter text: the level of `target` (a prefix match on the item's target), or the default item.
LogLevel log_level_for(std::string_view filter, std::string_view target);
bool log_enabled(std::string_view target, LogLevel level);
void log(std::string_view target, LogLevel level, std::string_view message);

}  // namespace brendosta::base
