/*
 * Works out the user's configuration, state and data folders from environment variables read
 * through a lookup the caller can replace. A path comes from the XDG variable when that holds an
 * absolute path, otherwise from HOME plus a fixed relative part, and the result is none when
 * neither is usable. Nothing here touches the file system.
 */
#include "platform/app_data.h"

#include <cstdlib>

namespace brendosta::platform {

namespace {

std::optional<std::string> absolute(std::optional<std::string> value) {
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    // Trailing slashes go so that callers can append "/name": "/a/b//" becomes "/a/b", while "/"
    // keeps its only character.
    while (value->size() > 1 && value->back() == '/')
        value->pop_back();
    return value;
}

std::optional<std::string> base_dir(const EnvLookup& env, std::string_view xdg_name,
                                    std::string_view home_rel) {
    std::optional<std::string> base = absolute(env(xdg_name));
    if (!base) {
        auto home = absolute(env("HOME"));
        if (!home) return std::nullopt;
        // A root home counts as empty in the join, giving "/.config" rather than "//.config".
        base = (*home == "/" ? std::string() : *home) + "/" + std::string(home_rel);
    }
    return base;
}

std::optional<std::string> product_dir(const EnvLookup& env, std::string_view xdg_name,
                                       std::string_view home_rel) {
    std::optional<std::string> base = base_dir(env, xdg_name, home_rel);
    if (!base) return std::nullopt;
    return (*base == "/" ? std::string() : *base) + "/pelto";
}

}  // namespace

EnvLookup process_env() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminated string, which a view doesn't promise, hence the copy.
        const char* v = std::getenv(std::string(name).c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

std::optional<std::string> app_config_dir(const EnvLookup& env) {
    return product_dir(env, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::string> app_state_dir(const EnvLookup& env) {
    return product_dir(env, "XDG_STATE_HOME", ".local/state");
}

std::optional<std::string> app_data_dir(const EnvLookup& env) {
    return product_dir(env, "XDG_DATA_HOME", ".local/share");
}

std::optional<std::string> user_data_home(const EnvLookup& env) {
    auto base = base_dir(env, "XDG_DATA_HOME", ".local/share");
    if (!base) return std::nullopt;
    // An empty string here means the root folder, not a missing one, so appending "/applications"
    // still gives an absolute path.
    return *base == "/" ? std::string() : *base;
}

std::optional<std::string> user_config_home(const EnvLookup& env) {
    auto base = base_dir(env, "XDG_CONFIG_HOME", ".config");
    if (!base) return std::nullopt;
    return *base == "/" ? std::string() : *base;
}

std::optional<std::string> user_applications_dir(const EnvLookup& env) {
    auto base = user_data_home(env);
    if (!base) return std::nullopt;
    return *base + "/applications";
}

}  // namespace brendosta::platform
