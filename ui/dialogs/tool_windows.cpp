/*
 * Keeps a list of tool window records in step with the state of the window being drawn, and runs
 * what each of those windows shows. sync_tool_windows works out the wanted kinds from that state,
 * erases records no longer asked for and appends new ones; draw_tool_window_content later finds a
 * record by its serial and runs its content. Closing changes the state and not the list, so the
 * record itself goes at the owner's next sync. Both paths work on app.current_window's state, so
 * the owner's state must be in place before either is called. Places are remembered by kind, and
 * the JSON functions carry them to and from storage.
 */
#include "ui/dialogs/tool_windows.h"

#include <algorithm>
#include <cmath>

#include "json/value.h"
#include "ui/dialogs/host.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/variables/variables_window.h"
#include "ui/panels/variables/variables_window_draw.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {
namespace {

// Width without the margins: tool_window_size adds kDialogMargin on both sides.
constexpr int kDetailsInner = 280;
constexpr int kBesideGap = 12;

// The pointer leads into app.tool_windows, so use it before records are added or erased. Null when
// no record has the serial.
ToolWindowRecord* record_of(AppState& app, std::uint64_t serial) {
    for (ToolWindowRecord& t : app.tool_windows)
        if (t.id == serial) return &t;
    return nullptr;
}

// The address serves only as an identity to compare with a record's `shown`; nothing reads through
// it. Null when there is no active tab or the tab has no document.
const void* shown_document(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    return tab ? tab->document.get() : nullptr;
}

// Owner 0 passes without a look at app.windows, so records of window 0 are never dropped for want
// of an owner.
bool owner_exists(const AppState& app, std::uint64_t owner) {
    return owner == 0 || std::any_of(app.windows.begin(), app.windows.end(),
                                     [&](const WindowRecord& w) { return w.id == owner; });
}

void repaint(AppState& app, std::uint64_t window) {
    if (app.toolkit) app.toolkit->request_repaint(window);
}

// Centred on the owner when its place is known; the details beside the variables window when that one
// is open and leaves room on the screen's right, as far as the owner's right edge shows.
std::optional<std::pair<int, int>> tool_window_place(const AppState& app, ToolWindowKind kind,
                                                     std::pair<int, int> size, std::pair<int, int> area) {
    const std::uint64_t owner = app.current_window;
    const auto at = app.toolkit ? app.toolkit->window_position(owner) : std::nullopt;
    // Without a known owner position there is nothing to reckon from; the record then opens with
    // no position unless a kept one is found.
    if (!at) return std::nullopt;
    if (kind == ToolWindowKind::variable_details)
        for (const ToolWindowRecord& t : app.tool_windows)
            if (t.owner == owner && t.kind == ToolWindowKind::local_variables && t.position) {
                // With the variables window at x 100 and 600 wide, the details start at 712. If it
                // stands at 500 they would start at 1112, and 300 wide they would pass the right
                // edge of an owner at 0 that is 1280 wide; they then go to 1280 - 300 - 8 = 972,
                // 52 lower so that the top of the variables window stays uncovered.
                const int x = t.position->first + t.size.first + kBesideGap;
                if (x + size.first <= at->first + area.first) return std::pair{x, t.position->second};
                return std::pair{at->first + area.first - size.first - 8, t.position->second + 52};
            }
    // A tool window larger than its owner gets a negative offset and stands out equally on both
    // sides.
    return std::pair{at->first + (area.first - size.first) / 2, at->second + (area.second - size.second) / 2};
}

// Clears the state that wanted_tool_windows reads. The record stays until sync_tool_windows finds
// its kind no longer wanted.
void close_shown(AppState& app, ui_support::Ui& ui, ToolWindowKind kind) {
    switch (kind) {
        case ToolWindowKind::more_info:
            app.more_info_open = false;
            // The interface memory holds this flag as well, so both are cleared together.
            ui.memory().set(more_info_open_id(), false);
            break;
        case ToolWindowKind::local_variables:
            close_variables_window(app);
            break;
        case ToolWindowKind::variable_details:
            // Only the details: the window it belongs to stays.
            if (app.variables_window) app.variables_window->details_variable.reset();
            break;
        case ToolWindowKind::presentation:
            app.presenter.reset();
            app.stashed_presenter.reset();
            break;
    }
}

// Null when a link is missing: no variables window, no document, or no variable chosen. The result
// points into the document's own variables, so it is for use at once and not for keeping.
const model::Variable* details_of(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!app.variables_window || !tab || !tab->document || !app.variables_window->details_variable)
        return nullptr;
    return model::variable_by_id_or_name(tab->document->variables, *app.variables_window->details_variable);
}

