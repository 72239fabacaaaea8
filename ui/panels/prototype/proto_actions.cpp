/*
 * Turns choices made in the prototype action editor into commands and supplies the values and
 * lists that the editor shows. A menu label becomes a ready-filled action through
 * default_proto_action, the action becomes JSON, and proto_action_command wraps it with the
 * selection's interactions and a path; when no default can be built, the caller gets a status
 * message instead. Paths address nested actions by alternating action and block indices, and the
 * open-row helpers work on the same form. The destination lists both feed the editor and decide
 * the defaults. The document is only read here, so an edit takes effect only through the returned
 * commands.
 */
#include "ui/panels/prototype/proto_actions.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/proto/action_params.h"
#include "engine/layers/layer_queries.h"
#include "model/colour.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "ui/panels/document_values.h"
#include "ui/panels/prototype/proto_tab.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

constexpr std::array<std::string_view, 17> kControllerButtons = {
    "Gamepad A",  "Gamepad B",    "Gamepad X",    "Gamepad Y",     "Gamepad LB",  "Gamepad RB",
    "Gamepad LT", "Gamepad RT",   "Gamepad View", "Gamepad Menu",  "Gamepad LS",  "Gamepad RS",
    "Gamepad Up", "Gamepad Down", "Gamepad Left", "Gamepad Right", "Gamepad Home"};

// Sections nest at most this deep in the lists.
constexpr int kSectionDepth = 64;

// Picks a starting destination among the page's top-level frames, or nothing when the page has
// none. The destination of the action being replaced wins if it is one of those frames, so
// changing the kind keeps the target.
std::optional<NodeId> default_destination(const model::Document& doc, NodeId page, NodeId layer,
                                          const model::Action* replaced) {
    const std::vector<NodeId> frames = model::top_level_frames(doc, page);
    if (frames.empty()) return std::nullopt;
    if (replaced != nullptr)
        if (auto d = action_dest(*replaced); d && std::find(frames.begin(), frames.end(), *d) != frames.end())
            return d;
    // The screens of the page come first: a frame other than the layer's own, then a main component,
    // set or instance, which a page keeps beside its screens rather than navigates to.
    const std::optional<NodeId> own = own_top_level_frame(doc, layer);
    // The first pass accepts only plain frames, the second any top-level node. Both skip the
    // layer's own frame, so that one is returned only by the fallback below, for example when it
    // is the page's sole frame.
    for (const bool screens_only : {true, false})
        for (NodeId f : frames) {
            const model::Node* n = doc.nodes.find(f);
            if (f != own && n != nullptr && (!screens_only || model::is_kind<model::Frame>(n->kind)))
                return f;
        }
    return frames.front();
}

// Appends sections in pre-order. Only sections are descended into, so one placed inside a frame is
// not found. Callers start at depth 1 with the page, which lists at most 64 levels and bounds the
// recursion.
void collect_sections(const model::Document& doc, NodeId parent, int depth, std::vector<NodeId>& out) {
    if (depth > kSectionDepth) return;
    const model::Node* n = doc.nodes.find(parent);
    if (n == nullptr) return;
    for (NodeId c : n->children) {
        const model::Node* child = doc.nodes.find(c);
        if (child == nullptr || !model::is_kind<model::Section>(child->kind)) continue;
        out.push_back(c);
        collect_sections(doc, c, depth + 1, out);
    }
}

}  // namespace

// Gives the target of the five kinds that carry one and nothing for the others. A new kind with a
// destination must be added to the type list, or its target is silently lost when the kind is
// changed.
std::optional<NodeId> action_dest(const model::Action& a) {
    return std::visit(
        [](const auto& k) -> std::optional<NodeId> {
            using T = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<T, model::Navigate> || std::is_same_v<T, model::ScrollTo> ||
                          std::is_same_v<T, model::OpenOverlay> || std::is_same_v<T, model::SwapOverlay> ||
                          std::is_same_v<T, model::ChangeTo>)
                return k.dest;
            return std::nullopt;
        },
        a.kind);
}

