/*
 * Lists what the palette offers for a query and turns each frame's input into a new query, tab,
 * highlight or scroll, or into a chosen entry. Control runs from palette_input through
 * palette_layout to palette_list, and a chosen entry's key goes to act_on_palette_key, whose
 * prefixes must match those the listing writes. The query, tab, highlight and recents live in
 * app.menus.palette, while scroll and last pointer position live in the caller's PaletteHost.
 * palette_drawing computes the same layout again from that state, so it has to run after
 * palette_input to show the frame's changes.
 */
#include "ui/menus/palette.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/unicode.h"
#include "engine/menu_model.h"
#include "engine/registry.h"
#include "ui/i18n/interface_language.h"
#include "ui/i18n/lookup.h"
#include "ui/menus/interface_dispatch.h"
#include "ui/menus/model_menu.h"
#include "ui/menus/palette_lookup.h"
#include "ui/panels/plugins/plugins_model.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// Listed command keys carry this prefix and the recents store it with them; palette_list and
// act_on_palette_key both cut it off to get the id.
constexpr std::string_view kCommandPrefix = "command:";

// Light palette colours (theme tokens 5, 6, 10) and its frame.
constexpr Rgba kTitle{30, 30, 30, 255};
constexpr Rgba kSecondary{110, 110, 110, 255};
constexpr Rgba kHighlight{245, 245, 245, 255};
constexpr Rgba kFrame{255, 255, 255, 255};
constexpr Rgba kFieldStroke{230, 230, 230, 255};

// Above the list lie 8 + 34 + 4 + 28 + 4 = 78 units: padding, field, gap, tabs, gap. With the 360
// list and 8 below, that is 446 of the palette's 466, so kPaletteListMax sets the list's height.
// Larger values here can make the area's edge the limit instead.
constexpr float kInner = 8;
constexpr float kFieldHeight = 34;
constexpr float kTabHeight = 28;
constexpr float kGap = 4;

// Null when the active index is past the tabs or that tab has no document. The pointer goes into
// session.tabs, so it must not be kept across anything that may change the tabs.
const engine::DocumentTab* open_tab(const AppState& app) {
    const engine::Session& s = app.session;
    return s.active < s.tabs.size() && s.tabs[s.active].document ? &s.tabs[s.active] : nullptr;
}

struct CommandRow {
    PaletteEntry entry;
    std::string section;  // translated; "Other" for none
    std::string lowered_label;
    // Position among the matching commands in walk order; the last tie-break of the ranking.
    std::size_t order = 0;
};

// The command walk with its English texts, kept while the session runs the same commands: it does not
// depend on the query or the language.
struct WalkedCommand {
    std::string id, english, section;
    std::string match;  // the English label, a space and the id, lower-cased
};

// Rebuilds the list when the address or count of the command records differs from the last call.
// The returned reference is to the static list itself, so a later rebuild replaces what it shows.
const std::vector<WalkedCommand>& command_walk(const engine::Session& session) {
    static std::vector<WalkedCommand> walked;
    static std::pair<const void*, std::size_t> key{nullptr, 0};
    const std::span<const engine::CommandRecord> records =
        session.registry ? session.registry->commands() : engine::all_commands();
    const std::pair<const void*, std::size_t> now{records.data(), records.size()};
    // The starting key of null and 0 could equal that of an empty command set, so an empty list is
    // rebuilt too.
    if (key != now || walked.empty()) {
        walked.clear();
        for (const PaletteCommand& c : palette_command_entries(session)) {
            std::string english = palette_entry_label(session, c.entry);
            std::string match = base::to_lower(english + " " + c.entry.command);
            walked.push_back(WalkedCommand{c.entry.command, std::move(english), c.section, std::move(match)});
        }
        key = now;
    }
    return walked;
}

