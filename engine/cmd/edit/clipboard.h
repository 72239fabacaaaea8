#pragma once
// The engine's clipboard commands: copy, cut, paste, paste over the selection and paste to replace, with
// the routine that fills the clipboard and the paste core they share.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/clipboard.h"
#include "engine/registry.h"
#include "geom/geom.h"

namespace brendosta::engine {

using model::NodeId;

std::vector<CommandRecord> clipboard_commands();

// Paste to replace stops past this many pasted layers in one command.
inline constexpr std::size_t kMaxPastedLayers = 5'000'000;
// Whether `more` layers still fit after `done` were pasted.
EngineResult<void> paste_budget_check(std::size_t done, std::size_t more);

// Copies of the topmost of the ids with their images and page bounds; source fields are left empty.
Clipboard build_clipboard(const model::Document& doc, std::span<const NodeId> ids);

struct PasteOutcome {
    std::vector<NodeId> ids;  // the new top layers, in clipboard order
    std::vector<std::string> warnings;
};
// The clipboard's layers into `parent` of the current document, their top-left at `position` (page
// coordinates) when given, else where they were copied; from `index` on in the parent's children when
// given, else on top. A main component copied within its document comes back as an instance of it.
EngineResult<PasteOutcome> paste_clipboard(Session& s, NodeId parent, std::optional<geom::Point> position,
                                           std::optional<std::size_t> index = {});

// `edit.paste`, which pasting design layers ends with.
CommandResult edit_paste(Session& s, const json::Json& params);

}  // namespace brendosta::engine
