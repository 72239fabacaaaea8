/*
 * Turns a document and its loaded libraries into the plain values the variables window shows, and
 * user actions into Commands that the engine runs. variable_sources comes first: it lists the file
 * and each usable library, and settle_selection then fits the window's state to that list. Groups,
 * rows and row tops are derived from the chosen source and collection. Nothing here changes the
 * document; the results hold pointers into it. VariablesWindowCache keeps the derived lists
 * between frames and rebuilds them when a document, library or selection changes.
 */
#include "ui/panels/variables/variables_window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "base/unicode.h"
#include "model/colour.h"
#include "ui/files/unique_names.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/variables/variables_table.h"

namespace brendosta::ui {
namespace {

using json::Json;

// The set holds views of the ids in records, so the records must outlive it.
std::set<std::string_view> local_ids(const std::vector<model::ImportedRecord>& records) {
    std::set<std::string_view> out;
    for (const model::ImportedRecord& r : records)
        out.insert(r.local);
    return out;
}

// A collection missing from the manifest counts as unpublished, just like one listed with the flag
// off.
bool published(const model::LibraryManifest& manifest, std::string_view collection) {
    return std::any_of(manifest.collections.begin(), manifest.collections.end(),
                       [&](const model::LibraryCollection& c) { return c.id == collection && c.published; });
}

// steps must be an array of objects with "command" and "params"; the engine runs them as one step
// under the label.
Command batch(std::string_view label, Json steps) {
    return Command{"command.batch", Json{{"label", std::string(label)}, {"commands", std::move(steps)}}};
}

}  // namespace

// The file's own source is always pushed first and is the one without a key; settle_selection
// relies on that for its fallback. The sources point into doc and the library documents, which
// must outlive them.
std::vector<VariableSource> variable_sources(const model::Document& doc,
                                             std::span<const LoadedLibrary> libraries) {
    std::vector<VariableSource> out;
    // doc.libraries is dereferenced at once, so it must be set even for a document that imported
    // nothing.
    const model::Libraries& records = *doc.libraries;
    VariableSource own;
    own.owner = &doc;
    // Imported copies are left out of the file's own lists, since they belong to a library.
    // Collections and variables have separate records, so each is filtered by its own set.
    const std::set<std::string_view> copied_collections = local_ids(records.collections);
    const std::set<std::string_view> copied_variables = local_ids(records.variables);
    for (const model::Collection& c : doc.variables.collections)
        if (!copied_collections.contains(c.id)) own.collections.push_back(&c);
    own.variables.reserve(doc.variables.variables.size());
    for (const model::Variable& v : doc.variables.variables)
        if (!copied_variables.contains(v.id)) own.variables.push_back(&v);
    out.push_back(std::move(own));
    for (const LoadedLibrary& lib : libraries) {
        // A library that hasn't loaded is skipped, so positions in the result can differ from
        // positions in libraries; match sources by key, not by index.
        if (!lib.library || !lib.library->document) continue;
        const model::Document& ldoc = *lib.library->document;
        VariableSource s;
        s.key = lib.key;
        s.name = lib.name;
        s.owner = &ldoc;
        for (const model::Collection& c : ldoc.variables.collections)
            if (published(lib.library->manifest, c.id)) s.collections.push_back(&c);
        // A variable must pass two tests: it isn't hidden itself, and its collection is published.
        // That way no variable is listed without its collection.
        for (const model::Variable& v : ldoc.variables.variables)
            if (!v.hidden_from_publishing && published(lib.library->manifest, v.collection))
                s.variables.push_back(&v);
        out.push_back(std::move(s));
    }
    return out;
}

// No name stands for the file itself. A library answers to its key or to its display name.
bool source_named(const VariableSource& source, const std::optional<std::string>& named) {
    if (!named) return !source.key;
    return source.key && (*source.key == *named || source.name == *named);
}

// Ids are tried over the whole list before any name, so a collection whose name happens to equal
// another's id can't take its place.
const model::Collection* source_collection(const VariableSource& source, std::string_view text) {
    for (const model::Collection* c : source.collections)
        if (c->id == text) return c;
    for (const model::Collection* c : source.collections)
        if (c->name == text) return c;
    return nullptr;
}

// Finds the source the state names, then a collection in it, and writes both back as key and id so
// that later frames match directly. For example, source "Kit" without a collection becomes "lib-1"
// with that library's first collection. The returned index is 0 for an empty list too, so check
// the list before using it.
std::size_t settle_selection(VariablesWindowState& state, std::span<const VariableSource> sources) {
    std::optional<std::size_t> candidate;
    // The loop ends at the first match, so an earlier source wins when two share a name.
    for (std::size_t i = 0; i < sources.size() && !candidate; ++i)
        if (state.source ? sources[i].key && source_named(sources[i], state.source) : !sources[i].key)
            candidate = i;
    std::size_t chosen = 0;
    const model::Collection* collection = nullptr;
    // The named source is kept only if it yields a collection. If the wanted collection is gone
    // from a library, the selection returns to the file rather than to another collection of that
    // library.
    if (candidate) {
        const VariableSource& s = sources[*candidate];
        if (state.collection) {
            collection = source_collection(s, *state.collection);
        } else if (!s.collections.empty()) {
            collection = s.collections.front();
        }
        if (collection) chosen = *candidate;
    }
    // Also covers the file's own source when the wanted collection is gone: its first collection
    // is selected.
    if (!collection && !sources.empty() && !sources.front().collections.empty())
        collection = sources.front().collections.front();
    if (sources.empty()) {
        state.source.reset();
        state.collection.reset();
        return 0;
    }
    // For the file's own source the key is empty, which clears state.source.
    state.source = sources[chosen].key;
    if (collection) {
        state.collection = collection->id;
    } else {
        state.collection.reset();
    }
    return chosen;
}

// Clears a details variable that can't be shown, so the window doesn't reopen by itself later. The
// returned pointer is into doc.
const model::Variable* settle_details(VariablesWindowState& state, const model::Document& doc,
                                      bool library_selected) {
    if (!state.details_variable) return nullptr;
    const model::Variable* v =
        library_selected ? nullptr : model::variable_by_id_or_name(doc.variables, *state.details_variable);
    if (!v) state.details_variable.reset();
    return v;
}

// Asks the same question as settle_details but leaves the state alone; a library counts as
// selected when state.source is set.
bool details_shown(const VariablesWindowState& state, const model::Document& doc) {
    return state.details_variable && !state.source &&
           model::variable_by_id_or_name(doc.variables, *state.details_variable);
}

// The lower limits win over the area: one 400 wide still gets a window of 480, which then reaches
// past its edges.
std::pair<float, float> variables_window_size(float width, float height) {
    return {std::clamp(width - 80, 480.0f, 880.0f), std::clamp(height - 120, 240.0f, 480.0f)};
}

// The upper limit is applied first and the lower one last, so in an area too small for both the
// left and top limits win. With an area from 0 to 1000 and a width of 880, x stays between -800
// and 920.
ui_support::Point kept_in_area(ui_support::Rect area, ui_support::Point place, float width, float header) {
    constexpr float kGrab = 80;
    // Whole pixels keep the text sharp.
    return {std::max(area.x0 - width + kGrab, std::min(std::round(place.x), area.x1 - kGrab)),
            std::max(area.y0, std::min(std::round(place.y), area.y1 - header))};
}

ui_support::Rect variables_window_frame(ui_support::Rect area, std::optional<ui_support::Point> place) {
    constexpr float kHeader = 44;
    const auto [w, h] = variables_window_size(area.width(), area.height());
    // Rounded like a moved position, so a centred window also sits on whole pixels.
    ui_support::Point at{std::round(area.x0 + (area.width() - w) / 2),
                         std::round(area.y0 + (area.height() - h) / 2)};
    // The place is fitted to the area on each call and not stored, so a window pushed in by a
    // smaller area returns to its place when the area grows again.
    if (place) at = kept_in_area(area, *place, w, kHeader);
    return {at.x, at.y, at.x + w, at.y + h};
}

// ---- Collections list

std::vector<GroupRow> collection_groups(const VariableSource& source, std::string_view collection) {
    // The keys are views into the variables' names. A parent path is a prefix of its children's
    // paths, so byte order lists it before them.
    std::map<std::string_view, std::size_t> counts;  // byte order
    for (const model::Variable* v : source.variables) {
        if (v->collection != collection) continue;
        const std::string_view name = v->name;
        // Each slash closes one group path: "color/brand/primary" adds one to "color" and one to
        // "color/brand". A variable is therefore counted in all the groups above it, and a group
        // exists only as long as a variable lies in it.
        for (std::size_t at = name.find('/'); at != std::string_view::npos; at = name.find('/', at + 1))
            ++counts[name.substr(0, at)];
    }
    std::vector<GroupRow> out;
    out.reserve(counts.size());
    for (const auto& [path, count] : counts) {
        GroupRow row;
        row.path = std::string(path);
        const auto slash = path.rfind('/');
        // For "color/brand" the label is "brand" and the depth is 1, the number of slashes.
        row.label = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
        row.depth = static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
        row.count = count;
        out.push_back(std::move(row));
    }
    return out;
}

// The slash after the path is what separates "brand/x" from "branding/x". The size test comes
// first so that name[path.size()] is in range; it also means a variable called exactly "brand"
// isn't in the group "brand".
bool in_group(std::string_view name, std::string_view path) {
    return name.size() > path.size() && name.starts_with(path) && name[path.size()] == '/';
}

// For group paths rather than variable names, so the group itself counts too.
bool group_within(std::string_view group, std::string_view path) {
    return group == path || in_group(group, path);
}

// Looks at all collections of the document, including imported copies that the file's own source
// leaves out, so a new name can't match one of those either.
std::string new_collection_name(const model::Document& doc) {
    std::vector<NamedItem> items;
    for (const model::Collection& c : doc.variables.collections)
        items.push_back({c.name});
    return unique_name("Collection", items);
}

Command create_collection_command(const model::Document& doc) {
    // A new collection starts with one mode, "Mode 1".
    return Command{"variable.createCollection",
                   Json{{"name", new_collection_name(doc)}, {"modes", Json::array({"Mode 1"})}}};
}

Command rename_collection_command(std::string_view collection, std::string_view name) {
    return Command{"variable.renameCollection",
                   Json{{"collection", std::string(collection)}, {"name", std::string(name)}}};
}

Command delete_collection_command(std::string_view collection) {
    return Command{"variable.deleteCollection", Json{{"collection", std::string(collection)}}};
}

// Replaces only the last part of the path. Slashes typed by the user become dashes, because each
// slash in a name makes a group level. Nothing comes back for blank text, so the caller has no
// rename to send.
std::optional<std::string> renamed_group_path(std::string_view old_path, std::string_view text) {
    std::string leaf(base::trim_white_space(text));
    if (leaf.empty()) return std::nullopt;
    std::replace(leaf.begin(), leaf.end(), '/', '-');
    const auto slash = old_path.rfind('/');
    if (slash == std::string_view::npos) return leaf;
    return std::string(old_path.substr(0, slash)) + "/" + leaf;
}

Command rename_group_command(const VariableSource& source, std::string_view collection,
                             std::string_view old_path, std::string_view new_path) {
    Json steps = Json::array();
    for (const model::Variable* v : source.variables) {
        if (v->collection != collection || !in_group(v->name, old_path)) continue;
        // The tail keeps its leading slash: with "color/brand" renamed to "color/hue-x",
        // "color/brand/primary" keeps "/primary" and becomes "color/hue-x/primary". in_group has
        // made sure that the name is longer than old_path.
        const std::string name = std::string(new_path) + v->name.substr(old_path.size());
        steps.push_back(
            Json{{"command", "variable.update"}, {"params", Json{{"variable", v->id}, {"name", name}}}});
    }
    return batch("Rename group", std::move(steps));
}

Command delete_group_command(const VariableSource& source, std::string_view collection,
                             std::string_view path) {
    // Groups aren't stored anywhere, so deleting one means deleting the variables below it,
    // subgroups included. Without a match the batch is sent with an empty list.
    Json steps = Json::array();
    for (const model::Variable* v : source.variables)
        if (v->collection == collection && in_group(v->name, path))
            steps.push_back(Json{{"command", "variable.delete"}, {"params", Json{{"variable", v->id}}}});
    return batch("Delete group", std::move(steps));
}

// Moves a selected group along with a rename: a selected subgroup keeps its tail, so
// "color/brand/dark" becomes "color/hue-x/dark". Nothing comes back when no group is selected or
// the selected one lies outside the renamed path.
std::optional<std::string> group_after_rename(const std::optional<std::string>& group,
                                              std::string_view old_path, std::string_view new_path) {
    if (!group || !group_within(*group, old_path)) return std::nullopt;
    return std::string(new_path) + group->substr(old_path.size());
}

// ---- Table

TableNote table_note(const model::Document& doc, const VariableSource& source,
                     const model::Collection& collection) {
    // The library note comes first, so a library collection that extends another still shows its
    // library.
    if (source.key) return {TableNoteKind::library, source.name};
    // The parent is looked up in the whole document, not in the source. If it can't be found,
    // there is no note.
    if (collection.extends)
        if (const model::Collection* parent =
                model::collection_by_id_or_name(doc.variables, *collection.extends))
            return {TableNoteKind::extends, parent->name};
    return {};
}

std::vector<const model::Variable*> table_rows(const VariableSource& source, std::string_view collection,
                                               const std::optional<std::string>& group,
                                               std::string_view search) {
    // Trimmed and lowered once for all rows; a needle that ends up empty switches the search off.
    const std::string needle = base::to_lower(base::trim_white_space(search));
    // Sorted by group path, each found once.
    std::vector<std::pair<std::string_view, const model::Variable*>> keyed;
    for (const model::Variable* v : source.variables) {
        if (v->collection != collection) continue;
        // Subgroups are included: with "color" selected, "color/fg/strong" is listed as well.
        if (group && !in_group(v->name, *group)) continue;
        if (!needle.empty() && !base::lowered_contains(v->name, needle)) continue;
        keyed.emplace_back(variable_group(v->name), v);
    }
    // Brings the variables of one group together, which table_row_tops needs to give each group a
    // single heading. The sort must be stable so that variables within a group keep the source's
    // order. Ungrouped ones come first, as the empty path is the smallest.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const model::Variable*> rows;
    rows.reserve(keyed.size());
    for (const auto& [path, v] : keyed)
        rows.push_back(v);
    return rows;
}

// The tops are those of the rows; a heading takes up the space just above the first row of its
// group. There is one entry more than there are rows, the end of the last row, so the table's
// height is the last entry and an empty table gives {0}.
std::vector<float> table_row_tops(std::span<const model::Variable* const> rows, float heading, float row) {
    std::vector<float> tops;
    tops.reserve(rows.size() + 1);
    float y = 0;
    std::string_view previous;
    for (const model::Variable* v : rows) {
        const std::string_view g = variable_group(v->name);
        // previous starts out empty, so a first row that has a group gets its heading, while
        // ungrouped rows at the top get none.
        if (g != previous && !g.empty()) y += heading;
        previous = g;
        tops.push_back(y);
        y += row;
    }
    tops.push_back(y);
    return tops;
}

// Each mode adds 200 to a fixed 296, so one mode needs 496. A wider area stretches the table.
float table_width(float available, std::size_t modes) {
    return std::max(available, 200.0f * static_cast<float>(modes) + 296.0f);
}

Command extend_collection_command(std::string_view library, std::string_view collection) {
    return Command{"library.extendCollection",
                   Json{{"library", std::string(library)}, {"collection", std::string(collection)}}};
}

// ---- Cells

float value_area_end(float right, bool extends) {
    // A collection that extends another gives up 24 more on the right.
    return right - (extends ? 50.0f : 26.0f);
}

// The parser alone decides whether the text is a colour. The digits are looked at again only to
// learn whether the text brought its own alpha, because plain RGB text must not change the opacity
// the value already has.
std::optional<std::string> typed_colour_hex(std::string_view text, float current_alpha) {
    std::optional<model::Color> c = model::parse_hex_or_css_color(text);
    if (!c) return std::nullopt;
    std::string_view digits = base::trim_white_space(text);
    if (digits.starts_with('#')) digits.remove_prefix(1);
    // The hex test matters as well as the length: "lavender" has eight letters but is no hex
    // number. The cast is needed because isxdigit is undefined for negative char values.
    const bool eight = digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](char ch) {
                           return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
                       });
    // NaN is handled apart because std::clamp would pass it through.
    if (!eight) c->a = std::isnan(current_alpha) ? 0.0f : std::clamp(current_alpha, 0.0f, 1.0f);
    return model::color_to_hex(*c);
}

