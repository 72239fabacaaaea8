#pragma once
// The "Local variables" window as values: the sources it lists (this file, then each loaded team
// library), the selection settled against them every frame, the groups of a collection, the rows and
// width of the table, the cells' typed values, the scopes of the "Edit variable" window, and the
// commands of its menus and renames. No drawing here; variables_window_draw lays it out.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/ui_step.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/state/variables_window_state.h"

namespace brendosta::ui {

struct VariableSource {
    std::optional<std::string> key;  // none: this file
    std::string name;                // the library's name; empty for this file
    std::vector<const model::Collection*> collections;
    std::vector<const model::Variable*> variables;
    const model::Document* owner = nullptr;  // where its aliases resolve
};

// This file first (without the records imported from a library), then one source per loaded library.
std::vector<VariableSource> variable_sources(const model::Document& doc,
                                             std::span<const LoadedLibrary> libraries);
// Whether the window's `source` names this source (none names this file; a library by id or name).
bool source_named(const VariableSource& source, const std::optional<std::string>& named);
// The collection of the source with that id, else that name.
const model::Collection* source_collection(const VariableSource& source, std::string_view text);

// Validates `source` and `collection` against the sources, falling back to this file and its first
// collection; the index of the selected source (0 with no sources).
std::size_t settle_selection(VariablesWindowState& state, std::span<const VariableSource> sources);
// The "Edit variable" window's variable: this file's, by id then name; none (and the field cleared)
// when it names none or a library source is selected.
const model::Variable* settle_details(VariablesWindowState& state, const model::Document& doc,
                                      bool library_selected);

// The "Edit variable" window shows: a variable of this file named while this file is the source.
bool details_shown(const VariablesWindowState& state, const model::Document& doc);

// The default size of the window in an area of W × H: (clamp(W − 80, 480, 880), clamp(H − 120, 240, 480)).
std::pair<float, float> variables_window_size(float width, float height);
// The window's frame in the area: centred until it is moved, then with its top-left where it was put,
// kept far enough inside that its whole header height and 80 px of its width stay there to grab it back.
ui_support::Rect variables_window_frame(ui_support::Rect area, std::optional<ui_support::Point> place);
// A dragged window's top-left in whole pixels, kept far enough inside the area that its header (`header`
// high) and 80 px of its `width` stay there to grab it back.
ui_support::Point kept_in_area(ui_support::Rect area, ui_support::Point place, float width, float header);

// ---- Collections list

struct GroupRow {
    std::string path;
    std::string label;  // the last part of the path
    std::size_t depth = 0;
    std::size_t count = 0;  // variables in it and in its subgroups
    bool operator==(const GroupRow&) const = default;
};
// Every proper prefix of the names that ends before a "/", in byte order.
std::vector<GroupRow> collection_groups(const VariableSource& source, std::string_view collection);
// The name begins with `path` followed by "/".
bool in_group(std::string_view name, std::string_view path);
// The group is `path` or lies inside it.
bool group_within(std::string_view group, std::string_view path);

// "Collection", else "Collection n" for the first free n up to 9999.
std::string new_collection_name(const model::Document& doc);
Command create_collection_command(const model::Document& doc);
Command rename_collection_command(std::string_view collection, std::string_view name);
Command delete_collection_command(std::string_view collection);

// The new path of a group renamed to `text` (trimmed, "/" turned into "-", under the old parent); none
// when nothing is left of it.
std::optional<std::string> renamed_group_path(std::string_view old_path, std::string_view text);
// One "Rename group" batch of `variable.update`, one step per variable inside the group.
Command rename_group_command(const VariableSource& source, std::string_view collection,
                             std::string_view old_path, std::string_view new_path);
// One "Delete group" batch of `variable.delete` (an empty group sends an empty list).
Command delete_group_command(const VariableSource& source, std::string_view collection,
                             std::string_view path);
// The selected group after a rename: its leading old path replaced; none when it lay elsewhere.
std::optional<std::string> group_after_rename(const std::optional<std::string>& group,
                                              std::string_view old_path, std::string_view new_path);

// ---- Table

enum class TableNoteKind : std::uint8_t { none, extends, library };
struct TableNote {
    TableNoteKind kind = TableNoteKind::none;
    std::string name;  // the collection extended, or the library
};
TableNote table_note(const model::Document& doc, const VariableSource& source,
                     const model::Collection& collection);
// The collection's variables in the group and matching the search, stably sorted by group path.
std::vector<const model::Variable*> table_rows(const VariableSource& source, std::string_view collection,
                                               const std::optional<std::string>& group,
                                               std::string_view search);
// Where each row starts below the header (a group heading above the first row of each group), and
// after the last one the table's end: rows.size() + 1 values.
inline constexpr float kTableHeadingHeight = 28;
inline constexpr float kTableRowHeight = 36;
std::vector<float> table_row_tops(std::span<const model::Variable* const> rows, float heading, float row);
// max(available, 200 × modes + 296): the name column, the modes and the add-mode button with its margin.
float table_width(float available, std::size_t modes);
Command extend_collection_command(std::string_view library, std::string_view collection);

// ---- Cells

// Where the value area ends for a cell whose right edge is `right`.
float value_area_end(float right, bool extends);
// The hex text a typed colour sends: eight hex digits keep their alpha, anything else that parses takes
// the current alpha (clamped, NaN as 0); none for text that does not parse.
std::optional<std::string> typed_colour_hex(std::string_view text, float current_alpha);
// A value as `variable.set` takes it.
json::Json variable_value_json(const model::VariableValue& value);
Command set_variable_command(std::string_view variable, std::string_view mode, json::Json value);
// The alias target's name: the first variable with that id, else that name; none when it names none.
std::optional<std::string> alias_target_name(const model::Variables& vars, std::string_view target);
// "Detach alias": the resolved value in this mode; none when the resolution fails.
std::optional<Command> detach_alias_command(const model::Variables& vars, const model::Variable& variable,
                                            std::string_view collection, std::string_view mode);

// ---- Menus

// The group's "Rename group"/"Delete group", the collection's "Rename"/"Delete collection" and the
// library collection's "Extend collection" live in the drawing file; these are the others.
enum class ModeAction : std::uint8_t { rename, duplicate, set_default, move_left, move_right, remove };
std::vector<ModeAction> mode_menu_actions(std::size_t index, std::size_t count);
std::string_view mode_action_label(ModeAction a);
// The command of a mode entry (none for rename, which only starts the in-place edit).
std::optional<Command> mode_action_command(ModeAction a, const model::Collection& collection,
                                           std::size_t index);

enum class VariableMenuAction : std::uint8_t { edit, rename, reset_overrides, duplicate, remove };
std::vector<VariableMenuAction> variable_menu_actions(bool overridden, bool from_library);
std::string_view variable_action_label(VariableMenuAction a);
std::optional<Command> variable_action_command(VariableMenuAction a, std::string_view variable);

// "Color", "Number", "String", "Boolean" with the type each creates.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kCreateVariableEntries = {
    {{i18n::tr_key("Color"), "color"},
     {i18n::tr_key("Number"), "number"},
     {i18n::tr_key("String"), "string"},
     {i18n::tr_key("Boolean"), "boolean"}}};