// Returns the rows in walk order, unranked; an empty query matches every command. Ranking and
// grouping are left to palette_list.
std::vector<CommandRow> matching_commands(const AppState& app, std::string_view lowered) {
    std::vector<CommandRow> out;
    std::size_t order = 0;
    // English has no command labels of its own: a command the English text misses is passed over unlooked.
    const bool english = current_language_code() == "en";
    for (const WalkedCommand& c : command_walk(app.session)) {
        // The query is lowered once and searched in the English match text, then in the shown label
        // (the command's label in the interface language) when that differs.
        const bool english_match = lowered.empty() || c.match.find(lowered) != std::string::npos;
        if (!english_match && english) continue;
        const std::string label = i18n::command_label(c.id, c.english);
        // When the shown label equals the English one, the match text has already been searched
        // for it, so a second search could find nothing new.
        if (!english_match && (label == c.english || !base::lowered_contains(label, lowered))) continue;
        CommandRow r;
        r.entry = PaletteEntry{std::string(kCommandPrefix) + c.id, label, menu_shortcut_text(c.id)};
        r.section = std::string(
            tr(c.section.empty() ? std::string_view(i18n::tr_key("Other")) : std::string_view(c.section)));
        r.lowered_label = base::to_lower(label);
        r.order = order++;
        out.push_back(std::move(r));
    }
    return out;
}

// Finds the section by its translated title, or appends it. Sections therefore stand in the order
// of their first entry, and two sources whose titles translate alike share one section.
void add_to(std::vector<PaletteSection>& sections, const std::string& title, PaletteEntry entry) {
    auto it = std::find_if(sections.begin(), sections.end(),
                           [&](const PaletteSection& s) { return s.title == title; });
    if (it == sections.end()) {
        sections.push_back(PaletteSection{title, {}});
        // Appending can move the sections to new storage, so the iterator is taken again.
        it = sections.end() - 1;
    }
    it->entries.push_back(std::move(entry));
}

// A plug-in command's row: the plug-in's name alone when it has one command.
PaletteEntry plugin_entry(const plugin::Manifest& m, const plugin::PluginCommand& c) {
    std::string label = m.name;
    if (m.commands.size() != 1) label += " \u2014 " + (c.label.empty() ? c.id : c.label);
    return PaletteEntry{"plugin:" + m.id + "/" + c.id, std::move(label), std::string(tr("Plugin"))};
}

PaletteEntry widget_entry(const plugin::Manifest& m) {
    return PaletteEntry{"widget:" + m.id, m.name, std::string(tr("Widget"))};
}

// A recent plug-in or widget key while what it names is still installed.
std::optional<PaletteEntry> recent_plugin_entry(const AppState& app, std::string_view key) {
    if (key.starts_with("widget:")) {
        const plugin::InstalledPlugin* p = find_installed(app.session.plugins, key.substr(7));
        if (p && p->manifest.widget) return widget_entry(p->manifest);
        return std::nullopt;
    }
    if (!key.starts_with("plugin:")) return std::nullopt;
    const std::string_view rest = key.substr(7);
    // The first slash ends the plug-in's id, so a command id may itself contain slashes but a
    // plug-in id may not. act_on_palette_key splits the key in the same way.
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const plugin::InstalledPlugin* p = find_installed(app.session.plugins, rest.substr(0, slash));
    if (!p) return std::nullopt;
    for (const plugin::PluginCommand& c : p->manifest.commands)
        if (c.id == rest.substr(slash + 1)) return plugin_entry(p->manifest, c);
    return std::nullopt;
}

// Reads a whole decimal number: "12" and "+12" give 12, while "", "+", "-1", "12a" and a value
// beyond 64 bits give nothing.
std::optional<std::uint64_t> component_number(std::string_view digits) {
    // from_chars takes no leading plus sign, so one is removed first.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars stops quietly at the first character that is not a digit; comparing the end
    // rejects trailing text.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
}

}  // namespace

