/*
 * Handles the commands that edit the current page's flows and prototype settings, and those that
 * ask the UI to present, preview or change how it presents. The editing handlers read and check
 * their parameters against the page as it stands, and ask for a writable document only once they
 * know that something will change; a request that changes nothing still succeeds. The presentation
 * handlers leave the document alone and send a UI event instead. A flow is identified by its start
 * frame, not by its name, so the flow commands look it up by that id.
 */
#include "engine/cmd/proto/flow_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/cmd/node/property_language.h"
#include "engine/cmd/proto/flow_settings.h"
#include "engine/dispatcher.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync.h"
#include "engine/ui_requests.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Each name serves both as the key of the command's record and in its errors, so a refusal names
// the command that was called.
constexpr std::string_view kFlowAdd = "proto.flow.add";
constexpr std::string_view kFlowRename = "proto.flow.rename";
constexpr std::string_view kFlowRemove = "proto.flow.remove";
constexpr std::string_view kSettings = "proto.settings";
constexpr std::string_view kPresent = "proto.present";
constexpr std::string_view kPreview = "proto.preview";
constexpr std::string_view kClosePreview = "proto.closePreview";
constexpr std::string_view kPresentOptions = "proto.presentOptions";

// The limit counts characters, so it is turned into a byte offset first; cutting at `limit` bytes
// could split a multi-byte character.
std::string cut_chars(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, base::byte_offset(text, limit)));
}

// The tab's current page as a page record.
EngineResult<const model::Page*> current_page(std::string_view command, const DocumentTab& tab) {
    const model::Node* node = tab.document->nodes.find(tab.page);
    if (!node) return fail(NoSuchNode{tab.page});
    const auto* page = std::get_if<model::Page>(&node->kind);
    if (!page) return invalid_params(command, "not a page");
    return page;
}

// The current page made writable.
EngineResult<model::Page*> current_page_mut(std::string_view command, Session& s) {
    // Asking for write access comes first and the page is looked up afterwards, so the pointer
    // belongs to the writable document and not to the one read before.
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    const NodeId page = s.tabs[s.active].page;
    model::Node* node = model::node_mut(**doc, page);
    if (!node) return fail(NoSuchNode{page});
    auto* p = std::get_if<model::Page>(&node->kind);
    if (!p) return invalid_params(command, "not a page");
    return p;
}

// Adds at most one flow per frame. When one already starts there, the answer is that flow with its
// stored name, and a `name` in the request is ignored.
CommandResult add_flow(Session& s, const json::Json& params) {
    std::optional<NodeId> start = node_id_param(params, "start");
    if (!start) {
        // Without `start`, the first selected layer is taken; it has to pass the same top-level
        // test as a given one.
        const std::vector<NodeId> selection = selected_ids(s);
        if (!selection.empty()) start = selection.front();
    }
    if (!start) return invalid_params(kFlowAdd, "select a top-level frame");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    // top_level_frame_of answers with the enclosing frame for a nested layer, so comparing with
    // the id itself refuses anything that is merely inside a frame, as well as layers in no frame.
    if (top_level_frame_of(doc, *start) != start)
        return invalid_params(kFlowAdd, "a flow starts at a top-level frame");
    const model::Node* page_node = doc.nodes.find((*tab)->page);
    if (!page_node) return fail(NoSuchNode{(*tab)->page});
    const auto* page = std::get_if<model::Page>(&page_node->kind);
    // If the current node isn't a page, the search is skipped and the name is made from an empty
    // list; current_page_mut refuses the command further down.
    if (page) {
        for (const model::Flow& f : page->flows)
            if (f.start == *start) return json::Json{{"name", f.name}, {"start", json::json_uint(f.start)}};
    }
    std::string name;
    // A name of nothing but white space counts as no name and gets a generated one.
    if (auto text = text_param(params, "name"); text && !base::trim_white_space(*text).empty())
        name = cut_chars(*text, kMaxFlowNameChars);
    else
        name =
            next_flow_name(page ? std::span<const model::Flow>(page->flows) : std::span<const model::Flow>());
    // Taken last, after the checks that can refuse the request or answer it without a change.
    auto writable = current_page_mut(kFlowAdd, s);
    if (!writable) return fail(writable.error());
    (*writable)->flows.push_back(model::Flow{name, *start, ""});
    return json::Json{{"name", name}, {"start", json::json_uint(*start)}};
}