json::Json variable_value_json(const model::VariableValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, model::ColorValue>) {
                return model::color_to_hex(v.value);
            } else if constexpr (std::is_same_v<T, model::NumberValue>) {
                // JSON has no infinity or NaN, so such a number is sent as null.
                return std::isfinite(v.value) ? Json(v.value) : Json(nullptr);
            } else if constexpr (std::is_same_v<T, model::StringValue>) {
                return v.value;
            } else if constexpr (std::is_same_v<T, model::BooleanValue>) {
                return v.value;
            } else {
                // The remaining kind is an alias. It is wrapped in an object so that it can't be
                // mistaken for a plain string value.
                return Json{{"alias", v.value}};
            }
        },
        value);
}

Command set_variable_command(std::string_view variable, std::string_view mode, json::Json value) {
    return Command{
        "variable.set",
        Json{{"variable", std::string(variable)}, {"mode", std::string(mode)}, {"value", std::move(value)}}};
}

// No result means the target is gone, which lets the caller tell a broken alias from a working
// one.
std::optional<std::string> alias_target_name(const model::Variables& vars, std::string_view target) {
    if (const model::Variable* v = model::variable_by_id_or_name(vars, target)) return v->name;
    return std::nullopt;
}

// Replaces an alias by the value it stands for in this mode. Only the variable's id is used to
// resolve it, so the values are read from vars and not from the object passed in. If the alias
// leads nowhere there is no value to write, and no command is returned.
std::optional<Command> detach_alias_command(const model::Variables& vars, const model::Variable& variable,
                                            std::string_view collection, std::string_view mode) {
    const model::ChosenModes chosen{{std::string(collection), std::string(mode)}};
    const std::optional<model::VariableValue> v = model::resolve_variable(vars, variable.id, chosen);
    if (!v) return std::nullopt;
    return set_variable_command(variable.id, mode, variable_value_json(*v));
}

