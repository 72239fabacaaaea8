#pragma once
// Which banner the canvas of the active tab shows (focus view, an earlier version, a branch, someone's
// spotlight), the texts each one shows and the steps its button asks for. The contents are drawn by
// banner_contents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

struct AppState;

enum class CanvasBanner : std::uint8_t { none, focus_bar, version, branch };

// The focus bar while the tab is in focus view on its page, else the version banner while it previews
// an earlier version, else the branch banner on a branch tab whose branch is known and while no review
// is open.
CanvasBanner canvas_banner_kind(const AppState& app);

// "Viewing “{name}”".
std::string version_banner_title(std::string_view name);
// "Branch of {file}", or "Branch of {file} · merged or archived".
std::string branch_banner_detail(std::string_view file, bool active);

struct SpotlightBanner {
    std::string message;
    std::string button;
    Command command;  // what the button runs
    bool operator==(const SpotlightBanner&) const = default;
};
// With the tab in a live session: "You're spotlighting: everyone follows your view" and "Stop" while the
// user spotlights; "{name} is spotlighting" and "Follow" while someone else does and is not followed. In a
// copy whose session the host cut: "Not shared · {why}" and "Try again", which joins it again.
std::optional<SpotlightBanner> spotlight_banner(const AppState& app);

enum class VersionBannerResult : std::uint8_t { back_to_current, restore, none };
// What the version banner's buttons run; the restore also says "Restored “{name}”" when it succeeds.
std::vector<UiStep> version_banner_steps(VersionBannerResult result, std::string_view version_id);

}  // namespace brendosta::ui
