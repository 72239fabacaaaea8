/*
 * Turns the document and the current selection into what a prototyping panel displays, and user
 * input into commands, without changing the document itself. The model functions read nodes by id
 * and return plain values, while the command functions return a command id with JSON parameters
 * for the caller to run. Edits of interactions share one rule for which layers they reach, so
 * layers with equal lists stay equal. An add command can be passed through the first-flow step,
 * which may wrap it in a batch, and the index of the new interaction is then read from the result
 * of either form. Commit functions return nothing when the input is unusable or changes nothing.
 */
#include "ui/panels/prototype/proto_tab.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ascii.h"
#include "model/colour.h"
#include "model/expr.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/document_values.h"
#include "ui/panels/prototype/proto_actions.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

// The declared size has to match the number of names: a missing entry would become an empty string
// view, and an empty key would then count as a button. Order carries no meaning, since the names
// are only searched.
constexpr std::array<std::string_view, 17> kGamepadButtons = {
    "Gamepad A",  "Gamepad B",    "Gamepad X",    "Gamepad Y",     "Gamepad LB",  "Gamepad RB",
    "Gamepad LT", "Gamepad RT",   "Gamepad View", "Gamepad Menu",  "Gamepad LS",  "Gamepad RS",
    "Gamepad Up", "Gamepad Down", "Gamepad Left", "Gamepad Right", "Gamepad Home"};

// The device list in menu order; the presets themselves come from the model.
constexpr std::array<std::string_view, 19> kDeviceNames = {
    "iPhone 17",      "iPhone 17 Pro",     "iPhone 17 Pro Max", "iPhone Air",    "iPhone 16",
    "iPhone 16 Pro",  "iPhone 16 Pro Max", "iPhone 16 Plus",    "iPhone 15 Pro", "iPhone 15 Pro Max",
    "iPhone 15 Plus", "iPhone 14 Pro",     "iPhone 14 Pro Max", "iPhone 14",     "Android Compact",
    "Android Medium", "iPad mini",         "MacBook Air",       "Desktop"};

const model::Node* find(const model::Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

// Adding and replacing both take their action from here, so a new interaction starts out the same
// either way.
json::Json action_json_for(const model::Document& doc, NodeId page, NodeId layer) {
    return action_to_json(new_interaction_action(doc, page, layer));
}

json::Json on_click() {
    json::Json t = json::Json::object();
    t["type"] = "onClick";
    return t;
}

// Works on UTF-8 bytes. The helper tells whether a space starts at byte i and reports its length
// through len, which holds a meaningful value only when the helper returns true. Text made up of
// spaces gives an empty string.
std::string trim(std::string_view s) {
    // Unicode white space of one byte and the common multi-byte spaces are trimmed.
    auto is_space_at = [&](std::size_t i, std::size_t& len) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The range 0x09 to 0x0D runs from tab through line feed, vertical tab and form feed to
        // carriage return.
        if (c == ' ' || (c >= 0x09 && c <= 0x0D)) {
            len = 1;
            return true;
        }
        // C2 A0 is the no-break space, U+00A0. The length test comes first so that a lone C2 at
        // the end never reads past the text.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
            len = 2;
            return true;
        }
        if (c == 0xE2 && i + 2 < s.size()) {
            const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
            const unsigned char c2 = static_cast<unsigned char>(s[i + 2]);
            // After E2, the pair 80 80 to 80 8A is U+2000 to U+200A, 80 A8 and 80 A9 are the line
            // and paragraph separators, 80 AF is U+202F, and 81 9F is U+205F. The zero-width
            // space, 80 8B, falls just outside the range and is kept.
            if ((c1 == 0x80 && (c2 <= 0x8A || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) ||
                (c1 == 0x81 && c2 == 0x9F)) {
                len = 3;
                return true;
            }
        }
        // E3 80 80 is the ideographic space, U+3000.
        if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            static_cast<unsigned char>(s[i + 2]) == 0x80) {
            len = 3;
            return true;
        }
        return false;
    };
    std::size_t b = 0, len = 0;
    while (b < s.size() && is_space_at(b, len))
        b += len;
    std::size_t e = s.size();
    while (e > b) {
        // Step back over a trailing space of one to three bytes.
        bool found = false;
        // The space found must end exactly at e, hence the test of len against back. In "a b",
        // looking two bytes back finds the space before b with length 1, which is refused, so b
        // stays. For "a" followed by U+3000, one and two bytes back hit continuation bytes and
        // three bytes back matches, moving e from 4 to 1. The limit e - b stops the search from
        // reaching into the part already trimmed at the front.
        for (std::size_t back = 1; back <= 3 && back <= e - b; ++back)
            if (is_space_at(e - back, len) && len == back) {
                e -= back;
                found = true;
                break;
            }
        if (!found) break;
    }
    return std::string(s.substr(b, e - b));
}

}  // namespace