bool still_wanted(const AppState& app, ToolWindowKind kind) {
    const std::vector<ToolWindowKind> wanted = wanted_tool_windows(app);
    return std::find(wanted.begin(), wanted.end(), kind) != wanted.end();
}

void tool_content(AppState& app, ui_support::Ui& ui, std::uint64_t serial, ToolWindowKind kind,
                  bool close_asked, const AppInfo& info, const PresentationBody& presentation) {
    // The state may have changed since the last sync, for example when the document went away. A
    // body must not run then; a close asked for at the same time needs no work either.
    if (!still_wanted(app, kind)) return;
    // A close request goes before Escape and the content, so nothing is drawn in that frame.
    if (close_asked) {
        close_shown(app, ui, kind);
        return;
    }
    const ui_support::Rect area = ui.screen();
    // While the unsaved-changes question is up it takes the key.
    const bool escape = ui.any_key_pressed("Escape") && app.close_flow.state != CloseState::asking;
    switch (kind) {
        case ToolWindowKind::more_info: {
            // Escape closes it on the frame it arrives, also from a field of the page.
            if (escape) {
                ui.consume_key("Escape");
                close_shown(app, ui, kind);
                return;
            }
            if (more_info_body(ui, info, area)) close_shown(app, ui, kind);
            return;
        }
        case ToolWindowKind::local_variables:
            // Escape is left unconsumed when a text field has the focus or the variables window
            // has another use for it, so the content drawn below can still read it.
            if (escape && !text_field_focused(ui) && !variables_escape_elsewhere(app, ui)) {
                ui.consume_key("Escape");
                close_shown(app, ui, kind);
                return;
            }
            local_variables_in_own_window(app, ui, area);
            return;
        case ToolWindowKind::variable_details:
            if (escape && !text_field_focused(ui)) {
                ui.consume_key("Escape");
                close_shown(app, ui, kind);
                return;
            }
            variable_details_in_own_window(app, ui, area);
            return;
        // An empty function, which is the default argument, is skipped, because calling it would
        // throw.
        case ToolWindowKind::presentation:
            // The presentation reads Escape itself: it ends there also while a text field has the keys.
            if (presentation) presentation(app, ui, serial);
            return;
    }
}

}  // namespace

// When this turns false, sync_tool_windows erases the owner's records but leaves the flags behind
// them alone, so the same tools are still asked for.
bool tools_in_own_windows(const AppState& app) {
    return app.toolkit && app.toolkit->shows_extra_windows() && !app.screen_reader_running;
}

// Sync and the check before drawing both use this list, so a new kind has to be added here to open
// at all.
std::vector<ToolWindowKind> wanted_tool_windows(const AppState& app) {
    std::vector<ToolWindowKind> out;
    if (app.more_info_open) out.push_back(ToolWindowKind::more_info);
    if (app.presenter) out.push_back(ToolWindowKind::presentation);
    const engine::DocumentTab* tab = active_tab(app);
    if (app.variables_window && tab && tab->document) {
        // Must come before the details: sync opens the kinds in this order, and tool_window_place
        // looks for the variables record to put the details beside it.
        out.push_back(ToolWindowKind::local_variables);
        if (details_shown(*app.variables_window, *tab->document))
            out.push_back(ToolWindowKind::variable_details);
    }
    return out;
}

std::pair<int, int> tool_window_size(ToolWindowKind kind, int width, int height) {
    const auto fit = [](int v, int lo, int hi) { return std::clamp(v, lo, hi); };
    switch (kind) {
        case ToolWindowKind::more_info:
            // An owner of 1000 × 700 gives 920 cut to 720, and 580, which is within its limits.
            return {fit(width - 80, 320, 720), fit(height - 120, 240, 620)};
        case ToolWindowKind::local_variables: {
            const auto [w, h] = variables_window_size(float(width), float(height));
            // Rounds to the nearest point, where a plain cast would cut the fraction off.
            return {int(std::lround(w)), int(std::lround(h))};
        }
        case ToolWindowKind::variable_details:
            return {kDetailsInner + 2 * int(kDialogMargin), fit(height - 120, 240, 560)};
        case ToolWindowKind::presentation:
            // Has a lower limit but no upper one: 1280 × 800 gives 1200 × 720, while an owner 400
            // wide still gives 480.
            return {std::max(width - 80, 480), std::max(height - 80, 360)};
    }
    return {480, 240};
}

