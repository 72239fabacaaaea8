/*
 * Connects the colour picker's open target to the document: it reads the target as a paint,
 * converts between paint, colour and hue/saturation/brightness, and writes edits back. The target
 * is a variant, resolved once for reading in picker_target_paint and once for writing in
 * color_picker_command. Live edits run commands inside a gesture, which finish_color_picker_edit
 * must end; closing the picker does so before it drops the target. Plug-in controls take another
 * route: their value waits as pending text in the target and goes out as an event instead of a
 * command.
 */
#include "ui/panels/color_picker/color_picker_model.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/cmd/style/document_colors.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "ui/panels/document_values.h"
#include "ui/panels/plugins/plugins_model.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {
namespace {

using model::Color;
using model::NodeId;
using model::Paint;

// Non-null only when there is an active tab holding a document, so a caller that got a document
// may also dereference active_tab without a second check.
const model::Document* active_document(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->document ? tab->document.get() : nullptr;
}

// The first id stands for the whole list when the picker reads a value; the commands still carry
// all the ids.
const model::Node* first_node(const model::Document& doc, const std::vector<NodeId>& ids) {
    return ids.empty() ? nullptr : doc.nodes.find(ids.front());
}

// The index was stored when the target was opened and the list may have shrunk since, so a
// position past the end gives nothing instead of reading out of bounds.
std::optional<Paint> paint_in(const std::vector<Paint>& list, std::size_t index) {
    if (index >= list.size()) return std::nullopt;
    return list[index];
}

// The colour an effect lends the picker: a shadow's, a noise's (its second one with `secondary`).
Color* effect_colour(model::Effect& e, bool secondary) {
    // Shadows have a single colour, so asking for their secondary one gives null and does not fall
    // back to the first. The pointer leads into `e`, so it is valid only as long as the caller's
    // effect is.
    if (auto* s = std::get_if<model::DropShadow>(&e.kind)) return secondary ? nullptr : &s->color;
    if (auto* s = std::get_if<model::InnerShadow>(&e.kind)) return secondary ? nullptr : &s->color;
    if (auto* n = std::get_if<model::Noise>(&e.kind)) return secondary ? &n->secondary : &n->color;
    return nullptr;
}

// Shows the paint at the start of the range: the covering run's style decides, else the text's
// base style. Run ends are exclusive, so with runs 0-5 and 5-9 a start of 5 picks the second. Only
// the first fill is returned, and an empty list gives none.
std::optional<Paint> text_range_paint(const model::Node& n, std::uint64_t start) {
    const auto* text = std::get_if<model::Text>(&n.kind);
    if (!text) return std::nullopt;
    const model::TextData& data = **text;
    const model::TextStyle* style = &data.style;
    for (const model::StyleRun& run : data.runs)
        if (run.start <= start && start < run.end) {
            style = &run.style;
            break;
        }
    // A style without fills of its own inherits the node's; a style with an empty list does not,
    // and yields no paint.
    const std::vector<Paint>& list = style->fills ? *style->fills : n.fills;
    return paint_in(list, 0);
}

// Ids and names are tested together in one pass, so the earliest variable matching either way
// wins, even if a later one has the key as its id.
const model::Variable* variable_named(const model::Document& doc, const std::string& key) {
    for (const model::Variable& v : doc.variables.variables)
        if (v.id == key || v.name == key) return &v;
    return nullptr;
}

// The first style whose id or name is the key (document order).
const model::Style* style_named(const model::Document& doc, const std::string& key) {
    for (const model::Style& s : doc.styles)
        if (s.id == key || s.name == key) return &s;
    return nullptr;
}

// True when the candidate is one of the target's layers, contains one, or sits inside one. The
// first walk climbs from each own layer looking for the candidate; the second climbs from the
// candidate looking for an own layer.
bool is_related(const model::Document& doc, NodeId candidate, const std::unordered_set<NodeId>& own) {
    if (own.contains(candidate)) return true;
    // An ancestor of one of the target's layers, or inside one of them.
    for (NodeId id : own) {
        std::optional<NodeId> at = id;
        // The step limit ends the climb even if parent links were to form a loop.
        for (int steps = 0; at && steps < 10001; ++steps) {
            const model::Node* n = doc.nodes.find(*at);
            if (!n) break;
            if (n->id == candidate && n->id != id) return true;
            at = n->parent;
        }
    }
    std::optional<NodeId> at = candidate;
    for (int steps = 0; at && steps < 10001; ++steps) {
        const model::Node* n = doc.nodes.find(*at);
        if (!n) break;
        if (n->id != candidate && own.contains(n->id)) return true;
        at = n->parent;
    }
    return false;
}

// Target kinds not handled here give an empty set, against which is_related rejects nothing.
std::unordered_set<NodeId> target_layers(const ColorPickerTarget& target) {
    std::unordered_set<NodeId> own;
    if (const auto* s = std::get_if<SelectionPaintsTarget>(&target))
        for (const engine::PaintTarget& t : s->targets)
            own.insert(t.id);
    if (const auto* l = std::get_if<LayerPaintTarget>(&target)) own.insert(l->ids.begin(), l->ids.end());
    if (const auto* t = std::get_if<TextRangeTarget>(&target)) own.insert(t->id);
    return own;
}

}  // namespace