// ---- Interactions

bool is_gamepad_key_name(std::string_view key) {
    return std::any_of(kGamepadButtons.begin(), kGamepadButtons.end(),
                       [&](std::string_view b) { return base::ascii_iequal(b, key); });
}

// The visitor picks the label by the trigger's static type. A new trigger type needs its own
// branch here, because a type that matches none would leave the lambda without a return value.
std::string trigger_label(const model::Trigger& trigger) {
    return std::visit(
        [](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, model::OnClick>) return std::string(tr("On click"));
            if constexpr (std::is_same_v<T, model::OnHover>) return std::string(tr("While hovering"));
            if constexpr (std::is_same_v<T, model::OnPress>) return std::string(tr("While pressing"));
            if constexpr (std::is_same_v<T, model::OnDrag>) return std::string(tr("On drag"));
            if constexpr (std::is_same_v<T, model::MouseEnter>) return std::string(tr("Mouse enter"));
            if constexpr (std::is_same_v<T, model::MouseLeave>) return std::string(tr("Mouse leave"));
            if constexpr (std::is_same_v<T, model::MouseDown>) return std::string(tr("Mouse down"));
            if constexpr (std::is_same_v<T, model::MouseUp>) return std::string(tr("Mouse up"));
            if constexpr (std::is_same_v<T, model::AfterDelay>)
                return i18n::tr_format("After delay {ms}ms", {{"ms", t.ms}});
            if constexpr (std::is_same_v<T, model::KeyPress>) {
                // An empty key means none has been recorded yet, so the bare label is shown. A
                // controller button is returned as stored, without the prefix that keyboard keys
                // get.
                if (t.key.empty()) return std::string(tr("Key/Gamepad"));
                if (is_gamepad_key_name(t.key)) return t.key;
                return i18n::tr_format("Key/Gamepad {key}", {{"key", std::string_view(t.key)}});
            }
        },
        trigger);
}

// A missing layer makes a selection of two or more mixed, because its list can't be compared.
// Comparing each layer with the first is enough, as equality with the same list makes them all
// equal to one another.
bool interactions_mixed(const model::Document& doc, std::span<const NodeId> selection) {
    if (selection.size() < 2) return false;
    const model::Node* first = find(doc, selection.front());
    if (first == nullptr) return true;
    for (NodeId id : selection.subspan(1)) {
        const model::Node* n = find(doc, id);
        if (n == nullptr || !(n->interactions == first->interactions)) return true;
    }
    return false;
}

// With layers 4, 5 and 6 selected and equal lists, an edit of 5 returns all three. If 6 differs or
// no longer exists, or if the edited layer is not in the selection, only the edited layer is
// returned. Since the lists are equal whenever several ids come back, one interaction index is
// valid for all of them.
std::vector<NodeId> interactions_of_selection(const model::Document& doc, std::span<const NodeId> selection,
                                              NodeId layer) {
    if (selection.size() >= 2 && std::find(selection.begin(), selection.end(), layer) != selection.end()) {
        const model::Node* own = find(doc, layer);
        const bool equal = own != nullptr && std::all_of(selection.begin(), selection.end(), [&](NodeId id) {
                               const model::Node* n = find(doc, id);
                               return n != nullptr && n->interactions == own->interactions;
                           });
        if (equal) return {selection.begin(), selection.end()};
    }
    return {layer};
}

model::Action new_interaction_action(const model::Document& doc, NodeId page, NodeId layer) {
    if (auto a = default_proto_action("Navigate to", doc, page, layer, nullptr)) return *a;
    return model::Action{model::Back{}};
}

