/*
 * Turns the text replies of a settings program into two flags and delivers them from a background
 * thread. The thread does the blocking read, writes the result into a block it co-owns with the
 * reader, runs the callback and then sets a flag. Callers who poll look at that flag before they
 * touch the result.
 */
#include "platform/desktop_settings.h"

#include <system_error>

#include "base/unicode.h"
#include "platform/reduce_motion.h"
#include "platform/threads.h"

namespace brendosta::platform {

std::optional<bool> parse_gsettings_bool(std::string_view output) {
    const std::string_view v = base::trim_white_space(output);
    if (v == "true") return true;
    if (v == "false") return false;
    return std::nullopt;
}

std::optional<bool> parse_color_scheme_dark(std::string_view output) {
    std::string_view v = base::trim_white_space(output);
    // A lone quote would match both ends, so two characters are the least; 'prefer-dark' is 13
    // characters with its quotes and leaves 11.
    if (v.size() < 2 || v.front() != '\'' || v.back() != '\'') return std::nullopt;
    v = v.substr(1, v.size() - 2);
    if (v == "prefer-dark") return true;
    if (v == "default" || v == "prefer-light") return false;
    return std::nullopt;
}

DesktopSettings read_desktop_settings(const EnvLookup& env, const ProgramRunner& run) {
    DesktopSettings out;
    const ProgramRunner runner =
        run ? run : [](const std::string& p, const std::vector<std::string>& a, double t) {
            return run_program(p, a, t);
        };
    if (const auto gsettings = find_program("gsettings", env)) {
        // A failed run or a non-zero exit gives none, which leaves that field at its default
        // without affecting the other question.
        auto ask = [&](std::string_view key) -> std::optional<std::string> {
            auto r = runner(*gsettings, {*gsettings, "get", "org.gnome.desktop.interface", std::string(key)},
                            kDesktopSettingsTimeout);
            if (!r || r->exit_status != 0) return std::nullopt;
            return r->output;
        };
        if (auto a = ask("enable-animations"))
            if (auto on = parse_gsettings_bool(*a)) out.animations = *on;
        if (auto s = ask("color-scheme"))
            if (auto dark = parse_color_scheme_dark(*s)) out.dark = *dark;
    }
    // The variable, when it says something, has the last word on animations.
    if (const auto value = env(kReduceMotionVariable); value && !value->empty())
        if (auto reduced = system_reduce_motion(env)) out.animations = !*reduced;
    return out;
}

DesktopSettingsReader::~DesktopSettingsReader() {
    if (thread_.joinable()) thread_.detach();  // a slow gsettings must not hold up the exit
}

void DesktopSettingsReader::start(EnvLookup env, std::function<void(const DesktopSettings&)> done,
                                  ProgramRunner run) {
    // The flag covers a read done in place, which leaves no thread to join.
    if (thread_.joinable() || shared_->ready.load()) return;
    // Captures the shared block and not `this`, since the detached thread may outlive the reader.
    auto body = [shared = shared_, env = std::move(env), done = std::move(done), run = std::move(run)] {
        shared->settings = read_desktop_settings(env, run);
        if (done) done(shared->settings);
        shared->ready.store(true, std::memory_order_release);
    };
    try {
        // Captured by copy, so that `body` is still whole for the catch below.
        thread_ = std::thread([body] {
            set_current_thread_name("brendosta-desktop");
            body();
        });
    } catch (const std::system_error&) {
        body();
    }
}

std::optional<DesktopSettings> DesktopSettingsReader::answer() const {
    // Pairs with the release store in start(): whoever sees true also sees the settings written
    // before it.
    if (!shared_->ready.load(std::memory_order_acquire)) return std::nullopt;
    return shared_->settings;
}

}  // namespace brendosta::platform