std::string_view action_kind_label(const model::Action& action) {
    // The variant index is used directly as the table index, so the label table must keep the
    // order of the variant's alternatives.
    return kActionKindLabels[action.kind.index()];
}

std::vector<std::string_view> proto_action_kind_menu_entries() {
    return {"Navigate to",
            "Change to",
            "",
            "Back",
            "Scroll to",
            "",
            "Open link",
            "",
            "Open overlay",
            "Swap overlay",
            "Close overlay",
            "",
            "Set variable",
            "Set variable mode",
            "",
            "Conditional"};
}

// Builds an action from its menu label with values taken from the document. An empty result means
// the document lacks what the action needs, or the label is unknown; callers then show
// proto_action_error_key for the same label.
std::optional<model::Action> default_proto_action(std::string_view label, const model::Document& doc,
                                                  NodeId page, NodeId layer, const model::Action* replaced) {
    // The shortest label handled below is "Back" with 4 characters and the longest "Set variable
    // mode" with 17. A label outside that range needs these bounds widened, or it is rejected
    // before it is compared.
    if (label.size() < 4 || label.size() > 17) return std::nullopt;
    using model::Action;
    if (label == "Navigate to") {
        const auto dest = default_destination(doc, page, layer, replaced);
        if (!dest) return std::nullopt;
        model::Navigate n{*dest};
        // The scroll setting survives only when one Navigate replaces another; any other kind
        // starts from the default.
        if (replaced != nullptr)
            if (const auto* old = std::get_if<model::Navigate>(&replaced->kind))
                n.preserve_scroll = old->preserve_scroll;
        return Action{n};
    }
    if (label == "Back") return Action{model::Back{}};
    if (label == "Scroll to") {
        const std::vector<NodeId> candidates = scroll_to_destinations(doc, layer);
        // The layer may itself be among the candidates, and scrolling to itself is no useful
        // default, so the first other layer in pre-order is taken.
        for (NodeId c : candidates)
            if (c != layer) return Action{model::ScrollTo{c, {0, 0}}};
        return std::nullopt;
    }
    if (label == "Open overlay") {
        const auto dest = default_destination(doc, page, layer, replaced);
        if (!dest) return std::nullopt;
        model::OpenOverlay o;
        o.dest = *dest;
        return Action{o};
    }
    if (label == "Swap overlay") {
        const auto dest = default_destination(doc, page, layer, replaced);
        if (!dest) return std::nullopt;
        return Action{model::SwapOverlay{*dest}};
    }
    if (label == "Close overlay") return Action{model::CloseOverlay{}};
    if (label == "Open link") return Action{model::OpenUrl{}};
    if (label == "Change to") {
        const std::vector<NodeId> variants = change_to_variants(doc, layer);
        if (variants.empty()) return std::nullopt;
        const std::optional<NodeId> own = engine::enclosing_component_or_self(doc, layer);
        // Prefers a variant other than the component the layer sits in. When there is no such
        // component, the first variant is taken; when the list holds only the layer's own
        // component, the fallback below returns that one.
        for (NodeId v : variants)
            if (!own || v != *own) return Action{model::ChangeTo{v}};
        return Action{model::ChangeTo{variants.front()}};
    }
    if (label == "Set variable") {
        if (doc.variables.variables.empty()) return std::nullopt;
        const model::Variable& v = doc.variables.variables.front();
        model::SetVariable s;
        s.variable = v.id;
        // The new action starts from the variable's own default value, so the value's type matches
        // the variable.
        s.value = model::PropValue(literal_to_json(engine::variable_default_value(doc, v)));
        return Action{std::move(s)};
    }
    if (label == "Set variable mode") {
        for (const model::Collection& c : doc.variables.collections) {
            if (c.modes.empty()) continue;
            // Takes the second mode where there is one, otherwise the only one. Collections
            // without modes were skipped above, so index 0 exists.
            return Action{model::SetVariableMode{c.id, c.modes.size() >= 2 ? c.modes[1].id : c.modes[0].id}};
        }
        return std::nullopt;
    }
    if (label == "Conditional") {
        model::Conditional c;
        // Starts with a single block that has a default condition and no actions.
        c.blocks.push_back(model::ConditionalBlock{engine::default_condition(doc), {}});
        return Action{std::move(c)};
    }
    return std::nullopt;
}