// The selection must not be empty, as its first id is read unchecked. That layer decides both
// which layers are edited and which default action is used, so every edited layer receives the
// same action.
Command add_interaction_command(const model::Document& doc, NodeId page, std::span<const NodeId> selection) {
    const NodeId first = selection.front();
    json::Json p = json::Json::object();
    p["ids"] = ids_json(interactions_of_selection(doc, selection, first));
    p["trigger"] = on_click();
    p["action"] = action_json_for(doc, page, first);
    return {"proto.interaction.add", std::move(p)};
}

std::uint64_t added_interaction_index(const json::Json& result) {
    // A batch answers with an array of step results, so the first element is read by the same
    // function: [{"index": 3}, ...] gives 3, as does {"index": 3} alone. An empty array gives 0.
    if (result.is_array()) return result.empty() ? 0 : added_interaction_index(result[0]);
    if (!result.is_object()) return 0;
    const auto it = result.find("index");
    // The value must be held as an unsigned number, so a fraction, a text or a negative number
    // also falls back to 0.
    if (it == result.end() || !it->is_number_unsigned()) return 0;
    return it->get<std::uint64_t>();
}

namespace {

// Whether any layer of the page carries an interaction; the walk stops at the document's size.
bool page_has_interactions(const model::Document& doc, NodeId page) {
    const model::Node* p = find(doc, page);
    if (p == nullptr) return false;
    std::vector<NodeId> stack(p->children.begin(), p->children.end());
    // Every popped id counts towards the limit, even one that names no node. This keeps the loop
    // finite should child links ever form a cycle. The page's own interactions are not looked at,
    // only those of the layers below it.
    for (std::size_t seen = 0; !stack.empty() && seen <= doc.nodes.size(); ++seen) {
        const model::Node* n = find(doc, stack.back());
        stack.pop_back();
        if (n == nullptr) continue;
        if (!n->interactions.empty()) return true;
        stack.insert(stack.end(), n->children.begin(), n->children.end());
    }
    return false;
}

}  // namespace

// Call this before the add has run: it looks at the document as it is, and once the new
// interaction is stored the page would no longer count as having none. An id that names no page
// gives a null flow list, and the add then comes back unchanged.
Command with_first_flow(const model::Document& doc, NodeId page, NodeId source, Command add) {
    const std::vector<model::Flow>* flows = page_flows(doc, page);
    if (flows == nullptr || !flows->empty() || page_has_interactions(doc, page)) return add;
    const std::optional<NodeId> start = own_top_level_frame(doc, source);
    if (!start) return add;
    // A component or a set of variants is no screen: a link made inside one starts no flow.
    if (const model::Node* top = find(doc, *start);
        !top || model::is_kind<model::Component>(top->kind) || model::is_kind<model::ComponentSet>(top->kind))
        return add;
    json::Json steps = json::Json::array();
    // The add has to stay the first step, because added_interaction_index reads the first result
    // of a batch.
    steps.push_back(json::Json{{"command", add.id}, {"params", std::move(add.params)}});
    steps.push_back(
        json::Json{{"command", "proto.flow.add"}, {"params", flow_command("proto.flow.add", *start).params}});
    json::Json p = json::Json::object();
    p["label"] = "Add interaction";
    p["commands"] = std::move(steps);
    return {"command.batch", std::move(p)};
}

// The index refers to a position in the first layer's list. It is sent for several layers only
// when their lists are equal, so it removes the same interaction from each. The selection must not
// be empty.
Command remove_interaction_command(const model::Document& doc, std::span<const NodeId> selection,
                                   std::uint64_t index) {
    json::Json p = json::Json::object();
    p["ids"] = ids_json(interactions_of_selection(doc, selection, selection.front()));
    p["index"] = json::json_uint(index);
    return {"proto.interaction.remove", std::move(p)};
}

Command remove_all_interactions_command(std::span<const NodeId> selection) {
    json::Json p = json::Json::object();
    p["ids"] = ids_json(selection);
    return {"proto.interaction.clear", std::move(p)};
}

