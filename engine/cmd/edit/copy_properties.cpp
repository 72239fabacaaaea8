/*
 * Reads one layer's look into a JSON property object, keeps it in the session and hands it to
 * apply_node_properties for each target of a paste. Copying and setting defaults write the same
 * session slot, so the later of the two decides what is pasted, and a paste before either is
 * refused. The object describes the source alone; what a target can't take is removed while
 * pasting. The copied object stays in the session after a paste, so it can be pasted again.
 */
#include "engine/cmd/edit/copy_properties.h"

#include <string>

#include "engine/cmd/node/apply_properties.h"
#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/reports/report_json.h"
#include "engine/session.h"
#include "engine/values/binding_pruning.h"
#include "model/json/effect_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/stroke_codec.h"
#include "model/json/text_codec.h"

namespace brendosta::engine {
namespace {

namespace mj = model::json;

// Keeps the order of the paints. An empty list becomes an empty array, so a layer without fills
// still contributes a "fills" key to the copied object.
json::Json paints_value(const std::vector<model::Paint>& paints) {
    json::Json out = json::Json::array();
    for (const model::Paint& p : paints)
        out.push_back(mj::paint_to_value(p));
    return out;
}

// Only these kinds take corner radii; a paste never gives corners to the others.
bool takes_corners(const model::NodeKind& kind) {
    return model::is_kind<model::Frame>(kind) || model::is_kind<model::Section>(kind) ||
           model::is_kind<model::Rectangle>(kind) || model::is_kind<model::Polygon>(kind) ||
           model::is_kind<model::Star>(kind) || model::is_kind<model::Vector>(kind) ||
           model::is_kind<model::Component>(kind) || model::is_kind<model::ComponentSet>(kind) ||
           model::is_kind<model::Instance>(kind);
}

// Only the first id is read, however many are given or selected. The object goes to the session
// and back to the caller; the document is only read.
CommandResult copy_properties(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params("edit.copyProperties", "select one layer");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json copied = copied_properties_of(*(*tab)->document, ids.front());
    s.copied_properties = copied;
    return copied;
}

// Remembers the first layer's look for the next paste; the document does not change.
CommandResult set_default_properties(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty()) return invalid_params("edit.setDefaultProperties", "select a layer");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Replaces whatever edit.copyProperties stored, and the caller gets a plain ok instead of the
    // object.
    s.copied_properties = copied_properties_of(*(*tab)->document, ids.front());
    return ok_result();
}

CommandResult paste_properties(Session& s, const json::Json& params) {
    constexpr std::string_view command = "edit.pasteProperties";
    if (!s.copied_properties) return unavailable(command, "no copied properties");
    const json::Json copied = *s.copied_properties;
    auto targets = target_ids_param(command, s, params);
    if (!targets) {
        // Nothing to paste onto is no failure.
        if (targets.error().is<Unavailable>()) return ok_result();
        return fail(targets.error());
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    static const std::vector<std::string> kCornerKeys = {"cornerRadius", "cornerSmoothing"};
    for (NodeId id : *targets) {
        // Each target starts from a fresh copy because the removals below edit it. With a
        // rectangle first and a text second, a shared object would have lost its font keys before
        // the text's turn. A copied value that is no object, such as the null for a layer that was
        // not found, gives an empty property set.
        json::Json props = copied.is_object() ? copied : json::Json::object();
        const model::Node* node = doc.nodes.find(id);
        if (node == nullptr) return fail(NoSuchNode{id});
        // The two removals are independent: a text target keeps the font keys but loses the corner
        // keys, a rectangle the reverse, and a kind that is neither loses both.
        if (!model::is_kind<model::Text>(node->kind)) strip_text_properties(props);
        if (!takes_corners(node->kind)) remove_listed_properties(props, kCornerKeys);
        if (auto r = apply_node_properties(command, doc, id, props); !r) return fail(r.error());
    }
    return ok_result();
}

}  // namespace

// Nine keys are written for every kind and six more for text, so a rectangle gives 9 and a text
// 15. The corner keys are written even for a kind that takes no corners, so pasting from a text
// onto a rectangle passes on the radii stored in the text.
json::Json copied_properties_of(const model::Document& doc, model::NodeId id) {
    const model::Node* node = doc.nodes.find(id);
    if (node == nullptr) return nullptr;
    json::Json out = json::Json::object();
    out["fills"] = paints_value(node->fills);
    out["strokes"] = paints_value(node->strokes);
    out["strokeWeight"] = json::json_f64(node->stroke->weight);
    out["strokeAlign"] = mj::stroke_align_to_value(node->stroke->align);
    json::Json effects = json::Json::array();
    for (const model::Effect& e : node->effects)
        effects.push_back(mj::effect_to_value(e));
    out["effects"] = std::move(effects);
    out["opacity"] = json::json_f32(node->opacity);
    out["blend"] = std::string(blend_mode_name(node->blend));
    json::Json radii = json::Json::array();
    for (double r : node->corners.radii)
        radii.push_back(json::json_f64(r));
    out["cornerRadius"] = std::move(radii);
    out["cornerSmoothing"] = json::json_f64(node->corners.smoothing);
    // For other sources the font keys are absent, so pasting a rectangle's look onto a text names
    // no typography to change.
    if (const auto* text = std::get_if<model::Text>(&node->kind)) {
        const model::TextStyle& style = (*text)->style;
        out["fontFamily"] = style.font_family;
        out["fontStyle"] = style.font_style;
        out["fontSize"] = json::json_f64(style.font_size);
        // Keyed by variation tag and written even when empty, so a paste can tell a text without
        // variations from a source that is no text.
        json::Json variations = json::Json::object();
        for (const auto& [tag, value] : style.variations)
            variations[tag] = json::json_f64(value);
        out["fontVariations"] = std::move(variations);
        // The codec's own unit form, so that a paste reads back what was copied.
        out["lineHeight"] = mj::line_height_to_value(style.line_height);
        out["letterSpacing"] = mj::letter_spacing_to_value(style.letter_spacing);
    }
    return out;
}

// The last value in each record is true just for the paste, the one command of the three that
// changes the document.
std::vector<CommandRecord> copy_properties_commands() {
    return {
        {"edit.copyProperties", "Copy properties", "{id?, ids? (in place of id)}", copy_properties, false},
        {"edit.pasteProperties", "Paste properties", "{ids?}", paste_properties, true},
        {"edit.setDefaultProperties", "Set default properties", "{id?, ids? (in place of id)}",
         set_default_properties, false},
    };
}

}  // namespace brendosta::engine