std::string_view proto_action_error_key(std::string_view label) {
    if (label == "Set variable mode") return i18n::tr_key("Create a variable collection first");
    if (label == "Set variable") return i18n::tr_key("Create a variable first");
    if (label == "Change to") return i18n::tr_key("Change to needs a layer inside a variant");
    return i18n::tr_key("There's no destination for that action");
}

Command proto_action_command(const model::Document& doc, std::span<const NodeId> selection,
                             const ProtoActionTarget& target, std::string_view id, const json::Json& extra) {
    json::Json p = json::Json::object();
    p["ids"] = ids_json(interactions_of_selection(doc, selection, target.layer));
    p["index"] = json::json_uint(target.interaction);
    p["path"] = ids_json(target.path);
    // Extra keys are copied last, so one named "ids", "index" or "path" would replace the value
    // set above. Anything but an object adds nothing.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it)
            p[it.key()] = it.value();
    return {std::string(id), std::move(p)};
}

Command proto_action_set_command(const model::Document& doc, std::span<const NodeId> selection,
                                 const ProtoActionTarget& target, const model::Action& action) {
    json::Json extra = json::Json::object();
    extra["action"] = action_to_json(action);
    return proto_action_command(doc, selection, target, "proto.action.set", extra);
}

// Follows a path of action index, block index, action index and so on. For {2, 1, 0} it takes
// action 2, which must be a conditional, then its block 1, then action 0 there. Null is returned
// for any index out of range. The pointer refers into the given list and lasts only until that
// list changes.
const model::Action* action_at(const std::vector<model::Action>& actions,
                               std::span<const std::uint64_t> path) {
    // A valid path ends on an action, so its length is odd. This also guarantees that the loop
    // meets its end test and that path[i + 1] exists whenever it is read.
    if (path.empty() || path.size() % 2 == 0) return nullptr;
    const std::vector<model::Action>* list = &actions;
    for (std::size_t i = 0;; i += 2) {
        if (path[i] >= list->size()) return nullptr;
        const model::Action& a = (*list)[path[i]];
        if (i + 1 == path.size()) return &a;
        const auto* c = std::get_if<model::Conditional>(&a.kind);
        if (c == nullptr || path[i + 1] >= c->blocks.size()) return nullptr;
        list = &c->blocks[path[i + 1]].actions;
    }
}

// ---- Open rows

std::vector<std::uint64_t> default_open_path() {
    return {0};
}

bool row_expanded(std::span<const std::uint64_t> open, std::span<const std::uint64_t> row, bool lone) {
    if (lone) return true;
    // A row is expanded when its path is a prefix of the open path: with {0, 1, 2} open, row {0}
    // is expanded too, since it contains the open one. The size test must come first, because
    // std::equal would otherwise read past the end of the open path.
    return open.size() >= row.size() && std::equal(row.begin(), row.end(), open.begin());
}

// Closing a nested row leaves its parent open by dropping the block and action indices: {0, 1, 2}
// becomes {0}. A top-level row has no parent, so nothing stays open.
std::vector<std::uint64_t> collapsed_path(std::span<const std::uint64_t> row) {
    if (row.size() < 2) return {};
    return {row.begin(), row.end() - 2};
}

// Keeps the same action open after a move within the list at `prefix`. Indices deeper in the path
// are untouched, since they are relative to the moved row. If the open path does not pass through
// that list, it is returned unchanged.
std::vector<std::uint64_t> open_path_after_move(std::span<const std::uint64_t> open,
                                                std::span<const std::uint64_t> prefix, std::uint64_t from,
                                                std::uint64_t to) {
    std::vector<std::uint64_t> out(open.begin(), open.end());
    if (open.size() <= prefix.size() || !std::equal(prefix.begin(), prefix.end(), open.begin())) return out;
    std::uint64_t& r = out[prefix.size()];
    if (r == from) {
        r = to;
    } else {
        // Replays the move as a removal followed by an insertion, so `to` counts positions after
        // the removal. With 1 open, moving 0 to 2 gives 0, and moving 3 to 1 gives 2. The order of
        // the two steps matters.
        if (from < r) --r;
        if (r >= to) ++r;
    }
    return out;
}