// ---- Menus

std::vector<ModeAction> mode_menu_actions(std::size_t index, std::size_t count) {
    // The order here is the order in the menu. The mode at position 0 is the default one, so it
    // gets neither "set as default" nor a move to the left; for the middle of three modes all six
    // actions are listed.
    std::vector<ModeAction> out{ModeAction::rename, ModeAction::duplicate};
    if (index > 0) {
        out.push_back(ModeAction::set_default);
        out.push_back(ModeAction::move_left);
    }
    if (index + 1 < count) out.push_back(ModeAction::move_right);
    if (count > 1) out.push_back(ModeAction::remove);
    return out;
}

std::string_view mode_action_label(ModeAction a) {
    // Indexed by the enum's value, so the labels must stay in the order in which ModeAction
    // declares its members.
    static constexpr std::array<std::string_view, 6> kLabels = {
        i18n::tr_key("Rename mode"),      i18n::tr_key("Duplicate mode"),    i18n::tr_key("Set as default"),
        i18n::tr_key("Move column left"), i18n::tr_key("Move column right"), i18n::tr_key("Delete mode")};
    return kLabels[static_cast<std::size_t>(a)];
}

std::optional<Command> mode_action_command(ModeAction a, const model::Collection& collection,
                                           std::size_t index) {
    // Guards against an index from a menu that was opened before the modes changed.
    if (index >= collection.modes.size()) return std::nullopt;
    const model::Mode& mode = collection.modes[index];
    const auto move = [&](std::size_t to) {
        return Command{"variable.moveMode",
                       Json{{"collection", collection.id}, {"mode", mode.id}, {"to", json::json_uint(to)}}};
    };
    switch (a) {
        case ModeAction::rename:
            // Renaming needs a typed name; rename_mode_command builds that command.
            return std::nullopt;
        case ModeAction::duplicate: {
            // The copy's name has to be free within this collection only: with "Dark" and "Dark
            // copy" present, copying "Dark" gives "Dark copy 2".
            std::vector<NamedItem> items;
            for (const model::Mode& m : collection.modes)
                items.push_back({m.name});
            return Command{"variable.addMode", Json{{"collection", collection.id},
                                                    {"name", unique_name(mode.name + " copy", items)},
                                                    {"from", mode.id}}};
        }
        case ModeAction::set_default:
            // The default mode is simply the first one, so setting it is a move to 0.
            return move(0);
        case ModeAction::move_left:
            // index must be above 0 here, or the unsigned subtraction wraps round.
            // mode_menu_actions keeps to this by offering the move only then.
            return move(index - 1);
        case ModeAction::move_right:
            return move(index + 1);
        case ModeAction::remove:
            return Command{"variable.removeMode", Json{{"collection", collection.id}, {"mode", mode.id}}};
    }
    return std::nullopt;
}