// Every tab filters by the same lower-cased query. Entries get their final keys here, ready for
// act_on_palette_key.
std::vector<PaletteSection> palette_list(const AppState& app, std::string_view query, std::uint8_t tab) {
    const std::string lowered = base::to_lower(query);
    std::vector<PaletteSection> out;
    if (tab == 0) {
        std::vector<CommandRow> commands = matching_commands(app, lowered);
        PaletteSection recents{std::string(tr("Recents")), {}};
        // Recents keep their stored order, newest first, and are not ranked. A recent command is
        // not taken out of its own group, so it can be listed twice.
        for (const std::string& key : app.menus.palette.recents) {
            if (std::optional<PaletteEntry> entry = recent_plugin_entry(app, key)) {
                if (search_matches_either(lowered, entry->label, {}))
                    recents.entries.push_back(std::move(*entry));
                continue;
            }
            if (!key.starts_with(kCommandPrefix)) continue;
            const std::string_view id = std::string_view(key).substr(kCommandPrefix.size());
            // A remembered id may no longer exist. It is skipped here but stays in the stored
            // recents.
            const bool known = engine::find_command(app.session, id) || is_interface_only_command(id);
            if (!known) continue;
            const std::string english =
                palette_entry_label(app.session, PaletteLookupEntry{std::string(id), std::nullopt, false});
            const std::string label = i18n::command_label(id, english);
            if (!search_matches_either(lowered, label, english + " " + std::string(id))) continue;
            recents.entries.push_back(PaletteEntry{key, label, menu_shortcut_text(id)});
        }
        if (!recents.entries.empty()) out.push_back(std::move(recents));
        // Labels that start with the query come first, then shorter ones by character count, then
        // walk order. For "co", "Copy" precedes "Component", and both precede "Recolour", which
        // only contains it.
        if (!lowered.empty() && commands.size() >= 2)
            std::stable_sort(commands.begin(), commands.end(), [&](const CommandRow& a, const CommandRow& b) {
                const bool as = a.lowered_label.starts_with(lowered),
                           bs = b.lowered_label.starts_with(lowered);
                if (as != bs) return as;
                const std::size_t al = base::char_count(a.entry.label), bl = base::char_count(b.entry.label);
                if (al != bl) return al < bl;
                return a.order < b.order;
            });
        // Grouping follows ranking, so the group holding the best match comes first, after any
        // recents, and each group keeps the ranked order inside. With an empty query, the walk
        // order decides both.
        for (CommandRow& c : commands)
            add_to(out, c.section, std::move(c.entry));
        return out;
    }
    if (tab == 1) {
        const engine::DocumentTab* t = open_tab(app);
        // Components and styles belong to a document, so without an open one this tab is empty.
        if (!t) return out;
        const model::Document& doc = *t->document;
        PaletteSection components{std::string(tr("Components")), {}};
        for (const auto& [id, n] : doc.nodes) {
            if (!model::is_kind<model::Component>(n.kind)) continue;
            if (!search_matches_either(lowered, n.name, {})) continue;
            // The node id is written in decimal and read back by component_number when the entry
            // is chosen.
            components.entries.push_back(
                PaletteEntry{"component:" + std::to_string(id), n.name, std::string(tr("Component"))});
        }
        PaletteSection styles{std::string(tr("Styles")), {}};
        for (const model::Style& st : doc.styles) {
            if (!search_matches_either(lowered, st.name, {})) continue;
            styles.entries.push_back(PaletteEntry{"style:" + st.id, st.name, std::string(tr("Style"))});
        }
        if (!components.entries.empty()) out.push_back(std::move(components));
        if (!styles.entries.empty()) out.push_back(std::move(styles));
    }
    if (tab == 2) {
        PaletteSection plugins{std::string(tr("Plugins")), {}};
        PaletteSection widgets{std::string(tr("Widgets")), {}};
        for (const plugin::InstalledPlugin& p : app.session.plugins) {
            for (const plugin::PluginCommand& c : p.manifest.commands) {
                PaletteEntry entry = plugin_entry(p.manifest, c);
                if (search_matches_either(lowered, entry.label, p.manifest.name))
                    plugins.entries.push_back(std::move(entry));
            }
            if (p.manifest.widget && search_matches_either(lowered, p.manifest.name, {}))
                widgets.entries.push_back(widget_entry(p.manifest));
        }
        if (!plugins.entries.empty()) out.push_back(std::move(plugins));
        if (!widgets.entries.empty()) out.push_back(std::move(widgets));
    }
    // A tab number above 2 also arrives here, with no sections.
    return out;
}

// The key is taken by value, so a caller may pass an element of the list itself even though the
// erase and insert move the elements. Erasing first keeps each key in the list once.
void palette_recents_push(PaletteState& state, std::string key) {
    std::erase(state.recents, key);
    state.recents.insert(state.recents.begin(), std::move(key));
    if (state.recents.size() > kPaletteRecents) state.recents.resize(kPaletteRecents);
}