// Changes the name, the description or both; a field left out keeps its value. A blank name is
// refused, while a description is stored untrimmed and may be blank.
CommandResult rename_flow(Session& s, const json::Json& params) {
    auto start = required_node_id_param(kFlowRename, params, "start");
    if (!start) return fail(start.error());
    std::optional<std::string> name;
    if (auto text = text_param(params, "name")) {
        std::string_view trimmed = base::trim_white_space(*text);
        if (trimmed.empty()) return invalid_params(kFlowRename, "`name` can't be empty");
        name = cut_chars(trimmed, kMaxFlowNameChars);
    }
    std::optional<std::string> description;
    if (auto text = text_param(params, "description"))
        description = cut_chars(*text, kMaxFlowDescriptionChars);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto page = current_page(kFlowRename, **tab);
    if (!page) return fail(page.error());
    auto at = std::find_if((*page)->flows.begin(), (*page)->flows.end(),
                           [&](const model::Flow& f) { return f.start == *start; });
    if (at == (*page)->flows.end()) return invalid_params(kFlowRename, "no flow starts at that frame");
    // Compares the text after cutting, as that is what would be stored: a 250-character name whose
    // first 200 match the current name counts as unchanged. Returning here avoids asking for a
    // writable document.
    if ((!name || *name == at->name) && (!description || *description == at->description)) return ok_result();
    // The iterator belongs to the page that was read, and the writable page may be another copy,
    // so the position is carried over as an index.
    const auto position = static_cast<std::size_t>(at - (*page)->flows.begin());
    auto writable = current_page_mut(kFlowRename, s);
    if (!writable) return fail(writable.error());
    model::Flow& flow = (*writable)->flows[position];
    if (name) flow.name = std::move(*name);
    if (description) flow.description = std::move(*description);
    return ok_result();
}

// Succeeds when no flow starts at the frame, so removing twice is no error; renaming a missing
// flow is.
CommandResult remove_flow(Session& s, const json::Json& params) {
    auto start = required_node_id_param(kFlowRemove, params, "start");
    if (!start) return fail(start.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Node* node = (*tab)->document->nodes.find((*tab)->page);
    if (!node) return fail(NoSuchNode{(*tab)->page});
    const auto* page = std::get_if<model::Page>(&node->kind);
    if (!page || std::none_of(page->flows.begin(), page->flows.end(),
                              [&](const model::Flow& f) { return f.start == *start; }))
        return ok_result();
    auto writable = current_page_mut(kFlowRemove, s);
    if (!writable) return fail(writable.error());
    // Removes by start id, so if the page holds several flows with the same start, they all go.
    std::erase_if((*writable)->flows, [&](const model::Flow& f) { return f.start == *start; });
    return ok_result();
}

// A given side of the custom screen: 1..10000 whole points.
EngineResult<std::optional<double>> screen_side_param(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (!v) return std::optional<double>();
    // The order of the tests matters: the value is read as a double only once it is known to be a
    // number. Too small is refused but too large is capped, so 0.5 is an error, 12000 gives 10000
    // and 390.6 gives 391.
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 1)
        return invalid_params(kSettings, fmt::format("{}: 1–10000 points", key));
    return std::optional<double>(std::round(std::min(v->get<double>(), 10000.0)));
}