// Only a top-level list with one action counts; a single action inside a conditional block can
// still be collapsed.
bool lone_list(std::span<const std::uint64_t> prefix, std::size_t count) {
    return prefix.empty() && count == 1;
}

UiStep add_action_step(const model::Document& doc, NodeId page, std::span<const NodeId> selection,
                       NodeId layer, std::uint64_t interaction, std::span<const std::uint64_t> prefix,
                       std::size_t count, std::string_view label) {
    const std::optional<model::Action> a = default_proto_action(label, doc, page, layer, nullptr);
    if (!a) return Status{std::string(tr(proto_action_error_key(label))), false};
    ProtoActionTarget t{{prefix.begin(), prefix.end()}, layer, interaction};
    // The count is the index just past the last action, so the new one is addressed at the end of
    // its list: prefix {2, 1} with 3 actions gives {2, 1, 3}.
    t.path.push_back(count);
    json::Json extra = json::Json::object();
    extra["action"] = action_to_json(*a);
    return proto_action_command(doc, selection, t, "proto.action.add", extra);
}

UiStep change_action_kind_step(const model::Document& doc, NodeId page, std::span<const NodeId> selection,
                               const ProtoActionTarget& target, const model::Action& current,
                               std::string_view label) {
    // Passing the current action lets the new one inherit its destination, and its scroll setting
    // where both are Navigate.
    const std::optional<model::Action> a = default_proto_action(label, doc, page, target.layer, &current);
    if (!a) return Status{std::string(tr(proto_action_error_key(label))), false};
    return proto_action_set_command(doc, selection, target, *a);
}

// ---- The editor body

std::string_view actions_caption_key(std::size_t count) {
    return count < 2 ? i18n::tr_key("Action") : i18n::tr_key("Actions");
}

bool actions_animate(const std::vector<model::Action>& actions) {
    bool found = false;
    model::for_each_action(actions, [&](const model::Action& a) {
        // The case numbers are positions in the action variant. Reordering its alternatives would
        // change the result without a compile error.
        switch (a.kind.index()) {
            case 0:  // navigate
            case 1:  // back
            case 2:  // scroll to
            case 3:  // open overlay
            case 4:  // swap overlay
            case 7:  // change to
                found = true;
                break;
            default:
                break;
        }
    });
    return found;
}

ActionBody proto_action_body(const model::Action& action) {
    if (std::holds_alternative<model::SetVariable>(action.kind)) return ActionBody::set_variable;
    if (std::holds_alternative<model::Conditional>(action.kind)) return ActionBody::conditional;
    return ActionBody::fields;
}

// ---- Destination lists

std::vector<NodeId> overlay_destinations(const model::Document& doc, NodeId page) {
    return model::top_level_frames(doc, page);
}

// Top-level frames come first, then the sections, so a section is offered here although
// default_destination never picks one from its own choice of frames.
std::vector<NodeId> navigate_destinations(const model::Document& doc, NodeId page) {
    std::vector<NodeId> out = model::top_level_frames(doc, page);
    collect_sections(doc, page, 1, out);
    return out;
}

std::vector<NodeId> page_sections(const model::Document& doc, NodeId page) {
    std::vector<NodeId> out;
    collect_sections(doc, page, 1, out);
    return out;
}

// Colours become hex strings, while numbers, strings and booleans keep their JSON type. Any other
// alternative becomes JSON null.
json::Json literal_to_json(const model::VariableValue& v) {
    return std::visit(
        [](const auto& x) -> json::Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, model::ColorValue>) return model::color_to_hex(x.value);
            if constexpr (std::is_same_v<T, model::NumberValue>) return json::json_f64(x.value);
            if constexpr (std::is_same_v<T, model::StringValue>) return x.value;
            if constexpr (std::is_same_v<T, model::BooleanValue>) return x.value;
            return nullptr;
        },
        v);
}