std::string tool_window_title(ToolWindowKind kind) {
    switch (kind) {
        case ToolWindowKind::more_info:
            return std::string(i18n::tr_or_key("More info"));
        case ToolWindowKind::local_variables:
            return std::string(i18n::tr_or_key("Local variables"));
        case ToolWindowKind::variable_details:
            return std::string(i18n::tr_or_key("Edit variable"));
        case ToolWindowKind::presentation:
            return std::string(i18n::tr_or_key("Present"));
    }
    return "Pelto";
}

// These names are also the keys of the saved places, so changing one makes places saved under the
// old name go unread.
std::string_view tool_window_name(ToolWindowKind kind) {
    switch (kind) {
        case ToolWindowKind::more_info:
            return "moreInfo";
        case ToolWindowKind::local_variables:
            return "localVariables";
        case ToolWindowKind::variable_details:
            return "variableDetails";
        case ToolWindowKind::presentation:
            return "presentation";
    }
    return "moreInfo";
}

void sync_tool_windows(AppState& app) {
    const std::uint64_t owner = app.current_window;
    // This step covers the records of all owners; the steps below touch only those of the current
    // window.
    std::erase_if(app.tool_windows, [&](const ToolWindowRecord& t) { return !owner_exists(app, t.owner); });
    // Without a document the variables window closes, as it does inside the window.
    if (app.variables_window && !shown_document(app) && tools_in_own_windows(app))
        close_variables_window(app);
    // With own windows off the list is empty, so the next step erases every record of this owner.
    const std::vector<ToolWindowKind> wanted =
        tools_in_own_windows(app) ? wanted_tool_windows(app) : std::vector<ToolWindowKind>{};
    // `wanted` comes from this owner's state alone and says nothing of other owners' records,
    // hence the owner test.
    std::erase_if(app.tool_windows, [&](const ToolWindowRecord& t) {
        return t.owner == owner && std::find(wanted.begin(), wanted.end(), t.kind) == wanted.end();
    });
    const void* shown = shown_document(app);
    for (ToolWindowRecord& t : app.tool_windows)
        if (t.owner == owner && t.shown != shown) repaint(app, t.id);
    for (const ToolWindowKind kind : wanted) {
        // One record per owner and kind: this lets sync run again and again without opening the
        // same tool twice.
        const bool open =
            std::any_of(app.tool_windows.begin(), app.tool_windows.end(),
                        [&](const ToolWindowRecord& t) { return t.owner == owner && t.kind == kind; });
        if (open) continue;
        // An unknown owner size counts as 1280 × 800, so that the default sizes can still be
        // worked out.
        const auto area =
            (app.toolkit ? app.toolkit->window_size(owner) : std::nullopt).value_or(std::pair{1280, 800});
        ToolWindowRecord t;
        t.id = ++app.window_serial;
        t.kind = kind;
        t.owner = owner;
        t.size = tool_window_size(kind, area.first, area.second);
        // The details window is as high as its rows, within its default; taller ones scroll.
        if (kind == ToolWindowKind::variable_details)
            if (const model::Variable* v = details_of(app)) {
                // Rounded up so that a part of a point isn't cut off: 300.4 becomes 301, plus both
                // margins. The clamp's upper limit is the default height, which tool_window_size
                // never makes less than 240, so its limits stay in order.
                const int rows = int(std::ceil(variable_details_height(*v))) + 2 * int(kDialogMargin);
                t.size.second = std::clamp(rows, 240, t.size.second);
            }
        // More info keeps its computed size: the flag shuts out both the kept size below and the
        // sizes reported to note_tool_window_place.
        t.resizable = kind != ToolWindowKind::more_info;
        t.position = tool_window_place(app, kind, t.size, area);
        // Where the user last left this kind of window, at the size they gave it.
        if (const auto kept = app.tool_window_places.find(kind); kept != app.tool_window_places.end()) {
            // Position and size are taken over separately; a kept place without a position leaves
            // the computed one standing.
            if (kept->second.position) t.position = kept->second.position;
            if (t.resizable && kept->second.size.first > 0) t.size = kept->second.size;
        }
        t.shown = shown;
        app.tool_windows.push_back(t);
        // The loop makes the native window after this frame.
        repaint(app, 0);
    }
}

const ToolWindowRecord* find_tool_window(const AppState& app, std::uint64_t serial) {
    for (const ToolWindowRecord& t : app.tool_windows)
        if (t.id == serial) return &t;
    return nullptr;
}