// Parses the parameters, applies them to a copy of the page's settings and stores the copy only if
// it differs. The order of application counts: the device first, then the custom size, which
// overrides it, then the colour, which depends on the device that results.
CommandResult prototype_settings(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    std::optional<model::Color> background;
    if (const json::Json* v = param_value(params, "background")) background = color_value(*v);
    const std::optional<std::string> device = text_param(params, "device");
    std::optional<model::Orientation> rotation;
    if (const json::Json* v = param_value(params, "rotation")) {
        std::optional<std::string> text;
        // A number is turned into text so that 90 and "90" go through one parser. Whole values are
        // printed without a fraction, and the 1e15 bound keeps the cast to int64 in range.
        if (v->is_string()) {
            text = v->get<std::string>();
        } else if (v->is_number()) {
            const double n = v->get<double>();
            text = n == std::floor(n) && std::fabs(n) < 1e15 ? base::format_int(static_cast<std::int64_t>(n))
                                                             : base::format_positional(n);
        }
        if (text) rotation = model::parse_rotation(*text);
        if (!rotation) return invalid_params(kSettings, "rotation: portrait|landscape");
    }
    auto width = screen_side_param(params, "width");
    if (!width) return fail(width.error());
    auto height = screen_side_param(params, "height");
    if (!height) return fail(height.error());
    std::optional<bool> responsive;
    if (const json::Json* v = param_value(params, "responsive")) {
        if (!v->is_boolean()) return invalid_params(kSettings, "responsive: true|false");
        responsive = v->get<bool>();
    }
    std::optional<std::string> color;
    if (const json::Json* v = param_value(params, "color")) {
        if (!v->is_string()) return invalid_params(kSettings, "color: one of the device's colour names");
        color = std::string(base::trim_white_space(v->get<std::string>()));
    }

    auto page = current_page(kSettings, **tab);
    if (!page) return fail(page.error());
    const model::PrototypeSettings& was = *(*page)->prototype;
    // All changes go into this copy, so a refusal of the colour further down leaves the page as it
    // was.
    model::PrototypeSettings next = was;
    if (background) next.background = *background;
    if (device) next.device = *device;
    if (rotation) next.rotation = *rotation;
    // Giving either side selects "Custom size", even when the same request names another device.
    // The side left out keeps its stored value: {width: 500} on a stored 400 × 800 gives 500 ×
    // 800.
    if (*width || *height) {
        if (*width) next.custom_size.x = **width;
        if (*height) next.custom_size.y = **height;
        next.device = "Custom size";
    }
    if (responsive) next.responsive = *responsive;
    // Looked up from the changed settings, so the colours are those of the device being chosen,
    // not of the one before. A device without a preset has no colours.
    const std::optional<model::FramePreset> preset = model::frame_preset_by_name(next);
    const std::vector<model::DeviceColor> colours =
        preset ? preset->colors : std::vector<model::DeviceColor>{};
    // With no `color` in the request, a stored colour is kept only if the resulting device offers
    // it. This stops a colour of the former device from staying behind after a switch.
    if (!color) {
        if (std::none_of(colours.begin(), colours.end(),
                         [&](const model::DeviceColor& c) { return c.name == next.color; }))
            next.color.clear();
    } else if (color->empty()) {
        next.color.clear();
    } else {
        // Matched without regard to ASCII case but stored in the preset's spelling, because the
        // check for a kept colour above compares exactly.
        auto match = std::find_if(colours.begin(), colours.end(), [&](const model::DeviceColor& c) {
            return base::ascii_iequal(c.name, *color);
        });
        if (match == colours.end()) return fail(device_colour_error(colours, kSettings));
        next.color = match->name;
    }
    if (next == was) return ok_result();
    auto writable = current_page_mut(kSettings, s);
    if (!writable) return fail(writable.error());
    (*writable)->prototype = std::move(next);
    return ok_result();
}