// Unlike a plain add, this targets the whole selection even when the lists differ, which is how a
// mixed selection becomes uniform. The clear must precede the add, or it would wipe out the new
// interaction as well. The selection must not be empty.
Command replace_interactions_command(const model::Document& doc, NodeId page,
                                     std::span<const NodeId> selection) {
    json::Json clear = json::Json::object();
    clear["command"] = "proto.interaction.clear";
    clear["params"] = remove_all_interactions_command(selection).params;
    json::Json add_params = json::Json::object();
    add_params["ids"] = ids_json(selection);
    add_params["trigger"] = on_click();
    add_params["action"] = action_json_for(doc, page, selection.front());
    json::Json add = json::Json::object();
    add["command"] = "proto.interaction.add";
    add["params"] = std::move(add_params);
    json::Json p = json::Json::object();
    p["label"] = "Replace interactions";
    p["commands"] = json::Json::array({std::move(clear), std::move(add)});
    return {"command.batch", std::move(p)};
}

// An empty selection or a missing first layer gives the default model with no rows. A mixed
// selection returns early too, so it has neither rows nor an editor index, and the stored target
// is left alone.
InteractionsModel interactions_model(const model::Document& doc, std::span<const NodeId> selection,
                                     const std::optional<ProtoEditorTarget>& target) {
    InteractionsModel m;
    if (selection.empty()) return m;
    const model::Node* first = find(doc, selection.front());
    if (first == nullptr) return m;
    m.mixed = interactions_mixed(doc, selection);
    if (m.mixed) return m;
    m.muted = first->interactions.empty();
    const std::size_t count = first->interactions.size();
    m.rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const model::Interaction& it = first->interactions[i];
        InteractionRow row;
        row.index = i;
        row.trigger = trigger_label(it.trigger);
        for (const model::Action& a : it.actions) {
            if (!row.summary.empty()) row.summary += ", ";
            row.summary += describe_proto_action(doc, a);
        }
        row.selected = target && target->layer == selection.front() && target->index == i;
        m.rows.push_back(std::move(row));
    }
    // With two interactions, a target index of 1 opens the editor on the second, while 2 is past
    // the end and asks for the target to be cleared. A target on another layer sets neither field.
    if (target && target->layer == selection.front()) {
        if (target->index < count)
            m.editor_index = target->index;
        else
            m.clear_target = true;
    }
    return m;
}

std::string proto_destination_name(const model::Document& doc, NodeId id) {
    if (const model::Node* n = find(doc, id)) return n->name;
    return std::string(tr("Missing layer"));
}

std::string describe_proto_action(const model::Document& doc, const model::Action& action) {
    auto named = [&](std::string_view kind, NodeId id) {
        return std::string(tr(kind)) + " " + proto_destination_name(doc, id);
    };
    const model::Variables& vars = doc.variables;
    return std::visit(
        [&](const auto& a) -> std::string {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, model::Navigate>) return named("Navigate to", a.dest);
            if constexpr (std::is_same_v<T, model::Back>) return std::string(tr("Back"));
            if constexpr (std::is_same_v<T, model::ScrollTo>) return named("Scroll to", a.dest);
            if constexpr (std::is_same_v<T, model::OpenOverlay>) return named("Open overlay", a.dest);
            if constexpr (std::is_same_v<T, model::SwapOverlay>) return named("Swap overlay", a.dest);
            if constexpr (std::is_same_v<T, model::CloseOverlay>) return std::string(tr("Close overlay"));
            if constexpr (std::is_same_v<T, model::OpenUrl>) {
                if (a.url.empty()) return std::string(tr("Open link"));
                return i18n::tr_format("Open link {url}", {{"url", std::string_view(a.url)}});
            }
            if constexpr (std::is_same_v<T, model::ChangeTo>) return named("Change to", a.dest);
            if constexpr (std::is_same_v<T, model::SetVariable>) {
                // The stored text may be an id or a name. When it resolves to no variable, it is
                // shown as it stands, so the row still says something about the action.
                const model::Variable* v = model::variable_by_id_or_name(vars, a.variable);
                const std::string name = v ? v->name : a.variable;
                if (!a.expr) return i18n::tr_format("Set variable {name}", {{"name", name}});
                return i18n::tr_format("Set {name} to {value}",
                                       {{"name", name}, {"value", model::expr_to_text(*a.expr, vars)}});
            }
            if constexpr (std::is_same_v<T, model::SetVariableMode>) {
                const model::Collection* c = model::collection_by_id_or_name(vars, a.collection);
                std::string mode = a.mode;
                // The mode is looked up by id only, and only inside the resolved collection.
                // Without a match the stored mode text remains.
                if (c != nullptr)
                    for (const model::Mode& m : c->modes)
                        if (m.id == a.mode) mode = m.name;
                return i18n::tr_format("Set {name} to {value}",
                                       {{"name", c ? c->name : a.collection}, {"value", mode}});
            }
            if constexpr (std::is_same_v<T, model::Conditional>) {
                // Only the first block's condition is described, and any further blocks are left
                // out of the line. The test for an empty list has to come before front() is read.
                if (a.blocks.empty() || !a.blocks.front().condition) return std::string(tr("Conditional"));
                return i18n::tr_format(
                    "If {condition}",
                    {{"condition", model::expr_to_text(*a.blocks.front().condition, vars)}});
            }
        },
        action.kind);
}

