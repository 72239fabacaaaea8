/*
 * Reads or changes the colour profile of the current tab's document. Without a profile name the
 * command asks the interface for its dialog and reports the current profile. With one, it parses
 * the name, compares it with the document's profile and changes the document only if they differ.
 * Every successful path replies through `profile_result`, with `changed` telling the cases apart.
 */
#include "engine/cmd/file/color_profile.h"

#include "base/enum_names.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/ui_requests.h"
#include "model/colour_profile.h"

namespace brendosta::engine {
namespace {

json::Json profile_result(model::ColorProfile profile, bool changed) {
    json::Json out = json::Json::object();
    out["profile"] = std::string(base::name_of(profile));
    out["changed"] = changed;
    return out;
}

CommandResult file_color_profile(Session& s, const json::Json& params) {
    const std::optional<std::string> name = text_param(params, "profile");
    if (!name) {
        // Queued before the tab is looked up, so the request goes out even if the command then
        // fails for want of a tab.
        emit_ui_event(s, "dialog.colorProfile");
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        return profile_result((*tab)->document->color_profile, false);
    }
    const std::optional<model::ColorProfile> profile = model::parse_color_profile(*name);
    if (!profile) return invalid_params("file.colorProfile", "profile: srgb or displayP3");
    const json::Json* convert_value = param_value(params, "convert");
    // Values are converted unless `convert` is readable as false: a missing or unreadable value
    // counts as true.
    const bool convert = convert_value ? value_as_bool(*convert_value).value_or(true) : true;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Returns before the document is made mutable, so asking for the profile it already has edits
    // nothing, whatever `convert` says.
    if ((*tab)->document->color_profile == *profile) return profile_result(*profile, false);
    model::set_color_profile(document_make_mut((*tab)->document), *profile, convert);
    return profile_result(*profile, true);
}

}  // namespace

std::vector<CommandRecord> color_profile_commands() {
    return {
        {"file.colorProfile", "Color profile",
         "{profile?: srgb|displayP3, convert? (default true: convert colour values so colours keep their "
         "appearance; false: keep the values and reinterpret them)}  without `profile`, returns the current "
         "one "
         "(and the app opens the dialog). Returns {profile, changed}",
         file_color_profile, true},
    };
}

}  // namespace brendosta::engine