// The frame a presentation starts at: the one holding `start`, else the selection's, else the first
// flow's, else the page's first frame.
EngineResult<NodeId> presentation_start(std::string_view command, const Session& s,
                                        const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    // A given `start` outside any frame is an error, whereas a selection outside any frame just
    // falls through to the next choice.
    if (auto start = node_id_param(params, "start")) {
        auto frame = top_level_frame_of(doc, *start);
        if (!frame) return invalid_params(command, "`start` isn't a frame or inside one");
        return *frame;
    }
    // Only the first selected layer is considered; if it lies in no frame, the rest of the
    // selection isn't tried.
    if (!t.selection.empty())
        if (auto frame = top_level_frame_of(doc, t.selection.front())) return *frame;
    if (const model::Node* node = doc.nodes.find(t.page))
        if (const auto* page = std::get_if<model::Page>(&node->kind); page && !page->flows.empty())
            return page->flows.front().start;
    const std::vector<NodeId> frames = model::top_level_frames(doc, t.page);
    if (frames.empty()) return invalid_params(command, "no frame to present");
    // A component set holds variants, not a screen: the first screen starts, where there is one.
    for (const NodeId id : frames)
        if (const model::Node* n = doc.nodes.find(id);
            n && !std::holds_alternative<model::ComponentSet>(n->kind))
            return id;
    // Reached when the page's top-level frames are all component sets; the first of them is then
    // better than refusing.
    return frames.front();
}

// Shared by present and preview, which differ only in the event they send and the command named in
// errors. The resolved frame goes to the UI and back to the caller, so the caller learns which
// default was picked.
CommandResult open_presentation(Session& s, const json::Json& params, std::string_view command,
                                std::string_view request) {
    auto start = presentation_start(command, s, params);
    if (!start) return fail(start.error());
    emit_ui_event(s, request, json::Json{{"start", json::json_uint(*start)}});
    return json::Json{{"start", json::json_uint(*start)}};
}

CommandResult present(Session& s, const json::Json& params) {
    return open_presentation(s, params, kPresent, "present");
}

CommandResult preview(Session& s, const json::Json& params) {
    return open_presentation(s, params, kPreview, "preview");
}

// Takes no parameters and succeeds whether or not a preview is open, as that state isn't consulted
// here.
CommandResult close_preview(Session& s, const json::Json&) {
    emit_ui_event(s, "preview.close", json::Json::object());
    return ok_result();
}

// Collects the options into one event, sent only after every given value has passed its check, so
// one bad option means none is sent. Options left out are absent from the event instead of being
// filled with defaults.
CommandResult present_options(Session& s, const json::Json& params) {
    json::Json options = json::Json::object();
    if (const json::Json* v = param_value(params, "scale")) {
        if (!v->is_string() || !(*v == "fit" || *v == "fitWidth" || *v == "fill" || *v == "actual"))
            return invalid_params(kPresentOptions, "scale: fit|fitWidth|fill|actual");
        options["scale"] = *v;
    }
    for (std::string_view key : {"deviceFrame", "hotspotHints", "inspect"}) {
        const json::Json* v = param_value(params, key);
        if (!v) continue;
        if (!v->is_boolean()) return invalid_params(kPresentOptions, fmt::format("{}: true|false", key));
        options[std::string(key)] = *v;
    }
    // A request with none of the known options is refused, so a misspelt key on its own gets an
    // error and not a silent success.
    if (options.empty())
        return invalid_params(kPresentOptions, "nothing to set: scale, deviceFrame, hotspotHints or inspect");
    emit_ui_event(s, "present.options", std::move(options));
    return ok_result();
}

}  // namespace