// With no row, a tab top of 100 and a screen from 0 to 500, y starts at 180 and is pulled up to
// 80. With a screen bottom of 400 it would become -20, and the last step raises it to 48. The
// order of the two limits is what lets the upper one win.
float interaction_editor_top(std::optional<float> row_top, float tab_top, float screen_top,
                             float screen_bottom) {
    float y = row_top ? *row_top : tab_top + 80;
    y = std::min(y, screen_bottom - 420);
    return std::max(y, screen_top + 48);
}

namespace {

// Rectangles are left, top, right, bottom, while size is width and height, all in the same
// coordinates. Returns nothing when the starting place is covered and none of the three
// alternatives fits.
std::optional<std::array<float, 2>> editor_place_clear_of(std::array<float, 2> at, std::array<float, 2> size,
                                                          std::array<float, 4> canvas,
                                                          std::span<const std::array<float, 4>> keep_clear) {
    constexpr float kGap = 12;
    // The parts of the layers the canvas shows.
    std::vector<std::array<float, 4>> shown;
    for (const auto& r : keep_clear) {
        // Cuts each layer down to its visible part. One that lies outside the canvas ends up with
        // no width or height and is dropped, so it can't push the editor away.
        const std::array<float, 4> c{std::max(r[0], canvas[0]), std::max(r[1], canvas[1]),
                                     std::min(r[2], canvas[2]), std::min(r[3], canvas[3])};
        if (c[2] > c[0] && c[3] > c[1]) shown.push_back(c);
    }
    // Two rectangles overlap only when they do so on both axes. The comparisons are strict, so
    // merely touching edges count as clear.
    const auto clear = [&](float x, float y) {
        for (const auto& r : shown)
            if (x < r[2] && x + size[0] > r[0] && y < r[3] && y + size[1] > r[1]) return false;
        return true;
    };
    const auto fits = [&](float x, float y) {
        return x >= canvas[0] && x + size[0] <= canvas[2] && y >= canvas[1] + 48 && y + size[1] <= canvas[3];
    };
    // The starting place is accepted without the fits test, so it may reach beyond the canvas.
    // Returning here on an empty list also guards the front() calls that follow.
    if (shown.empty() || clear(at[0], at[1])) return at;
    // Grows one box around all visible layers, so that a place outside the box avoids every one of
    // them, at the cost of ignoring gaps between them.
    float top = shown.front()[1], bottom = shown.front()[3], left = shown.front()[0];
    for (const auto& r : shown) {
        top = std::min(top, r[1]);
        bottom = std::max(bottom, r[3]);
        left = std::min(left, r[0]);
    }
    // Take a layer at {100, 100, 400, 300}, an editor of 300 by 200 at {350, 150} and a canvas of
    // {0, 0, 1000, 800}. They overlap, so below is tried first: y = 300 + 12 = 312, the bottom
    // lands at 512, and {350, 312} is returned. Above would give y = 100 - 12 - 200 = -112 and
    // left x = 100 - 12 - 300 = -212, both outside the canvas.
    for (const std::array<float, 2> p :
         {std::array<float, 2>{at[0], bottom + kGap}, std::array<float, 2>{at[0], top - kGap - size[1]},
          std::array<float, 2>{left - kGap - size[0], at[1]}})
        if (fits(p[0], p[1]) && clear(p[0], p[1])) return p;
    return std::nullopt;
}

}  // namespace

