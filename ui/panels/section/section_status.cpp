/*
 * Turns a selection of node ids into plain values for drawing, and into the JSON parameters its
 * controls send. The common_* functions pass an accessor to shared_value, which folds the found
 * nodes into one value or nothing. section_status_model first checks that every id qualifies, then
 * calls two of these functions for the combined status and note. Nothing here keeps state or
 * changes the document: each call looks the ids up again, and the builders of parameters return
 * fresh objects.
 */
#include "ui/panels/section/section_status.h"

#include "base/unicode.h"
#include "model/colour.h"
#include "model/tree.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

json::Json id_array(std::span<const NodeId> ids) {
    json::Json a = json::Json::array();
    for (NodeId id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

// The first found layer's value when every further found layer's equals it.
template <class T, class Get>
std::optional<T> shared_value(const model::Document& doc, std::span<const NodeId> ids, Get get) {
    // Empty until the first id that is found. Because both "they differ" and "none found" return
    // nothing, callers cannot tell these apart.
    std::optional<T> candidate;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        if (!candidate) {
            candidate = get(*n);
        } else if (!(get(*n) == *candidate)) {
            return std::nullopt;
        }
    }
    return candidate;
}

bool is_section(const model::Node& n) {
    return std::holds_alternative<model::Section>(n.kind);
}

// A frame whose parent is another frame fails, while a component inside a section passes. Without
// a parent, a frame, component or set fails too.
bool section_or_top_level(const model::Document& doc, const model::Node& n) {
    if (is_section(n)) return true;
    const bool frame_like = std::holds_alternative<model::Frame>(n.kind) ||
                            std::holds_alternative<model::Component>(n.kind) ||
                            std::holds_alternative<model::ComponentSet>(n.kind);
    if (!frame_like || !n.parent) return false;
    const model::Node* parent = doc.nodes.find(*n.parent);
    return parent && (std::holds_alternative<model::Page>(parent->kind) || is_section(*parent));
}

// Handles ASCII letters alone, so the result does not depend on the locale.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::optional<std::vector<model::ExportSetting>> common_exports(const model::Document& doc,
                                                                std::span<const NodeId> ids) {
    return shared_value<std::vector<model::ExportSetting>>(
        doc, ids,
        [](const model::Node& n) -> const std::vector<model::ExportSetting>& { return n.exports(); });
}

std::optional<std::string> common_dev_note(const model::Document& doc, std::span<const NodeId> ids) {
    return shared_value<std::string>(doc, ids,
                                     [](const model::Node& n) -> const std::string& { return n.dev_note(); });
}

std::optional<DevStatusValue> common_dev_status(const model::Document& doc, std::span<const NodeId> ids) {
    // Both fields are compared as a pair: two layers that are ready for dev, one changed and one
    // not, share no status.
    return shared_value<DevStatusValue>(doc, ids, [](const model::Node& n) {
        return DevStatusValue{n.dev_status, n.dev_changed};
    });
}

std::string_view dev_status_key(const std::optional<DevStatusValue>& status) {
    if (!status) return i18n::tr_key("Mixed");
    // The changed flag counts for readyForDev alone. completed leaves the switch for the last
    // return, so each path through the function returns a key.
    switch (status->status) {
        case model::DevStatus::none:
            return i18n::tr_key("No status");
        case model::DevStatus::readyForDev:
            return status->changed ? i18n::tr_key("Changed") : i18n::tr_key("Ready for dev");
        case model::DevStatus::completed:
            break;
    }
    return i18n::tr_key("Completed");
}

std::optional<std::string> section_common_colour(const model::Document& doc, std::span<const NodeId> ids) {
    std::optional<std::string> common;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        // Later fills are not looked at, even when the first is an image or gradient. A found
        // layer without a solid first fill ends the search, unlike a missing id, which is skipped.
        const auto* solid =
            n->fills.empty() ? nullptr : model::paint_if<model::SolidPaint>(&n->fills.front().kind);
        if (!solid) return std::nullopt;
        // Colours are compared as hex text, so differences too small to show in six digits count
        // as equal.
        std::string hex = model::color_to_hex6(solid->color);
        if (common && *common != hex) return std::nullopt;
        common = std::move(hex);
    }
    return common;
}

bool section_preset_current(const std::optional<std::string>& common, std::string_view preset_hex) {
    if (!common) return false;
    while (!preset_hex.empty() && preset_hex.front() == '#')
        preset_hex.remove_prefix(1);
    // Equal lengths make the index below valid for both strings.
    if (preset_hex.size() != common->size()) return false;
    for (std::size_t i = 0; i < preset_hex.size(); ++i)
        if (upper(preset_hex[i]) != upper((*common)[i])) return false;
    return true;
}

json::Json section_colour_props(std::string_view preset_hex) {
    json::Json fills = json::Json::array();
    fills.push_back(std::string(preset_hex));
    json::Json props = json::Json::object();
    props["fills"] = std::move(fills);
    return props;
}

std::optional<SectionStatusModel> section_status_model(const model::Document& doc,
                                                       std::span<const NodeId> ids) {
    // Both flags below start true and are cleared by layers that break them, so an empty selection
    // must leave before it could claim to be all hidden sections.
    if (ids.empty()) return std::nullopt;
    SectionStatusModel m;
    m.all_sections = true;
    m.contents_hidden = true;
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        // One missing id hides the whole block here, whereas the shared values would skip it.
        if (!n || !section_or_top_level(doc, *n)) return std::nullopt;
        const auto* s = std::get_if<model::Section>(&n->kind);
        if (!s) m.all_sections = false;
        if (!s || !s->contents_hidden) m.contents_hidden = false;
        if (n->dev_status == model::DevStatus::readyForDev && n->dev_changed) m.any_changed = true;
    }
    m.status = common_dev_status(doc, ids);
    // A pending change takes the note's place. An empty shared note is left out too, so no row
    // appears with nothing after its label.
    if (!m.any_changed)
        if (std::optional<std::string> note = common_dev_note(doc, ids); note && !note->empty())
            m.last_note = std::move(note);
    return m;
}

json::Json hide_contents_params(std::span<const NodeId> ids, bool ticked) {
    json::Json p = json::Json::object();
    p["ids"] = id_array(ids);
    // ticked is the state before the click, so an unticked box sends hidden: true.
    p["hidden"] = !ticked;
    return p;
}

json::Json resolve_change_params(std::span<const NodeId> ids, std::string_view reason) {
    json::Json p = json::Json::object();
    p["ids"] = id_array(ids);
    const std::string_view trimmed = base::trim_white_space(reason);
    if (!trimmed.empty()) p["reason"] = std::string(trimmed);
    return p;
}

json::Json resize_to_fit_params(std::span<const NodeId> ids) {
    json::Json p = json::Json::object();
    p["ids"] = id_array(ids);
    return p;
}

json::Json dev_status_props(std::string_view value) {
    json::Json props = json::Json::object();
    props["devStatus"] = std::string(value);
    return props;
}

std::string resize_to_fit_tooltip(std::string_view label, std::string_view shortcut) {
    if (shortcut.empty()) return std::string(label);
    return std::string(label) + " (" + std::string(shortcut) + ")";
}

}  // namespace brendosta::ui