// Whatever the target holds comes back as a Paint, with bare colours wrapped as solid paints, so
// the picker deals with one type. No value means the target can't be resolved at present, for
// instance because its layer, style or mode is gone.
std::optional<Paint> picker_target_paint(const AppState& app, const ColorPickerTarget& target) {
    const engine::DocumentTab* tab = active_tab(app);
    const model::Document* doc = active_document(app);
    if (!doc) return std::nullopt;
    return std::visit(
        [&](const auto& t) -> std::optional<Paint> {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, PageBackgroundTarget>) {
                const model::Node* page = doc->nodes.find(tab->page);
                const auto* p = page ? std::get_if<model::Page>(&page->kind) : nullptr;
                if (!p) return std::nullopt;
                return model::paint_solid(p->background);
            } else if constexpr (std::is_same_v<T, SelectionPaintsTarget>) {
                // These paint targets were gathered for one tab and one selection; once either
                // differs they no longer describe what is selected, so they resolve to nothing.
                if (t.tab != tab->id || t.selection != tab->selection || t.targets.empty())
                    return std::nullopt;
                return engine::paint_of_target(*doc, t.targets.front());
            } else if constexpr (std::is_same_v<T, LayerPaintTarget>) {
                const model::Node* n = first_node(*doc, t.ids);
                if (!n) return std::nullopt;
                return paint_in(t.is_fill ? n->fills : n->strokes, t.index);
            } else if constexpr (std::is_same_v<T, EffectColorTarget>) {
                const model::Node* n = first_node(*doc, t.ids);
                if (!n || t.index >= n->effects.size()) return std::nullopt;
                // A copy, because effect_colour hands out a mutable pointer and the document is
                // const here.
                model::Effect e = n->effects[t.index];
                const Color* c = effect_colour(e, t.secondary);
                if (!c) return std::nullopt;
                return model::paint_solid(*c);
            } else if constexpr (std::is_same_v<T, TextRangeTarget>) {
                const model::Node* n = doc->nodes.find(t.id);
                if (!n) return std::nullopt;
                return text_range_paint(*n, t.start);
            } else if constexpr (std::is_same_v<T, VariableColorTarget>) {
                const model::Variable* v = variable_named(*doc, t.variable);
                if (!v) return std::nullopt;
                const auto it = v->values.find(t.mode);
                if (it == v->values.end()) return std::nullopt;
                // A mode whose value is not a literal colour has nothing the picker can show.
                const auto* c = std::get_if<model::ColorValue>(&it->second);
                if (!c) return std::nullopt;
                return model::paint_solid(c->value);
            } else if constexpr (std::is_same_v<T, StylePaintTarget>) {
                const model::Style* s = style_named(*doc, t.style);
                const auto* p = s ? std::get_if<model::StylePaint>(&s->kind) : nullptr;
                if (!p) return std::nullopt;
                return paint_in(p->paints, t.index);
            } else {
                // During a live edit the plug-in has not been sent the new value yet, so the
                // pending text takes precedence over the control's own string.
                const std::optional<std::string> shown =
                    t.pending ? t.pending : plugin_control_string(app, t.plugin, t.control);
                if (!shown) return std::nullopt;
                const std::optional<Color> c = model::hex_to_color(*shown);
                if (!c) return std::nullopt;
                return model::paint_solid(*c);
            }
        },
        target);
}