// The key must not point into the recents list: the push changes that list before the rest of the
// key is read. palette_input passes a copy of its own. Commands, widgets and plug-in commands are
// remembered; components and styles are not.
void act_on_palette_key(AppState& app, std::string_view key) {
    if (key.starts_with(kCommandPrefix)) {
        palette_recents_push(app.menus.palette, std::string(key));
        dispatch_ui_command(app, key.substr(kCommandPrefix.size()));
        return;
    }
    if (key.starts_with("widget:")) {
        palette_recents_push(app.menus.palette, std::string(key));
        (void)run_ui_command(app, "widget.insert", json::Json{{"plugin", std::string(key.substr(7))}});
        return;
    }
    if (key.starts_with("plugin:")) {
        const std::string_view rest = key.substr(7);
        const std::size_t slash = rest.find('/');
        // A plug-in key without a slash names no command, so it is neither remembered nor run.
        if (slash == std::string_view::npos) return;
        palette_recents_push(app.menus.palette, std::string(key));
        run_plugin_command(app, rest.substr(0, slash), rest.substr(slash + 1));
        return;
    }
    if (key.starts_with("component:")) {
        const std::optional<std::uint64_t> number = component_number(key.substr(10));
        if (!number) return;
        const engine::DocumentTab* t = open_tab(app);
        // The instance is placed at the centre of the open tab's view, or at 0, 0 when no document
        // is open.
        const double x = t ? t->view.center_x : 0, y = t ? t->view.center_y : 0;
        (void)run_ui_command(
            app, "instance.place",
            json::Json{
                {"component", json::json_uint(*number)}, {"x", json::json_f64(x)}, {"y", json::json_f64(y)}});
        return;
    }
    if (key.starts_with("style:")) {
        const engine::DocumentTab* t = open_tab(app);
        // Applying a style needs selected layers; without them or without a document, only the
        // status message is set. By then palette_input has already closed the palette.
        if (!t || t->selection.empty()) {
            set_status(app, tr("Select layers to apply the style to"));
            return;
        }
        (void)run_ui_command(app, "style.apply", json::Json{{"style", std::string(key.substr(6))}});
    }
}

// Clamps to the rows instead of wrapping round: with 10 rows, 8 moved by 4 gives 9, and 3 moved by
// -5 gives 0. A zero movement still matters, since it pulls 7 back to 2 when only 3 rows remain.
// Without rows the result is 0.
std::size_t palette_highlight(std::size_t highlight, std::int64_t movement, std::size_t rows) {
    const std::int64_t last = rows == 0 ? 0 : static_cast<std::int64_t>(rows - 1);
    // Halving the limit keeps the index inside the signed range before the movement is added.
    const std::int64_t h = static_cast<std::int64_t>(std::min<std::size_t>(highlight, INT64_MAX / 2));
    const std::int64_t moved = movement > 0 ? (h > INT64_MAX - movement ? INT64_MAX : h + movement)
                                            : (h < INT64_MIN - movement ? 0 : h + movement);
    return static_cast<std::size_t>(std::clamp<std::int64_t>(moved, 0, last));
}

// Titles are not counted, which matches the numbering of PaletteLayout::rows. With groups of 2 and
// 5 entries, highlight 3 becomes 1 in the second group, its second entry. Nothing is returned past
// the last row.
std::optional<std::string> palette_pick(std::span<const PaletteSection> groups, std::size_t highlight) {
    for (const PaletteSection& g : groups) {
        if (highlight < g.entries.size()) return g.entries[highlight].key;
        highlight -= g.entries.size();
    }
    return std::nullopt;
}

// Centred across the canvas and hung from its bottom edge. A canvas of 0, 0, 1000, 800 gives 248,
// 266, 752, 732.
MenuRect palette_area(const std::array<float, 4>& canvas) {
    const float cx = (canvas[0] + canvas[2]) / 2;
    const float bottom = canvas[3] - kPaletteBottomGap;
    return {cx - kPaletteWidth / 2, bottom - kPaletteHeight, cx + kPaletteWidth / 2, bottom};
}