// The order of keep_clear matters: the first entry is the one given up in the second attempt. With
// a single entry there is no second attempt, since dropping it would leave nothing to avoid.
std::array<float, 2> interaction_editor_place(std::array<float, 2> at, std::array<float, 2> size,
                                              std::array<float, 4> canvas,
                                              std::span<const std::array<float, 4>> keep_clear) {
    if (auto p = editor_place_clear_of(at, size, canvas, keep_clear)) return *p;
    // Where the two leave no room, the destination at least stays in view.
    if (keep_clear.size() > 1)
        if (auto p = editor_place_clear_of(at, size, canvas, keep_clear.subspan(1))) return *p;
    return at;
}

// ---- Flows

std::optional<NodeId> own_top_level_frame(const model::Document& doc, NodeId id) {
    // The chain from the layer up to the page, then the first layer below the page that is no section.
    std::vector<NodeId> chain;
    // Climbs by parent links and collects ids from the layer outwards, leaving out the page. A
    // missing node, or a top node that is no page, means the layer belongs to no page and gives
    // none. Starting at the page itself leaves the chain empty, which also gives none.
    std::optional<NodeId> at = id;
    for (std::size_t steps = 0; at && steps <= model::kMaxUpSteps; ++steps) {
        const model::Node* n = find(doc, *at);
        if (n == nullptr) return std::nullopt;
        if (model::is_kind<model::Page>(n->kind)) break;
        chain.push_back(*at);
        at = n->parent;
        if (!at) return std::nullopt;
    }
    if (!at) return std::nullopt;
    // Reads the chain from its outer end. For page, section, frame, text the chain is text, frame,
    // section: the section is skipped and the frame returned. Any other kind met first, such as a
    // plain shape directly on the page, ends the search with none, even if a frame lies deeper.
    // The nodes need no null test, because the first loop has already found each of them.
    for (std::size_t i = chain.size(); i-- > 0;) {
        const model::Node* n = find(doc, chain[i]);
        if (model::is_kind<model::Section>(n->kind)) continue;
        if (model::is_frame_like(n->kind)) return chain[i];
        return std::nullopt;
    }
    return std::nullopt;
}

bool is_top_level_frame(const model::Document& doc, NodeId id) {
    // An empty result compares unequal to every id, so a layer outside any top-level frame gives
    // false.
    return own_top_level_frame(doc, id) == id;
}

// The pointer leads into the document and must not be kept across a change to it. Null means the
// id names no page, which differs from a page whose list is empty; with_first_flow relies on that
// difference.
const std::vector<model::Flow>* page_flows(const model::Document& doc, NodeId page) {
    const model::Node* n = find(doc, page);
    if (n == nullptr) return nullptr;
    const auto* p = std::get_if<model::Page>(&n->kind);
    return p ? &p->flows : nullptr;
}

const model::Flow* flow_of_frame(const model::Document& doc, NodeId page, NodeId frame) {
    if (const auto* flows = page_flows(doc, page))
        for (const model::Flow& f : *flows)
            if (f.start == frame) return &f;
    return nullptr;
}

UiStep add_next_starting_point(const model::Document& doc, NodeId page) {
    const std::vector<model::Flow>* flows = page_flows(doc, page);
    if (find(doc, page) != nullptr)
        for (NodeId frame : model::top_level_frames(doc, page)) {
            // A null flow list counts as no frame having a flow. Once the returned command has
            // been applied, the next call moves on to the next frame without one.
            const bool starts = flows && std::any_of(flows->begin(), flows->end(),
                                                     [&](const model::Flow& f) { return f.start == frame; });
            if (!starts) return flow_command("proto.flow.add", frame);
        }
    return Status{std::string(tr("Every top-level frame already starts a flow")), false};
}

Command flow_command(std::string_view id, NodeId start) {
    json::Json p = json::Json::object();
    p["start"] = json::json_uint(start);
    return {std::string(id), std::move(p)};
}