Command create_variable_command(const model::Variables& vars, std::string_view collection, std::size_t entry);

// ---- Edit variable

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCodeSyntaxPlatforms = {
    {{i18n::tr_key("Web"), "WEB"}, {i18n::tr_key("iOS"), "iOS"}, {i18n::tr_key("Android"), "ANDROID"}}};
struct ScopeRow {
    std::string_view name;
    std::string_view label;  // English key
    bool checked = false;
};
// The scope table of the variable's type with the allowed ones checked; empty for a boolean.
std::vector<ScopeRow> scope_rows(const model::Variable& variable);
// A click on a scope box: the allowed list with the scope removed (it was checked) or appended.
Command scope_toggle_command(const model::Variable& variable, std::span<const ScopeRow> rows,
                             std::size_t index);
// "All supported properties": an empty list without one, else null.
Command all_scopes_command(const model::Variable& variable);
Command variable_update_command(std::string_view variable, std::string_view key, json::Json value);

// ---- Derived values kept between frames

// What the window derives from a document snapshot and its loaded libraries, kept while neither is
// another snapshot: the sources and each collection's count; and, for the chosen collection, its groups
// and the table's rows while the group and search stay too. UI thread only.
class VariablesWindowCache {
  public:
    const std::vector<VariableSource>& sources(const std::shared_ptr<const model::Document>& doc,
                                               std::span<const LoadedLibrary> libraries);
    std::size_t count(std::size_t source, std::string_view collection) const;
    const std::vector<GroupRow>& groups(std::size_t source, std::string_view collection);
    const std::vector<const model::Variable*>& rows(std::size_t source, std::string_view collection,
                                                    const std::optional<std::string>& group,
                                                    std::string_view search);
    // The tops of the last rows asked for (table_row_tops).
    const std::vector<float>& row_tops() const { return tops_; }

  private:
    std::shared_ptr<const model::Document> doc_;
    std::vector<engine::SharedLibrary> libraries_;
    std::vector<VariableSource> sources_;
    std::vector<std::map<std::string, std::size_t, std::less<>>> counts_;
    std::optional<std::pair<std::size_t, std::string>> groups_key_;
    std::vector<GroupRow> groups_;
    std::optional<std::tuple<std::size_t, std::string, std::optional<std::string>, std::string>> rows_key_;
    std::vector<const model::Variable*> rows_;
    std::vector<float> tops_{0};
};

// ---- Export and import

// "{document}.variables.{format}", or "variables.{format}" without a document.
std::string variables_export_name(const std::optional<std::string>& document, std::string_view format);

}  // namespace brendosta::ui
