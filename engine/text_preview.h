#pragma once
// Previewing a style command on the current tab: it runs for real, the document from before is kept in
// the tab's `text_preview`, and nothing is recorded. The next preview or any other command puts it back.

#include <array>
#include <string_view>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr std::array<std::string_view, 4> kPreviewableCommands = {"style.apply", "library.applyStyle",
                                                                         "text.setVariations", "text.style"};

EngineResult<void> preview_command(Session& s, std::string_view id, const json::Json& params);
bool end_text_preview(Session& s);
bool text_preview_active(const Session& s);

}  // namespace brendosta::engine
