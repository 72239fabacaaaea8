#pragma once
// What a paste does with what the system clipboard holds: design layers from the foreign design tool,
// an image, a comment link, SVG markup, plain text, or this program's own copy (the engine's clipboard
// then holds the layers). Decided on values, then run as exactly one command.

#include <optional>
#include <string>
#include <utility>

#include "engine/clipboard.h"
#include "json/value.h"
#include "ui/state/app_state.h"
#include "ui/state/menus_state.h"

namespace brendosta::ui {

struct PasteInput {
    std::optional<std::string> layers;  // copied in another of this program's processes
    std::optional<std::string> html, text;
    std::optional<ClipboardImage> image;
    std::optional<std::string> given_text;                 // used only when the clipboard has no text
    std::optional<std::pair<double, double>> position;     // document coordinates
    std::optional<std::pair<double, double>> view_centre;  // none without an open document
    std::optional<std::string> last_clipboard_text;
};

struct PasteAction {
    std::string command;
    json::Json params = json::Json::object();
    bool with_report = false;    // an import: run with the import report
    bool design_layers = false;  // after a result, the clipboard's text is remembered as handled
    bool pelto_layers = false;   // `edit.paste` of the clipboard's own layers, read into the session first
};

PasteAction paste_decision(const PasteInput& in);

// The engine's clipboard holding the layers another process of this program copied (the target
// `kPeltoLayersTarget`), as a paste from another document; none when the text is not such layers.
std::optional<engine::Clipboard> clipboard_from_pelto_layers(std::string_view text);

// Reads the clipboard of the state's seam and runs the decision's command: at once when the contents are
// at hand, else once `poll_clipboard_wait` finds them read.
void paste_from_clipboard(AppState& app, std::optional<std::string> given_text,
                          std::optional<std::pair<double, double>> position);
// Runs a waiting paste whose clipboard read has come in; called each frame.
void poll_clipboard_wait(AppState& app);

}  // namespace brendosta::ui