// Lists the layers below the layer's top-level frame, without the frame itself; empty when the
// layer has no such frame.
std::vector<NodeId> scroll_to_destinations(const model::Document& doc, NodeId layer) {
    const std::optional<NodeId> frame = own_top_level_frame(doc, layer);
    if (!frame) return {};
    // Pre-order below the frame, stopped at the cut instead of walking the whole subtree.
    std::vector<NodeId> out;
    std::vector<NodeId> stack;
    // Children are pushed in reverse so that the first child is popped first, which keeps document
    // order. The same is done at each level below.
    if (const model::Node* f = doc.nodes.find(*frame))
        for (auto it = f->children.rbegin(); it != f->children.rend(); ++it)
            stack.push_back(*it);
    while (!stack.empty() && out.size() < kMaxScrollTargets) {
        const NodeId id = stack.back();
        stack.pop_back();
        const model::Node* n = doc.nodes.find(id);
        // An id without a node is skipped and does not count towards the limit.
        if (n == nullptr) continue;
        out.push_back(id);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// Lists the components that a layer can change to. An enclosing component takes precedence;
// without one, the layer must be an instance, and its component is used. If that component's
// parent is a component set, all the set's children are returned, otherwise just the component.
std::vector<NodeId> change_to_variants(const model::Document& doc, NodeId layer) {
    std::optional<NodeId> component = engine::enclosing_component_or_self(doc, layer);
    if (!component) {
        const model::Node* n = doc.nodes.find(layer);
        if (n == nullptr) return {};
        const auto* inst = std::get_if<model::Instance>(&n->kind);
        if (inst == nullptr) return {};
        component = inst->component;
    }
    const model::Node* c = doc.nodes.find(*component);
    if (c == nullptr) return {};
    if (c->parent)
        if (const model::Node* set = doc.nodes.find(*c->parent);
            set != nullptr && model::is_kind<model::ComponentSet>(set->kind))
            return {set->children.begin(), set->children.end()};
    return {*component};
}

std::span<const std::string_view> controller_buttons() {
    // The span points at a constant array with static lifetime, so callers may keep it.
    return kControllerButtons;
}

// ---- Fields

double clamp_action_offset(double v) {
    // The limits are whole numbers, so rounding after the clamp cannot leave the range. Halves
    // round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round(std::clamp(v, -100000.0, 100000.0));
}

// Returns the trimmed text to store, or nothing when there is no change. Text made only of
// whitespace yields an empty string, which is a change unless the stored link is already empty.
std::optional<std::string> link_commit(std::string_view stored, std::string_view typed) {
    // Compared before trimming, so a stored link with outer spaces is not rewritten just because
    // the field was left untouched.
    if (typed == stored) return std::nullopt;
    std::size_t b = 0, e = typed.size();
    auto space = [](char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); };
    while (b < e && space(typed[b]))
        ++b;
    while (e > b && space(typed[e - 1]))
        --e;
    std::string t(typed.substr(b, e - b));
    if (t == stored) return std::nullopt;
    return t;
}

model::OpenOverlay with_overlay_position(const model::OpenOverlay& a, model::OverlayPosition p,
                                         std::optional<geom::Vec2> remembered) {
    model::OpenOverlay out = a;
    out.position = p;
    // The remembered offset fills in only when manual placement has none. Other positions leave an
    // existing offset in place, so returning to manual restores it.
    if (p == model::OverlayPosition::manual && !out.offset) out.offset = remembered;
    return out;
}

model::OpenOverlay with_overlay_destination(const model::OpenOverlay& a, NodeId dest) {
    model::OpenOverlay out = a;
    out.dest = dest;
    return out;
}

std::optional<model::SetVariableMode> pick_mode_collection(const model::Collection& collection) {
    // A mode action needs a mode to point at, so a collection without modes gives nothing. Unlike
    // the default action, this picks the first mode.
    if (collection.modes.empty()) return std::nullopt;
    return model::SetVariableMode{collection.id, collection.modes.front().id};
}

}  // namespace brendosta::ui