namespace {

// Where everything of the body lies this frame.
struct PaletteLayout {
    MenuRect area, field;
    std::array<MenuRect, 3> tabs;
    MenuRect list;  // the visible part of the result list
    std::vector<PaletteSection> groups;
    std::vector<std::pair<MenuRect, std::string>> titles;  // group titles, list coordinates scrolled
    // The pointers go into the entries held by groups, so both must stay together. Moving a layout
    // keeps them valid because the vectors hand over their storage; a copy's pointers would still
    // lead into the source, and changing groups after the rows are built can break them.
    std::vector<std::pair<MenuRect, const PaletteEntry*>> rows;
    float content_height = 0;
};

std::array<std::string_view, 3> tab_labels() {
    return {tr("All"), tr("Assets"), tr("Plugins & widgets")};
}

// Places everything in canvas coordinates from the current query, tab and scroll. Since it lists
// the results anew, any change to those values makes an earlier layout stale.
PaletteLayout palette_layout(const AppState& app, const PaletteHost& host, const MeasureText& measure) {
    PaletteLayout l;
    l.area = palette_area(app.canvas_rect);
    const float x0 = l.area.x0 + kInner, x1 = l.area.x1 - kInner;
    float y = l.area.y0 + kInner;
    l.field = {x0 + 8, y, x1 - 8, y + kFieldHeight};
    y += kFieldHeight + kGap;
    float tx = x0 + 8;
    const auto labels = tab_labels();
    for (std::size_t i = 0; i < 3; ++i) {
        // Each tab is as wide as its label at size 12 plus 12 on either side; without a measuring
        // function the label counts as 0.
        const float w = (measure ? measure(labels[i], 12).first : 0) + 24;
        l.tabs[i] = {tx, y, tx + w, y + kTabHeight};
        tx += w + kGap;
    }
    y += kTabHeight + kGap;
    l.list = {x0, y, x1, std::min(y + kPaletteListMax, l.area.y1 - kInner)};
    l.groups = palette_list(app, app.menus.palette.query, app.menus.palette.tab);
    // Rows are laid out already shifted by the scroll, so hit tests and drawing compare them with
    // the pointer and list directly.
    float top = l.list.y0 - host.scroll;
    for (const PaletteSection& g : l.groups) {
        l.titles.push_back({MenuRect{x0 + 10, top + 10 + 8 - 8, x1, top + 10 + 8 + 8}, g.title});
        top += kPaletteGroupTitle;
        for (const PaletteEntry& e : g.entries) {
            l.rows.push_back({MenuRect{x0, top, x1, top + kPaletteRowHeight}, &e});
            top += kPaletteRowHeight;
        }
    }
    // The scroll is added back, so the height does not depend on it: one group of three rows is 32
    // + 3 * 34 = 134 at any scroll.
    l.content_height = top + host.scroll - l.list.y0;
    return l;
}

// A row cut by the list's edge is neither drawn nor clickable. The half unit of slack absorbs
// rounding in the float sums, so a row scrolled exactly to the edge still counts.
bool row_visible(const PaletteLayout& l, const MenuRect& r) {
    return r.y0 >= l.list.y0 - 0.5f && r.y1 <= l.list.y1 + 0.5f;
}

void erase_last_char(std::string& s) {
    if (s.empty()) return;
    std::size_t i = s.size() - 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the loop steps back to its first
    // byte and the whole character goes. Cutting a single byte would leave invalid text in the
    // query.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

}  // namespace

PaletteFrame palette_input(AppState& app, PaletteHost& host, const MenuInput& in,
                           std::span<const std::string> typed, const MeasureText& measure) {
    PaletteFrame out;
    PaletteState& state = app.menus.palette;
    if (!app.palette_open) {
        state.was_open = false;
        // A closed frame forgets the scroll and last pointer position, so the next opening starts
        // from the top.
        host = {};
        return out;
    }
    if (!state.was_open) {  // opened elsewhere (its request, a shortcut, the control server)
        state.query.clear();
        state.tab = 0;
        state.highlight = 0;
        state.just_opened = true;
        state.was_open = true;
    }
    // True for one frame only. The press that opened the palette can arrive in that same frame,
    // and the outside-press test below must not close it again.
    host.opened_this_frame = std::exchange(state.just_opened, false);
    out.keys_taken = true;
    const std::string before = state.query;
    for (const std::string& t : typed)
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) state.query += c;
    std::int64_t movement = 0;
    bool enter = false, escape = in.escape;
    // Typed text is added before the keys are read, so a Backspace in the same frame removes the
    // newest character.
    for (const std::string& k : in.keys) {
        if (k == "Backspace") erase_last_char(state.query);
        if (k == "Down") ++movement;
        if (k == "Up") --movement;
        if (k == "Enter") enter = true;
        if (k == "Escape") escape = true;
    }
    // Only a real change resets the list; a character typed and erased within one frame leaves the
    // highlight and scroll alone.
    if (state.query != before) {
        state.highlight = 0;
        host.scroll = 0;
    }
    // Laid out after the query is final, so the clicks and Enter below act on the new results.
    PaletteLayout l = palette_layout(app, host, measure);
    const bool pointer = in.x && in.y;
    out.pointer_taken = pointer && l.area.contains(*in.x, *in.y);
    // Tabs.
    if (pointer && in.primary_pressed)
        for (std::uint8_t i = 0; i < 3; ++i)
            // The current tab too: a click always goes back to the first result.
            if (l.tabs[i].contains(*in.x, *in.y)) {
                state.tab = i;
                state.highlight = 0;
                host.scroll = 0;
                // The other tab has other rows, so the old layout must not be used for the hit
                // tests that follow.
                l = palette_layout(app, host, measure);
            }
    state.highlight = palette_highlight(state.highlight, movement, l.rows.size());
    // Only a pointer that moved takes the highlight; one resting over the list would otherwise
    // undo each arrow key. With no remembered position, the first frame counts as moved.
    const bool moved = pointer && host.last_pointer != std::pair{*in.x, *in.y};
    if (pointer) host.last_pointer = std::pair{*in.x, *in.y};
    std::optional<std::string> chosen;
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        const MenuRect& r = l.rows[i].first;
        // A row's bottom edge is also the top of the row below, so a pointer exactly on it is left
        // to the lower row.
        if (!pointer || !row_visible(l, r) || !r.contains(*in.x, *in.y) || r.y1 == *in.y) continue;
        if (moved) state.highlight = i;
        if (in.primary_pressed) chosen = l.rows[i].second->key;
    }
    // A click wins over Enter. Enter takes the highlight after both keys and pointer have set it,
    // and with no rows it picks nothing, leaving the palette open.
    if (!chosen && enter) chosen = palette_pick(l.groups, state.highlight);
    if (pointer && in.wheel_y != 0 && l.list.contains(*in.x, *in.y)) {
        // With 500 units of content in a 360 list the scroll ends at 140; content that fits cannot
        // scroll.
        const float most = std::max(0.0f, l.content_height - l.list.height());
        host.scroll = std::clamp(host.scroll - in.wheel_y, 0.0f, most);
    }
    // The highlighted row is scrolled into view when the keys moved it.
    if (movement != 0 && state.highlight < l.rows.size()) {
        // Adding the scroll turns the row's place on screen into its place in the content.
        const float top = l.rows[state.highlight].first.y0 + host.scroll - l.list.y0;
        const float bottom = top + kPaletteRowHeight;
        const float view = l.list.height();
        // Room for a group title is kept above the row, so moving up to a group's first entry
        // shows its title too. Downwards, row 10 of a single group ends at 32 + 11 * 34 = 406, so
        // a 360 list scrolls to 46.
        if (top - kPaletteGroupTitle < host.scroll) host.scroll = std::max(0.0f, top - kPaletteGroupTitle);
        if (bottom > host.scroll + view) host.scroll = bottom - view;
    }
    if (chosen) {
        // Closed before acting, so an action that opens the palette again is not overridden, and
        // the cleared was_open makes that a fresh opening.
        app.palette_open = false;
        state.was_open = false;
        act_on_palette_key(app, *chosen);
        return out;
    }
    const std::optional<std::array<float, 4>>& button = state.toggle_button;
    // A press on the toggle button is not an outside press; closing here as well could make the
    // button's own toggle open the palette again.
    const bool on_button =
        pointer && button &&
        MenuRect{(*button)[0], (*button)[1], (*button)[2], (*button)[3]}.contains(*in.x, *in.y);
    const bool outside_press = in.pressed_any && !out.pointer_taken && !host.opened_this_frame && !on_button;
    if (escape || outside_press) {
        app.palette_open = false;
        state.was_open = false;
    }
    return out;
}