// Layer and effect targets need the selection to equal their ids exactly, order included; a text
// range only needs its layer to be among those selected. The other kinds never count as stale
// here; selection paints are checked against tab and selection in picker_target_paint.
bool picker_target_stale(const AppState& app, const ColorPickerTarget& target) {
    const engine::DocumentTab* tab = active_tab(app);
    // A named empty list lets the reference below bind without copying a selection when there is
    // no tab.
    const std::vector<NodeId> none;
    const std::vector<NodeId>& selection = tab ? tab->selection : none;
    if (const auto* l = std::get_if<LayerPaintTarget>(&target)) return selection != l->ids;
    if (const auto* e = std::get_if<EffectColorTarget>(&target)) return selection != e->ids;
    if (const auto* t = std::get_if<TextRangeTarget>(&target))
        return std::find(selection.begin(), selection.end(), t->id) == selection.end();
    return false;
}

// Next to a plug-in panel the picker starts 248 left of it at the same height; otherwise it sits
// left of the right panel. With window_right 1440 and a 300 wide panel, x is 1440 - 300 - 260 =
// 880.
PickerPlacement color_picker_position(float window_right, float right_panel_width,
                                      std::optional<std::pair<float, float>> plugin_panel_top_left) {
    if (plugin_panel_top_left) return {plugin_panel_top_left->first - 248, plugin_panel_top_left->second};
    return {window_right - right_panel_width - 260, 140};
}

// A solid's alpha and the paint's opacity are shown as one: alpha 0.5 with opacity 0.5 reads as
// 0.25. A gradient stop is returned with its own alpha, leaving the paint's opacity out. Other
// paints, or a stop past the end, give none.
std::optional<Color> picker_colour(const Paint& paint, std::size_t stop) {
    if (const auto* s = model::paint_if<model::SolidPaint>(&paint.kind))
        return Color{s->color.r, s->color.g, s->color.b, model::clamp_unit(s->color.a * paint.opacity)};
    if (const auto* g = model::paint_if<model::Gradient>(&paint.kind))
        if (stop < g->stops.size()) return g->stops[stop].color;
    return std::nullopt;
}

// Counterpart of picker_colour. A solid gets all its transparency in the opacity and a colour
// alpha of 1; leaving the old alpha in place would multiply it in again on the next read. Returns
// false, with the paint untouched, when there is no colour to write to.
bool write_picker_colour(Paint& paint, std::size_t stop, const Color& c) {
    if (auto* s = model::paint_if<model::SolidPaint>(&paint.kind)) {
        s->color = Color{c.r, c.g, c.b, 1};
        paint.opacity = model::clamp_unit(c.a);
        return true;
    }
    if (auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        if (stop >= g->stops.size()) return false;
        g->stops[stop].color = c;
        return true;
    }
    return false;
}

// Hue in degrees from 0 up to 360, saturation and brightness from 0 to 1. For (1, 0.5, 0) the
// spread is 1 and red is largest, so hue is 0.5 * 60 = 30. Greys have no spread and get hue 0;
// black also skips the division by max.
model::Hsv derive_hsb(const Color& c) {
    const float max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b}), d = max - min;
    constexpr float kEps = 1.1920929e-7f;
    float h = 0;
    if (d > 0) {
        float hp;
        if (std::abs(max - c.r) < kEps)
            hp = std::fmod((c.g - c.b) / d, 6.0f);
        else if (std::abs(max - c.g) < kEps)
            hp = (c.b - c.r) / d + 2;
        else
            hp = (c.r - c.g) / d + 4;
        h = std::fmod(hp * 60, 360.0f);
        // Red largest with more blue than green gives a negative angle: (1, 0, 0.5) yields -30,
        // which wraps to 330.
        if (h < 0) h += 360;
        if (!std::isfinite(h)) h = 0;
    }
    return {h, max > 0 ? d / max : 0, max};
}

// Greys and black lose their hue in RGB, so deriving it afresh would throw the hue back to 0. The
// remembered values are kept as long as they belong to the same colour at 8 bits per channel; any
// other colour is derived anew.
model::Hsv picker_hsb(const std::optional<HsbMemory>& memory, const Color& c) {
    if (memory && memory->rgba8 == model::color_to_rgba8(c)) return memory->hsb;
    return derive_hsb(c);
}

// The far end stops at 359.9, since 360 is the same red as 0 and would be taken for the start of
// the strip. A value of 0.5 gives 180.
float hue_from_strip(float value) {
    return std::min(model::clamp_unit(value) * 360.0f, 359.9f);
}

// Targets that store a bare colour can't hold a gradient or image, so a paint without a solid
// colour is replaced by a default: light grey for the page, black elsewhere.
Color edit_colour(const Paint& paint, bool page_background) {
    if (const std::optional<Color> c = model::paint_solid_color(paint)) return *c;
    return page_background ? Color{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1} : Color{0, 0, 0, 1};
}

