#pragma once
// The desktop's animation and colour-scheme settings, read from GNOME's settings through the
// `gsettings` program (two questions, 2 s each) on a reader thread of its own, since the program can
// be slow to answer. Without `gsettings`, or when it can't answer, animations are on and the scheme is
// light. BRENDOSTA_REDUCE_MOTION, when set, overrides the animation setting.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <tl/expected.hpp>

#include "platform/app_data.h"
#include "platform/programs.h"

namespace brendosta::platform {

inline constexpr double kDesktopSettingsTimeout = 2.0;

struct DesktopSettings {
    bool animations = true;
    bool dark = false;
    bool operator==(const DesktopSettings&) const = default;
};

// What `gsettings get` printed: "true"/"false" for animations, a quoted scheme name for the colour
// scheme ("'prefer-dark'" is dark); none for anything else.
std::optional<bool> parse_gsettings_bool(std::string_view output);
std::optional<bool> parse_color_scheme_dark(std::string_view output);

using ProgramRunner = std::function<tl::expected<ProgramRun, std::string>(
    const std::string& path, const std::vector<std::string>& args, double timeout_seconds)>;

// Asks now, on the calling thread; the defaults for what can't be read.
DesktopSettings read_desktop_settings(const EnvLookup& env = process_env(), const ProgramRunner& run = {});

// Reads once on the thread "brendosta-desktop"; the answer is published when it is there.
class DesktopSettingsReader {
  public:
    DesktopSettingsReader() = default;
    DesktopSettingsReader(const DesktopSettingsReader&) = delete;
    DesktopSettingsReader& operator=(const DesktopSettingsReader&) = delete;
    ~DesktopSettingsReader();

    // `done` runs on the reader thread with the answer, before it is published. A thread that can't
    // start reads in place.
    void start(EnvLookup env, std::function<void(const DesktopSettings&)> done, ProgramRunner run = {});
    std::optional<DesktopSettings> answer() const;

  private:
    struct Shared {
        std::atomic<bool> ready{false};
        DesktopSettings settings;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread thread_;
};

}  // namespace brendosta::platform