// Builds the chain from the layer up to its page, finds the page in it and walks back down. For a
// text in a frame in a section, the chain is [text, frame, section, page]: the page is at 3, the
// section at 2 is skipped and the frame at 1 is the answer. A group directly on the page gives
// none, even if it holds frames.
std::optional<NodeId> top_level_frame_of(const model::Document& doc, NodeId id) {
    std::vector<NodeId> chain = {id};
    const std::vector<NodeId> up = model::ancestor_ids(doc, id);
    chain.insert(chain.end(), up.begin(), up.end());
    // Down from the page: sections are looked through, the first layer of another kind decides.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const model::Node* n = doc.nodes.find(chain[i]);
        if (!n) return std::nullopt;
        if (!model::is_kind<model::Page>(n->kind)) continue;
        // The test runs before the decrement, so the body sees i - 1 down to 0 although `j` is
        // unsigned. When `id` is the page itself, `i` is 0 and the body doesn't run.
        for (std::size_t j = i; j-- > 0;) {
            const model::Node* below = doc.nodes.find(chain[j]);
            if (!below) return std::nullopt;
            if (model::is_kind<model::Section>(below->kind)) continue;
            if (model::is_frame_like(below->kind)) return chain[j];
            return std::nullopt;
        }
        // Only sections lie between the page and the layer, the layer included, or the layer is
        // the page: no frame holds it.
        return std::nullopt;
    }
    return std::nullopt;
}

void fit_frame_to_screen(model::Document& doc, NodeId id, double width, double height) {
    // Non-finite sizes leave the document alone; NaN would pass through clamp unchanged.
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    const model::Node* node = doc.nodes.find(id);
    if (!node || !model::is_frame_like(node->kind)) return;
    const double w = std::clamp(width, 1.0, 100000.0);
    const double h = std::clamp(height, 1.0, 100000.0);
    // Compared with the clamped size, so asking for 0 × 0 on a 1 × 1 frame counts as no change.
    // Returning here also avoids the copy of the document below.
    if (std::fabs(node->width - w) <= 1e-9 && std::fabs(node->height - h) <= 1e-9) return;
    // Must be taken before the resize: the sync is given the state before the edit along with the
    // edited document.
    const model::Document before = doc;
    if (!resize_layer(doc, id, w, h)) return;
    sync_document_after_edit(doc, before);
}

// The last field is true for the commands that change the document and false for those that only
// send a UI event. The parameter text repeats limits, defaults and option names that the handlers
// hold, so a change to a handler needs the same change here.
std::vector<CommandRecord> flow_commands() {
    return {
        {kFlowAdd, "Add flow starting point", "{start? (top-level frame id; default selection), name?}",
         add_flow, true},
        {kFlowRename, "Rename flow", "{start, name?, description?}", rename_flow, true},
        {kFlowRemove, "Remove flow", "{start}", remove_flow, true},
        {kSettings, "Prototype settings",
         "{device? (a device name, \"Custom size\" or \"None\"), background?, rotation? portrait|landscape "
         "(or "
         "0|90; phones and tablets turn), color? (one of the device's colours by name), width?, height? (the "
         "custom size's screen, 1–10000 points; picks \"Custom size\"), responsive? bool (frames resize to "
         "the "
         "screen and their constraints and auto layout respond)}",
         prototype_settings, true},
        {kPresent, "Present",
         "{start? (frame id; default: the selected frame, else the first flow, else the first frame)}",
         present, false},
        {kPreview, "Open prototype preview",
         "{start? (frame id; default as proto.present)}  a floating preview pane over the canvas that "
         "follows "
         "edits live",
         preview, false},
        {kClosePreview, "Close prototype preview", "{}", close_preview, false},
        {kPresentOptions, "Presentation options",
         "{scale? fit|fitWidth|fill|actual, deviceFrame? bool, hotspotHints? bool, inspect? bool}  how the "
         "presenter sizes the prototype (Fit scales down to fit, Fit width fills the width, Fill covers the "
         "window, Actual shows it at 100%), whether it draws the device, whether a click where nothing "
         "reacts "
         "flashes the hotspots (on by default) and whether the Inspect panel shows the properties of the "
         "layer "
         "under the pointer; kept for later presentations",
         present_options, false},
    };
}

}  // namespace brendosta::engine