// An absent value leaves the record's last one, and an unknown serial is ignored. Places are kept
// by kind and not by owner, so the window reported last decides for all owners.
void note_tool_window_place(AppState& app, std::uint64_t serial, std::optional<std::pair<int, int>> position,
                            std::optional<std::pair<int, int>> size) {
    ToolWindowRecord* t = record_of(app, serial);
    if (!t) return;
    if (position) t->position = position;
    if (size && t->resizable) t->size = *size;
    // Only once the window system told where it is: a window not yet shown keeps the last place.
    if (t->position) app.tool_window_places[t->kind] = ToolWindowPlace{t->position, t->size};
}

namespace {

// The kinds that tool_window_places_from_json looks for. One left out here would be written but
// never read back.
constexpr ToolWindowKind kToolWindowKinds[] = {ToolWindowKind::more_info, ToolWindowKind::local_variables,
                                               ToolWindowKind::variable_details,
                                               ToolWindowKind::presentation};
// Screen points: well beyond any screen, and a window at least this large.
constexpr int kPlaceLimit = 100000;
// Holds for width and height alike when a saved size is read.
constexpr int kSmallestSide = 120;

// Both numbers or nothing: a wrong length, a fraction or a value outside lo to hi, limits
// included, gives an empty result.
std::optional<std::pair<int, int>> int_pair(const json::Json* v, int lo, int hi) {
    if (!v || !v->is_array() || v->size() != 2) return std::nullopt;
    std::pair<int, int> out;
    for (std::size_t i = 0; i < 2; ++i) {
        const json::Json& e = (*v)[i];
        if (!e.is_number_integer()) return std::nullopt;
        // Read as 64 bits so that 5000000000 fails the range test instead of being changed by the
        // cast to int.
        const std::int64_t n = e.get<std::int64_t>();
        if (n < lo || n > hi) return std::nullopt;
        (i == 0 ? out.first : out.second) = static_cast<int>(n);
    }
    return out;
}

// A value that isn't an object counts as one without the member, so callers needn't check the
// shape of each level.
const json::Json* member_of(const json::Json& o, std::string_view key) {
    if (!o.is_object()) return nullptr;
    const auto it = o.find(std::string(key));
    return it == o.end() ? nullptr : &*it;
}

}  // namespace

// The size is always written and the position only when known, which matches the reader: it needs
// the first and can do without the second.
json::Json tool_window_places_json(const std::map<ToolWindowKind, ToolWindowPlace>& places) {
    json::Json out = json::Json::object();
    for (const auto& [kind, place] : places) {
        json::Json one = json::Json::object();
        if (place.position)
            one["position"] = json::Json::array(
                {json::json_int(place.position->first), json::json_int(place.position->second)});
        one["size"] =
            json::Json::array({json::json_int(place.size.first), json::json_int(place.size.second)});
        out[std::string(tool_window_name(kind))] = std::move(one);
    }
    return out;
}

std::map<ToolWindowKind, ToolWindowPlace> tool_window_places_from_json(const json::Json& value) {
    std::map<ToolWindowKind, ToolWindowPlace> out;
    for (const ToolWindowKind kind : kToolWindowKinds) {
        const json::Json* one = member_of(value, tool_window_name(kind));
        if (!one) continue;
        // A size of [100, 300] drops the whole kind, since 100 is below 120. A bad position costs
        // only itself: size [600, 400] with position [200000, 50] is kept with no position.
        const auto size = int_pair(member_of(*one, "size"), kSmallestSide, kPlaceLimit);
        if (!size) continue;
        out[kind] = ToolWindowPlace{int_pair(member_of(*one, "position"), -kPlaceLimit, kPlaceLimit), *size};
    }
    return out;
}

// Only marks the record; the repaint brings the frame in which draw_tool_window_content acts on
// the mark.
void ask_tool_window_to_close(AppState& app, std::uint64_t serial) {
    if (ToolWindowRecord* t = record_of(app, serial)) t->close_asked = true;
    repaint(app, serial);
}

bool draw_tool_window_content(AppState& app, ui_support::Ui& ui, std::uint64_t serial, const AppInfo& info,
                              const PresentationBody& presentation) {
    ToolWindowRecord* t = record_of(app, serial);
    if (!t) return false;
    // Kind and flag are taken out first, so `t` isn't needed once the content runs with `app` in
    // its hands. The exchange clears the flag, so one request acts once.
    const ToolWindowKind kind = t->kind;
    const bool close_asked = std::exchange(t->close_asked, false);
    tool_content(app, ui, serial, kind, close_asked, info, presentation);
    // What its commands asked of the interface is the owner's, as in the owner's own frames.
    drain_ui_requests(app);
    // Tells that the record was found, also when the content closed itself or drew nothing.
    return true;
}

}  // namespace brendosta::ui