// Only builds the command; running it is left to apply_color_picker_edit. Gives none when the
// effect or paint style can't be found, and for plug-in controls, which have no document command.
std::optional<Command> color_picker_command(const AppState& app, const ColorPickerTarget& target,
                                            const Paint& paint) {
    const model::Document* doc = active_document(app);
    return std::visit(
        [&](const auto& t) -> std::optional<Command> {
            using T = std::decay_t<decltype(t)>;
            Command c;
            if constexpr (std::is_same_v<T, PageBackgroundTarget>) {
                c.id = "page.setBackground";
                c.params["color"] = model::color_to_hex(edit_colour(paint, true));
            } else if constexpr (std::is_same_v<T, SelectionPaintsTarget>) {
                c.id = "selection.setPaint";
                json::Json targets = json::Json::array();
                for (const engine::PaintTarget& p : t.targets)
                    targets.push_back(engine::paint_target_to_value(p));
                c.params["targets"] = std::move(targets);
                c.params["paint"] = paint_to_json(paint);
            } else if constexpr (std::is_same_v<T, LayerPaintTarget>) {
                c.id = t.is_fill ? "fill.set" : "stroke.set";
                c.params["ids"] = ids_json(t.ids);
                c.params["index"] = json::json_uint(t.index);
                c.params["paint"] = paint_to_json(paint);
            } else if constexpr (std::is_same_v<T, EffectColorTarget>) {
                const model::Node* n = doc ? first_node(*doc, t.ids) : nullptr;
                if (!n || t.index >= n->effects.size()) return std::nullopt;
                // The command carries a whole effect, so the current one is copied and only its
                // colour changed; the other settings go back as they were.
                model::Effect e = n->effects[t.index];
                if (Color* colour = effect_colour(e, t.secondary)) *colour = edit_colour(paint, false);
                c.id = "effect.set";
                c.params["ids"] = ids_json(t.ids);
                c.params["index"] = json::json_uint(t.index);
                c.params["effect"] = effect_to_json(e);
            } else if constexpr (std::is_same_v<T, TextRangeTarget>) {
                c.id = "text.style";
                c.params["id"] = json::json_uint(t.id);
                c.params["start"] = json::json_uint(t.start);
                c.params["end"] = json::json_uint(t.end);
                c.params["textFills"] = json::Json::array({paint_to_json(paint)});
            } else if constexpr (std::is_same_v<T, VariableColorTarget>) {
                c.id = "variable.set";
                c.params["variable"] = t.variable;
                c.params["mode"] = t.mode;
                c.params["value"] = model::color_to_hex(edit_colour(paint, false));
            } else if constexpr (std::is_same_v<T, StylePaintTarget>) {
                const model::Style* s = doc ? model::style_by_id_or_name(*doc, t.style) : nullptr;
                const auto* p = s ? std::get_if<model::StylePaint>(&s->kind) : nullptr;
                if (!p) return std::nullopt;
                // The update carries the style's full paint list, so the untouched paints must be
                // sent along with the edited one.
                std::vector<Paint> list = p->paints;
                if (t.index < list.size()) list[t.index] = paint;
                json::Json value = json::Json::array();
                for (const Paint& each : list)
                    value.push_back(paint_to_json(each));
                c.id = "style.update";
                c.params["style"] = t.style;
                c.params["value"] = std::move(value);
            } else {
                return std::nullopt;
            }
            return c;
        },
        target);
}

// Most recent first, without duplicates: a colour equal to an entry at 8 bits per channel moves to
// the front. The oldest drop off beyond kMaxPickerRecents. `c` must not refer into `recents`, as
// the erase shifts the entries before `c` is read again.
void record_recent_color(std::vector<Color>& recents, const Color& c) {
    const std::uint32_t key = model::color_to_rgba8(c);
    std::erase_if(recents, [&](const Color& e) { return model::color_to_rgba8(e) == key; });
    recents.insert(recents.begin(), model::color_clamp(c));
    if (recents.size() > kMaxPickerRecents) recents.resize(kMaxPickerRecents);
}

namespace {

void send_plugin_value(AppState& app, const PluginControlTarget& t, const std::string& value) {
    // A form of that plug-in takes the colour itself; a panel hears of it.
    send_plugin_event(app, t.plugin, t.control, value);
}

}  // namespace