// Rename and delete are offered only for the file's own variables, the reset only where something
// is overridden. With both flags set the menu is edit, reset, duplicate.
std::vector<VariableMenuAction> variable_menu_actions(bool overridden, bool from_library) {
    std::vector<VariableMenuAction> out{VariableMenuAction::edit};
    if (!from_library) out.push_back(VariableMenuAction::rename);
    if (overridden) out.push_back(VariableMenuAction::reset_overrides);
    out.push_back(VariableMenuAction::duplicate);
    if (!from_library) out.push_back(VariableMenuAction::remove);
    return out;
}

std::string_view variable_action_label(VariableMenuAction a) {
    // Must follow the order of VariableMenuAction, whose value is the index.
    static constexpr std::array<std::string_view, 5> kLabels = {
        i18n::tr_key("Edit variable"), i18n::tr_key("Rename"), i18n::tr_key("Reset overrides"),
        i18n::tr_key("Duplicate"), i18n::tr_key("Delete variable")};
    return kLabels[static_cast<std::size_t>(a)];
}

std::optional<Command> variable_action_command(VariableMenuAction a, std::string_view variable) {
    const Json p{{"variable", std::string(variable)}};
    switch (a) {
        case VariableMenuAction::reset_overrides:
            return Command{"variable.resetOverride", p};
        case VariableMenuAction::duplicate:
            return Command{"variable.duplicate", p};
        case VariableMenuAction::remove:
            return Command{"variable.delete", p};
        // These two have no command that is ready without more input, so the caller handles them
        // itself.
        case VariableMenuAction::edit:
        case VariableMenuAction::rename:
            break;
    }
    return std::nullopt;
}