std::vector<MenuDrawStep> palette_drawing(const AppState& app, const PaletteHost& host, const MenuInput& in,
                                          const MeasureText& measure) {
    std::vector<MenuDrawStep> out;
    if (!app.palette_open) return out;
    // Uses the scroll as palette_input left it, so a wheel or key scroll shows in the same frame.
    const PaletteLayout l = palette_layout(app, host, measure);
    const PaletteState& state = app.menus.palette;
    auto fill = [&](MenuRect r, Rgba c, float radius) {
        MenuDrawStep s;
        s.kind = MenuDrawStep::Kind::fill;
        s.rect = r;
        s.colour = c;
        s.radius = radius;
        out.push_back(s);
    };
    auto text = [&](std::string_view t, float x, float cy, float size, Rgba c, float clip) {
        add_menu_text(out, measure, t, x, cy, size, c, clip);
    };
    auto width_of = [&](std::string_view t, float size) {
        return measure && !t.empty() ? measure(t, size).first : 0.0f;
    };
    MenuDrawStep shadow;
    shadow.kind = MenuDrawStep::Kind::shadow;
    shadow.rect = {l.area.x0, l.area.y0 + 4, l.area.x1, l.area.y1 + 4};
    shadow.colour = {0, 0, 0, 60};
    shadow.radius = kMenuCorner;
    shadow.size = 16;
    out.push_back(shadow);
    fill(l.area, kFrame, kMenuCorner);
    // The query field.
    fill(l.field, kFieldStroke, 6);
    // The smaller fill on top leaves a one-unit border of the stroke colour.
    fill({l.field.x0 + 1, l.field.y0 + 1, l.field.x1 - 1, l.field.y1 - 1}, kHighlight, 5);
    const float fy = (l.field.y0 + l.field.y1) / 2;
    if (state.query.empty())
        text(tr("Search actions, layers and tools"), l.field.x0 + 8, fy, 14, kSecondary, l.field.x1 - 8);
    else
        text(state.query, l.field.x0 + 8, fy, 14, kTitle, l.field.x1 - 8);
    // The caret after the query: the field always has the keyboard.
    const float caret = l.field.x0 + 8 + width_of(state.query, 14) + 1;
    fill({caret, fy - 8, caret + 1, fy + 8}, kTitle, 0);
    const auto labels = tab_labels();
    for (std::size_t i = 0; i < 3; ++i) {
        const MenuRect& r = l.tabs[i];
        const bool selected = state.tab == i;
        if (selected) fill(r, kHighlight, 6);
        text(labels[i], r.x0 + 12, (r.y0 + r.y1) / 2, 12, selected ? kTitle : kSecondary, r.x1);
    }
    for (const auto& [r, title] : l.titles)
        if (r.y0 >= l.list.y0 && r.y1 <= l.list.y1)
            text(title, r.x0, (r.y0 + r.y1) / 2, 12.5f, kSecondary, r.x1);
    for (std::size_t i = 0; i < l.rows.size(); ++i) {
        const auto& [r, entry] = l.rows[i];
        if (!row_visible(l, r)) continue;
        const float cy = (r.y0 + r.y1) / 2;
        if (i == state.highlight) fill({r.x0 + 4, r.y0 + 1, r.x1 - 4, r.y1 - 1}, kHighlight, 6);
        const float dw = width_of(entry->detail, 11);
        // The label is clipped 10 units before the detail: with a right edge of 744 and a detail
        // 40 wide, the detail starts at 694 and the label ends by 684.
        text(entry->label, r.x0 + (entry->badge ? 38 : 10), cy, 13, kTitle, r.x1 - 20 - dw);
        text(entry->detail, r.x1 - 10 - dw, cy, 11, kSecondary, r.x1);
    }
    (void)in;
    return out;
}

}  // namespace brendosta::ui
