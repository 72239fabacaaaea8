#include "engine/cmd/view/presets_peers.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/catalogue.h"
#include "engine/live.h"
#include "engine/session.h"
#include "engine/support/params.h"

namespace brendosta::engine {
namespace {

CommandResult peers(Session& s, const json::Json&) {
    return collab_status(s);
}

CommandResult delete_preset(Session& s, const json::Json& params) {
    constexpr std::string_view id = "image.deletePreset";
    auto name = required_text_param(id, params, "name");
    if (!name) return fail(name.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const auto& saved = (*tab)->document->image_presets;
    if (std::none_of(saved.begin(), saved.end(),
                     [&](const model::ImagePreset& p) { return p.name == *name; }))
        return invalid_params(id, fmt::format("no preset named `{}`", *name));
    model::Document& doc = document_make_mut((*tab)->document);
    std::erase_if(doc.image_presets, [&](const model::ImagePreset& p) { return p.name == *name; });
    return json::Json{{"ok", true}};
}

}  // namespace

std::optional<model::ImageFilters> image_preset_by_name(const model::Document& doc, std::string_view name) {
    for (const model::ImagePreset& p : doc.image_presets)
        if (p.name == name) return p.filters;
    return model::image_filter_preset(name);
}

std::vector<CommandRecord> presets_peers_commands() {
    return {
        {"collab.peers", "People in this file", catalogue_entry("collab.peers")->params, peers, false},
        {"image.deletePreset", "Delete image preset", "{name}", delete_preset, true},
    };
}

}  // namespace brendosta::engine