Command create_variable_command(const model::Variables& vars, std::string_view collection,
                                std::size_t entry) {
    // An entry past the end is treated as the fourth one. The label also serves as the base of the
    // new name.
    const auto& [label, type] = kCreateVariableEntries[std::min<std::size_t>(entry, 3)];
    std::vector<const model::Variable*> all;
    // All variables are passed on along with the collection; a name used in another collection
    // doesn't count as taken.
    for (const model::Variable& v : vars.variables)
        all.push_back(&v);
    return Command{"variable.create", Json{{"collection", std::string(collection)},
                                           {"name", unique_name_in_collection(label, collection, all)},
                                           {"type", std::string(type)}}};
}

// ---- Edit variable

std::vector<ScopeRow> scope_rows(const model::Variable& variable) {
    // The rows come from the variable's type, not from its stored list, so a type without scopes,
    // such as boolean, gives no rows. Collective scopes show up as ticks: ALL_FILLS ticks each
    // fill row.
    std::vector<ScopeRow> out;
    for (const model::ScopeInfo& s : model::scopes_for_type(variable.resolved_type))
        out.push_back({s.name, s.label, model::variable_allows_scope(variable, s.name)});
    return out;
}

Command scope_toggle_command(const model::Variable& variable, std::span<const ScopeRow> rows,
                             std::size_t index) {
    // The list is written afresh from the ticked rows instead of editing the stored one. This
    // turns ALL_FILLS or ALL_SCOPES into single names, without which one box under them couldn't
    // be cleared. With ALL_FILLS stored, a click on STROKE_COLOR sends the three fills and then
    // STROKE_COLOR. An index out of range changes no tick.
    Json list = Json::array();
    for (const ScopeRow& r : rows)
        if (r.checked && (index >= rows.size() || r.name != rows[index].name))
            list.push_back(std::string(r.name));
    if (index < rows.size() && !rows[index].checked) list.push_back(std::string(rows[index].name));
    return variable_update_command(variable.id, "scopes", std::move(list));
}

