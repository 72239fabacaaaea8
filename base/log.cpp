/*
 * Keeps one spdlog logger per target, each writing to stderr at a level chosen from the
 * BRENDOSTA_LOG filter. Both the level query and the logging call fetch their logger through one
 * helper, which loads the filter on first use, then finds or creates the logger under a shared
 * mutex. The level is worked out when a logger is created and kept with it.
 */
#include "base/log.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "base/ascii.h"

namespace brendosta::base {
namespace {

// Names match exactly, in lower case; any other word gives none, and the filter item holding it is
// ignored.
std::optional<LogLevel> level_from_name(std::string_view name) {
    if (name == "trace") return LogLevel::Trace;
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warn" || name == "warning") return LogLevel::Warn;
    if (name == "error") return LogLevel::Error;
    if (name == "off") return LogLevel::Off;
    return std::nullopt;
}

spdlog::level::level_enum to_spdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return spdlog::level::trace;
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warn:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            return spdlog::level::off;
    }
    return spdlog::level::warn;
}

// The mutex guards both the filter and the map.
struct Logging {
    std::mutex mutex;
    std::string filter;
    std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> loggers;
};

Logging& logging() {
    static Logging state;
    return state;
}

std::once_flag init_once;

std::shared_ptr<spdlog::logger> logger_for(std::string_view target) {
    // Must run before the lock below: it takes the same non-recursive mutex on its first call.
    init_logging();
    Logging& state = logging();
    std::lock_guard lock(state.mutex);
    auto it = state.loggers.find(std::string(target));
    // The shared pointer lets the caller log after the mutex is released.
    if (it != state.loggers.end()) return it->second;
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>(std::string(target), sink);
    logger->set_level(to_spdlog(log_level_for(state.filter, target)));
    state.loggers.emplace(std::string(target), logger);
    return logger;
}

}  // namespace

void init_logging() {
    std::call_once(init_once, [] {
        const char* env = std::getenv("BRENDOSTA_LOG");
        std::lock_guard lock(logging().mutex);
        // An unset variable becomes an empty filter, which leaves every target at warn.
        logging().filter = env ? env : "";
    });
}

// The longest matching prefix wins, whatever the item order. With "info,net=debug,net.http=off",
// target "net.http.client" is off, "net" is debug and "ui" is info. The match is on plain
// characters, so "net" also covers "network".
LogLevel log_level_for(std::string_view filter, std::string_view target) {
    LogLevel level = LogLevel::Warn;
    std::size_t best = 0;  // length of the longest matching target prefix; 0 = default item
    std::size_t pos = 0;
    while (pos <= filter.size()) {
        std::size_t end = filter.find(',', pos);
        if (end == std::string_view::npos) end = filter.size();
        std::string_view item = filter.substr(pos, end - pos);
        pos = end + 1;
        item = trim_blanks(item);
        if (item.empty()) continue;
        std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            // A default item counts only while no target item has matched; among defaults the last
            // one wins.
            if (auto l = level_from_name(item); l && best == 0) level = *l;
            continue;
        }
        std::string_view name = trim_blanks(item.substr(0, eq));
        auto l = level_from_name(trim_blanks(item.substr(eq + 1)));
        // Strictly longer, so the first of two equal names stands and an empty name never matches.
        if (l && target.substr(0, name.size()) == name && name.size() > best) {
            best = name.size();
            level = *l;
        }
    }
    return level;
}

bool log_enabled(std::string_view target, LogLevel level) {
    return logger_for(target)->should_log(to_spdlog(level));
}

void log(std::string_view target, LogLevel level, std::string_view message) {
    // The message goes in as an argument, so braces inside it are not read as format fields.
    logger_for(target)->log(to_spdlog(level), "{}", message);
}

}  // namespace brendosta::base