// The start frame identifies the flow, and key names the one field to change, as in {"start": 7,
// "description": "Checkout"}.
Command rename_flow_command(NodeId start, std::string_view key, std::string_view text) {
    Command c = flow_command("proto.flow.rename", start);
    c.params[std::string(key)] = std::string(text);
    return c;
}

// The comparison is exact and untrimmed, so a change in spaces alone is still sent, and an emptied
// field sends an empty text. Trimming happens only for display, in flow_description_line.
std::optional<Command> flow_description_commit(const model::Flow& flow, std::string_view text) {
    if (text == flow.description) return std::nullopt;
    return rename_flow_command(flow.start, "description", text);
}

std::optional<std::string> flow_description_line(std::string_view description) {
    std::string t = trim(description);
    if (t.empty()) return std::nullopt;
    return t;
}

// ---- Scroll behaviour

std::optional<ScrollBehaviourModel> scroll_behaviour_model(const model::Document& doc, NodeId layer) {
    const model::Node* n = find(doc, layer);
    if (n == nullptr) return std::nullopt;
    ScrollBehaviourModel m;
    // A layer without a parent, or whose parent can't be found, keeps position false and so shows
    // no position row.
    if (n->parent)
        if (const model::Node* p = find(doc, *n->parent)) m.position = model::is_frame_like(p->kind);
    m.overflow = model::is_frame_like(n->kind);
    if (!m.position && !m.overflow) return std::nullopt;
    // The enum's numeric value is the index into the option table, here and for overflow below.
    // Reordering either the enum or the table alone would show wrong labels, and a new enum value
    // needs a table entry.
    m.position_label =
        std::string(tr(kScrollPositionOptions[static_cast<std::size_t>(n->scroll_position)].second));
    m.overflow_label = std::string(tr(kOverflowOptions[static_cast<std::size_t>(n->overflow)].second));
    return m;
}

std::optional<Command> scroll_property_command(std::span<const NodeId> ids, std::string_view key,
                                               std::string_view value) {
    if (ids.empty()) return std::nullopt;
    json::Json p = json::Json::object();
    p["ids"] = ids_json(ids);
    p["props"] = one_prop(key, std::string(value));
    return Command{"node.set", std::move(p)};
}

// ---- Prototype settings

model::PrototypeSettings page_settings(const model::Document& doc, NodeId page) {
    const model::Node* n = find(doc, page);
    if (n != nullptr)
        if (const auto* p = std::get_if<model::Page>(&n->kind)) return *p->prototype;
    return model::PrototypeSettings{};
}

SettingsModel settings_model(const model::Document& doc, NodeId page) {
    SettingsModel m;
    m.settings = page_settings(doc, page);
    const std::string& device = m.settings.device;
    // Only these two values are translated, since device names are data. The comparisons use the
    // stored English text, so that text must not be translated in the settings.
    m.device_text = device == "None" || device == "Custom size" ? std::string(tr(device)) : device;
    const std::optional<model::FramePreset> d = model::frame_preset_by_name(m.settings);
    m.rotates = d && d->rotates;
    // A stored landscape rotation is ignored for a device that doesn't rotate, though it remains
    // in m.settings.
    m.landscape = m.rotates && m.settings.rotation == model::Orientation::landscape;
    if (d && !d->colors.empty()) {
        m.colors = d->colors;
        // The first colour is the fallback when the stored name matches none of the device's
        // colours, as may happen after switching devices.
        m.color = d->colors.front();
        for (const model::DeviceColor& c : d->colors)
            if (c.name == m.settings.color) {
                m.color = c;
                break;
            }
    }
    m.custom_size = device == "Custom size";
    return m;
}

// Separators stand before the first device and before "Custom size", splitting the menu into three
// groups. The value sent stays in English whatever the label's language.
std::vector<ProtoMenuEntry> device_options(const model::PrototypeSettings& settings) {
    std::vector<ProtoMenuEntry> out;
    out.push_back({std::string(tr("None")), "None", settings.device == "None", false});
    for (std::size_t i = 0; i < kDeviceNames.size(); ++i)
        out.push_back({std::string(kDeviceNames[i]), std::string(kDeviceNames[i]),
                       settings.device == kDeviceNames[i], i == 0});
    out.push_back({std::string(tr("Custom size")), "Custom size", settings.device == "Custom size", true});
    return out;
}