// Switches between no restriction (null, all boxes ticked) and an empty list (none ticked). The
// test is whether a list is set, not whether it has entries, so a partial list goes back to null.
Command all_scopes_command(const model::Variable& variable) {
    return variable_update_command(variable.id, "scopes", variable.scopes ? Json(nullptr) : Json::array());
}

Command variable_update_command(std::string_view variable, std::string_view key, json::Json value) {
    Json p{{"variable", std::string(variable)}};
    p[std::string(key)] = std::move(value);
    return Command{"variable.update", std::move(p)};
}

// ---- Derived values kept between frames

const std::vector<VariableSource>& VariablesWindowCache::sources(
    const std::shared_ptr<const model::Document>& doc, std::span<const LoadedLibrary> libraries) {
    // Documents and libraries are compared by pointer, which is cheap enough for each frame. It
    // requires that a change arrives as a new snapshot; one edited in place would go unnoticed.
    bool same = doc_ == doc && libraries_.size() == libraries.size();
    for (std::size_t i = 0; same && i < libraries.size(); ++i)
        same = libraries_[i] == libraries[i].library;
    if (same) return sources_;
    // Holding these pointers keeps the documents alive for the raw pointers in sources_ and rows_.
    // It also prevents a new document from landing at the old address and passing for the same
    // one.
    doc_ = doc;
    libraries_.clear();
    for (const LoadedLibrary& l : libraries)
        libraries_.push_back(l.library);
    sources_ = doc ? variable_sources(*doc, libraries) : std::vector<VariableSource>{};
    // counts_ runs parallel to sources_, one map for each source.
    counts_.assign(sources_.size(), {});
    for (std::size_t i = 0; i < sources_.size(); ++i)
        for (const model::Variable* v : sources_[i].variables) {
            // Searched before inserting, so a key is added only for the first variable of each
            // collection.
            auto it = counts_[i].find(v->collection);
            if (it == counts_[i].end()) it = counts_[i].emplace(v->collection, 0).first;
            ++it->second;
        }
    // The kept groups and rows belong to the old sources. Without dropping the keys, the same
    // selection would go on returning rows that point into the previous document. For the same
    // reason, a row pointer shouldn't be held across a call that brings a new snapshot.
    groups_key_.reset();
    rows_key_.reset();
    return sources_;
}

