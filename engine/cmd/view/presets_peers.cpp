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

}  // namespace

std::optional<model::ImageFilters> image_preset_by_name(const model::Document& doc, std::string_view name) {
    for (const model::ImagePreset& p : doc.image_presets)
        if (p.name == name) return p.filters;
    return model::image_filter_preset(name);
}

std::vector<CommandRecord> presets_peers_commands() {
    return {
        {"collab.peers", "People in this file", catalogue_entry("collab.peers")->params, peers, false},
    };
}

}  // namespace brendosta::engine
