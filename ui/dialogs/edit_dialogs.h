#pragma once
// The dialogs that edit the document: Find and replace, Rename layers, Color profile and the command
// prompt (Create link, Offset path, Move to page). Bodies draw and report the user's answer; the
// functions beside them say which command an answer runs.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/dialogs/preferences.h"
#include "ui/state/dialog_state.h"

namespace brendosta::ui {

inline constexpr float kFindReplaceWidth = 280;
inline constexpr float kRenameWidth = 320;
inline constexpr float kColorProfileWidth = 340;
inline constexpr float kCommandPromptWidth = 320;

// ---- Find and replace
enum class FindAction : std::uint8_t { find, replace_all };
std::optional<FindAction> find_replace_body(ui_support::Ui& ui, FindReplaceState& state, float width);
// None for an empty find text.
std::optional<DialogCommand> find_replace_command(const FindReplaceState& state, FindAction action);
// "{n} matches" with n = the entries of the result's "matches" array (0 without one).
std::string matches_status(const json::Json& result);

// ---- Rename layers
inline constexpr std::size_t kRenamePreviewRows = 5;
struct RenamePreview {
    bool can_rename = false;
    std::optional<std::string> error;                       // the rule did not compile
    std::vector<std::pair<std::string, std::string>> rows;  // (old name, new name), at most 5
    std::uint64_t more = 0;                                 // ids beyond the rows
};
// The preview with the engine's own renaming: what `object.batchRename` would name the first layers.
RenamePreview rename_preview(const BatchRenameState& state, const model::Document* document);
enum class RenameAnswer : std::uint8_t { cancel, rename };
std::optional<RenameAnswer> batch_rename_body(ui_support::Ui& ui, BatchRenameState& state,
                                              const RenamePreview& preview, float width);
DialogCommand batch_rename_command(const BatchRenameState& state);

// ---- Color profile
std::string_view color_profile_name(ColorProfile p);
ColorProfile dialog_profile(model::ColorProfile p);
// Keep appearance: true; Keep values: false.
std::optional<bool> color_profile_body(ui_support::Ui& ui, ColorProfile& choice, ColorProfile current,
                                       float width);
DialogCommand color_profile_command(ColorProfile choice, bool convert);

// ---- Command prompt
struct PageChoice {
    model::NodeId id = 0;
    std::string name;
    bool operator==(const PageChoice&) const = default;
};
// Every page but the current one and those whose name begins with "-", in page order.
std::vector<PageChoice> move_to_page_choices(const model::Document& document, model::NodeId current_page);
std::string command_prompt_title(const CommandPrompt& prompt);
std::optional<DialogCommand> command_prompt_body(ui_support::Ui& ui, CommandPrompt& prompt,
                                                 const std::vector<PageChoice>& pages, float width);

}  // namespace brendosta::ui