// Reads only what sources() has counted, and finds zero for an unknown collection without adding
// an entry.
std::size_t VariablesWindowCache::count(std::size_t source, std::string_view collection) const {
    if (source >= counts_.size()) return 0;
    const auto it = counts_[source].find(collection);
    return it == counts_[source].end() ? 0 : it->second;
}

const std::vector<GroupRow>& VariablesWindowCache::groups(std::size_t source, std::string_view collection) {
    if (source >= sources_.size()) {
        groups_.clear();
        return groups_;
    }
    // Only the latest source and collection are kept, so asking for two collections in turn
    // rebuilds the list each time.
    if (!groups_key_ || groups_key_->first != source || groups_key_->second != collection) {
        groups_ = collection_groups(sources_[source], collection);
        groups_key_.emplace(source, std::string(collection));
    }
    return groups_;
}

const std::vector<const model::Variable*>& VariablesWindowCache::rows(std::size_t source,
                                                                      std::string_view collection,
                                                                      const std::optional<std::string>& group,
                                                                      std::string_view search) {
    if (source >= sources_.size()) {
        rows_.clear();
        tops_.assign(1, 0);
        return rows_;
    }
    // The key holds copies of the texts, as the views passed in may not outlast the call. The
    // search goes in as typed, so an added space causes a rebuild that gives the same rows.
    auto key = std::make_tuple(source, std::string(collection), group, std::string(search));
    if (!rows_key_ || *rows_key_ != key) {
        rows_ = table_rows(sources_[source], collection, group, search);
        // Built in the same step as rows_, so the positions can't drift from the rows they belong
        // to.
        tops_ = table_row_tops(rows_, kTableHeadingHeight, kTableRowHeight);
        rows_key_ = std::move(key);
    }
    return rows_;
}

// ---- Export and import

std::string variables_export_name(const std::optional<std::string>& document, std::string_view format) {
    // The dot goes with the document's name, so without one the result is "variables.css" and has
    // no leading dot.
    return (document ? *document + "." : std::string()) + "variables." + std::string(format);
}

}  // namespace brendosta::ui