std::vector<ProtoMenuEntry> device_color_options(const SettingsModel& m) {
    std::vector<ProtoMenuEntry> out;
    for (const model::DeviceColor& c : m.colors) {
        const bool current = m.color && m.color->name == c.name;
        out.push_back({(current ? "\u2713 " : "    ") + c.name, c.name, current, false});
    }
    return out;
}

Command settings_command(json::Json params) {
    return {"proto.settings", std::move(params)};
}

// The argument is the current state, and the command asks for the opposite one.
Command rotate_command(bool landscape) {
    json::Json p = json::Json::object();
    p["rotation"] = landscape ? "portrait" : "landscape";
    return settings_command(std::move(p));
}

// The lower limit is tested before rounding, so 0.6 is refused rather than raised to 1. A value of
// 393.6 becomes 394 and 20000 becomes 10000. Comparing with the stored size after rounding means
// that 393.6 over a stored 394 sends nothing.
std::optional<Command> custom_size_commit(std::string_view key, double value, double stored) {
    if (!std::isfinite(value) || value < 1) return std::nullopt;
    const double c = std::round(std::min(value, 10000.0));
    if (c == stored) return std::nullopt;
    json::Json p = json::Json::object();
    p[std::string(key)] = json::json_f64(c);
    return settings_command(std::move(p));
}

std::optional<Command> swap_size_command(const model::PrototypeSettings& settings) {
    const double w = settings.custom_size.x, h = settings.custom_size.y;
    if (w == h) return std::nullopt;
    json::Json p = json::Json::object();
    p["width"] = json_f64_or_null(h);
    p["height"] = json_f64_or_null(w);
    return settings_command(std::move(p));
}

// Hex is tried first and the name only when that fails. Named colours arrive as 0 to 255 per
// channel, so 51 becomes 0.2, with full opacity. Both paths write the colour back through
// color_to_hex, so the stored text has one form however it was typed.
std::optional<Command> background_commit(std::string_view text) {
    std::optional<model::Color> c = model::hex_to_color(text);
    if (!c) {
        const auto rgb = model::css_named_color(text);
        if (!rgb) return std::nullopt;
        c = model::Color{(*rgb)[0] / 255.0f, (*rgb)[1] / 255.0f, (*rgb)[2] / 255.0f, 1};
    }
    json::Json p = json::Json::object();
    p["background"] = model::color_to_hex(*c);
    return settings_command(std::move(p));
}

std::string background_hex6(const model::Color& c) {
    return model::color_to_hex6(c);
}

std::vector<ProtoMenuEntry> device_frame_menu(std::string_view current) {
    std::vector<ProtoMenuEntry> out;
    // An empty current value also counts as no device, so this entry is then checked.
    out.push_back({std::string(tr("No device")), "None", current == "None" || current.empty(), false});
    // The preset lookup takes whole settings, so one default object is reused with only its device
    // name changed. A name without a preset keeps its entry, just without a size.
    model::PrototypeSettings probe;
    for (std::size_t i = 0; i < kDeviceNames.size(); ++i) {
        probe.device = std::string(kDeviceNames[i]);
        const std::optional<model::FramePreset> p = model::frame_preset_by_name(probe);
        auto whole = [](double v) {
            // Written as a negation so that NaN gives 0 along with zero and negative values. The
            // upper bound keeps the conversion to an integer defined even for infinity, and
            // fractions are cut off, so 99.9 shows as 99.
            if (!(v > 0)) return std::uint64_t{0};
            return static_cast<std::uint64_t>(std::min(v, 4294967295.0));
        };
        std::string label(kDeviceNames[i]);
        if (p) label += "  " + std::to_string(whole(p->width)) + "\u00d7" + std::to_string(whole(p->height));
        out.push_back({std::move(label), std::string(kDeviceNames[i]), current == kDeviceNames[i], i == 0});
    }
    out.push_back({std::string(tr("Custom size")), "Custom size", current == "Custom size", true});
    return out;
}

}  // namespace brendosta::ui