// `live` marks the steps of a drag, false a finished edit. Live steps share one gesture and leave
// the recent colours alone, so a drag does not flood that list; finish_color_picker_edit records
// the last colour. For a plug-in control a live step only stores the pending text, and a finished
// one sends it.
void apply_color_picker_edit(AppState& app, const ColorPickerTarget& target, const Paint& paint, bool live) {
    if (const auto* plugin = std::get_if<PluginControlTarget>(&target)) {
        // Works on a copy, as `target` may be the very object in `app` that is assigned below.
        PluginControlTarget next = *plugin;
        const std::string value = model::color_to_hex(edit_colour(paint, false));
        if (live) {
            next.pending = value;
        } else {
            next.pending.reset();
            send_plugin_value(app, next, value);
        }
        app.color_picker_target = std::move(next);
        return;
    }
    const std::optional<Command> command = color_picker_command(app, target, paint);
    if (!command) return;
    // A refused gesture (another edit mode holds the tab) still lets the command run on its own.
    if (live) (void)engine::begin_gesture(app.session, "Color");
    if (auto r = engine::execute_command(app.session, command->id, command->params); !r)
        set_status_owned(app, r.error().text());
    if (!live)
        if (const std::optional<Color> c = model::paint_solid_color(paint))
            record_recent_color(app.session.tools.recent_colors, *c);
}

// Completes a live edit: sends a plug-in's pending value, or records the final colour and ends the
// gesture. With nothing pending and no gesture open it does nothing.
void finish_color_picker_edit(AppState& app) {
    if (app.color_picker_target)
        if (auto* plugin = std::get_if<PluginControlTarget>(&*app.color_picker_target);
            plugin && plugin->pending) {
            // Copied out first, because the reset destroys the string that is about to be sent.
            const std::string value = *plugin->pending;
            plugin->pending.reset();
            send_plugin_value(app, *plugin, value);
        }
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->gesture) return;
    // The live steps have already written to the document, so the final colour is read back from
    // there. Paints without a solid colour add no recent entry.
    if (app.color_picker_target && !std::holds_alternative<PluginControlTarget>(*app.color_picker_target))
        if (const std::optional<Paint> p = picker_target_paint(app, *app.color_picker_target))
            if (const std::optional<Color> c = model::paint_solid_color(*p))
                record_recent_color(app.session.tools.recent_colors, *c);
    (void)engine::end_gesture(app.session);
}

// Finishing comes first because it reads the target; resetting earlier would lose a pending
// plug-in value and the recent colour.
void close_color_picker(AppState& app) {
    finish_color_picker_edit(app);
    app.color_picker_target.reset();
}

// Keeps the order in which the colours were collected and cuts the list at kMaxPageSwatches.
std::vector<Color> page_swatch_colours(const model::Document& doc, NodeId page) {
    std::vector<Color> out;
    for (const engine::CountedColor& c : engine::collect_document_colors(doc, page)) {
        if (out.size() == kMaxPageSwatches) break;
        out.push_back(c.color);
    }
    return out;
}

// Offers the document's components first, then the direct children of the current page, at most 64
// in all. Layers related to the target are left out, so a layer is not offered as a pattern source
// for itself, its contents or its container.
std::vector<std::pair<NodeId, std::string>> pattern_source_candidates(const AppState& app,
                                                                      const ColorPickerTarget& target) {
    std::vector<std::pair<NodeId, std::string>> out;
    const engine::DocumentTab* tab = active_tab(app);
    const model::Document* doc = active_document(app);
    if (!doc) return out;
    const std::unordered_set<NodeId> own = target_layers(target);
    std::unordered_set<NodeId> taken;
    const auto offer = [&](const model::Node& n) {
        // A component lying directly on the page turns up in both passes; `taken` keeps it from
        // being listed twice.
        if (out.size() >= 64 || taken.contains(n.id) || is_related(*doc, n.id, own)) return;
        taken.insert(n.id);
        out.emplace_back(n.id, n.name);
    };
    std::vector<NodeId> components;
    for (const auto& [id, node] : doc->nodes)
        if (std::holds_alternative<model::Component>(node.kind)) components.push_back(id);
    // Sorting by id gives a stable list whatever order the node table iterates in, which also
    // settles which components fit under the limit.
    std::sort(components.begin(), components.end());
    for (NodeId id : components)
        offer(*doc->nodes.find(id));
    if (const model::Node* page = doc->nodes.find(tab->page))
        for (NodeId child : page->children)
            if (const model::Node* n = doc->nodes.find(child)) offer(*n);
    return out;
}

}  // namespace brendosta::ui
