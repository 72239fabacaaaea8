// A designer's session as a sequence of commands decoded from the fuzz bytes: components and their
// properties, instances and their values, texts (set, or edited and emptied), the clipboard, undo and
// redo, exports, presenting and dev mode, on a small pricing page. After every command the property
// bindings and values are checked against their definitions, the document is described whole
// (`document.inspect`'s report and every layer's `node.get`), saved as .pelto bytes and opened again.
// A refusal is an ordinary error that leaves the snapshot as it was; an internal error, an exception out
// of the engine or a saved file that does not open is a finding.
//
// Each step is one byte choosing the command and three bytes for its arguments (layers are picked
// from the current document by index, names and values from small tables).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cmd/file/export_commands.h"
#include "engine/dispatcher.h"
#include "engine/layers/layer_queries.h"
#include "engine/reports/document_report.h"
#include "engine/reports/layer_report.h"
#include "engine/session.h"
#include "format/native_archive.h"
#include "fuzz/fuzz_check.h"
#include "json/json_type.h"
#include "model/component_index.h"
#include "model/document.h"
#include "model/tree.h"

using namespace brendosta;
using json::Json;

namespace {

constexpr std::size_t kMaxSteps = 40;

constexpr std::array<std::string_view, 6> kPropertyNames = {"Price", "Featured",   "Property 1",
                                                            "Label", "Show badge", "Icon"};
constexpr std::array<std::string_view, 6> kPropertyTypes = {"text",    "boolean", "instanceSwap",
                                                            "variant", "slot",    "bool"};
constexpr std::array<std::string_view, 4> kFields = {"visible", "characters", "mainComponent", "slot"};
constexpr std::array<std::string_view, 5> kTexts = {"", "€9", "Text", " ", "Pro\nplan"};
constexpr std::array<std::string_view, 4> kFormats = {"png", "svg", "pdf", "jpg"};
// A 2 x 2 PNG, for image fills.
constexpr std::string_view kImagePng =
    "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEklEQVR4nGP4z8DwH4QZoPR/AEPOB/n6gUr9AAAAAElFTkSuQmCC";
constexpr std::array<std::string_view, 6> kLanguages = {"css",    "html",    "react",
                                                        "leptos", "swiftui", "compose"};

struct Reader {
    const std::uint8_t* at;
    const std::uint8_t* end;
    std::uint8_t next() { return at < end ? *at++ : 0; }
    bool done() const { return at >= end; }
};

Json id_json(model::NodeId id) {
    return json::json_uint(id);
}

// A value for a property of any type: a text, a boolean, a layer's id or a variant's value.
Json property_value(std::uint8_t pick, const std::vector<model::NodeId>& layers) {
    switch (pick % 5) {
        case 0:
            return Json(std::string(kTexts[(pick / 5) % kTexts.size()]));
        case 1:
            return Json((pick & 0x20) != 0);
        case 2:
            return id_json(layers[(pick / 5) % layers.size()]);
        case 3:
            return Json("Default");
        default:
            return Json(std::string((pick & 0x20) != 0 ? "true" : "false"));
    }
}

// Not a command: the document is saved and opened again in its place.
constexpr std::string_view kReopen = "reopen";

// The command of one step and its parameters.
struct Step {
    std::string_view command;
    Json params;
};

std::vector<Step> decode_step(Reader& in, const std::vector<model::NodeId>& layers) {
    const std::uint8_t op = in.next();
    const std::uint8_t a = in.next(), b = in.next(), c = in.next();
    const model::NodeId n = layers[a % layers.size()];
    const model::NodeId m = layers[b % layers.size()];
    const std::string name(kPropertyNames[b % kPropertyNames.size()]);
    Json ids = Json::array({id_json(n)});
    switch (op % 30) {
        case 0:
            return {{"component.create", Json{{"ids", ids}}}};
        case 1: {
            Json p{{"id", id_json(n)},
                   {"name", name},
                   {"type", std::string(kPropertyTypes[c % kPropertyTypes.size()])}};
            if (c & 0x10) p["layer"] = id_json(m);
            if (c & 0x20) p["default"] = property_value(c, layers);
            return {{"component.addProperty", std::move(p)}};
        }
        case 2: {
            Json p{{"id", id_json(n)}, {"name", name}};
            if (c & 1) p["newName"] = std::string(kPropertyNames[c / 2 % kPropertyNames.size()]);
            if (c & 0x40) p["default"] = property_value(c, layers);
            return {{"component.editProperty", std::move(p)}};
        }
        case 3:
            return {{"component.deleteProperty", Json{{"id", id_json(n)}, {"name", name}}}};
        case 4: {
            Json p{{"layer", id_json(n)}, {"property", c & 1 ? Json(name) : Json("")}};
            if (c & 2) p["field"] = std::string(kFields[c / 4 % kFields.size()]);
            return {{"component.bindProperty", std::move(p)}};
        }
        case 5: {
            Json p{{"component", id_json(n)}, {"x", c}, {"y", b}};
            if (c & 1) p["parent"] = id_json(m);
            return {{"instance.create", std::move(p)}};
        }
        case 6:
            return {{"instance.setProperties",
                     Json{{"ids", ids}, {"properties", Json{{name, property_value(c, layers)}}}}}};
        case 7:
            return {{"instance.swap", Json{{"ids", ids}, {"component", id_json(m)}}}};
        case 8: {
            constexpr std::array<std::string_view, 4> kInstanceCommands = {
                "component.detach", "component.resetInstance", "component.pushChanges", "component.goToMain"};
            return {{kInstanceCommands[c % kInstanceCommands.size()], Json{{"ids", ids}}}};
        }
        case 9:
            return {{"text.set",
                     Json{{"id", id_json(n)}, {"characters", std::string(kTexts[c % kTexts.size()])}}}};
        case 10: {
            // A text edited on the canvas: all selected, then typed over or emptied, then left.
            std::vector<Step> steps{{"text.edit.begin", Json{{"id", id_json(n)}}},
                                    {"text.edit.key", Json{{"key", "SelectAll"}}}};
            if (c & 1)
                steps.push_back({"text.edit.key", Json{{"key", "Backspace"}}});
            else
                steps.push_back(
                    {"text.edit.insert", Json{{"text", std::string(kTexts[c / 2 % kTexts.size()])}}});
            if ((c & 2) == 0) steps.push_back({"text.edit.end", Json::object()});
            return steps;
        }
        case 11: {
            Json both = Json::array({id_json(n)});
            if (c & 1) both.push_back(id_json(m));
            return {{"select.set", Json{{"ids", std::move(both)}}}};
        }
        case 12: {
            constexpr std::array<std::string_view, 5> kClipboard = {
                "edit.copy", "edit.paste", "edit.duplicate", "edit.cut", "edit.delete"};
            std::string_view command = kClipboard[c % kClipboard.size()];
            if (command == "edit.paste") return {{command, Json::object()}};
            return {{command, Json{{"ids", ids}}}};
        }
        case 13:
        case 14:
            return {{c & 1 ? "edit.redo" : "edit.undo", Json::object()}};
        case 15: {
            Json both = Json::array({id_json(n), id_json(m)});
            return {{"file.export", Json{{"ids", std::move(both)},
                                         {"format", std::string(kFormats[c % kFormats.size()])},
                                         {"scale", 1}}}};
        }
        case 16:
            return {{"proto.present", c & 1 ? Json{{"id", id_json(n)}} : Json::object()}};
        case 17:
            return {{"view.devMode", Json::object()},
                    {"inspect.properties", Json{{"id", id_json(n)}}},
                    {"inspect.code",
                     Json{{"id", id_json(n)}, {"language", std::string(kLanguages[c % kLanguages.size()])}}}};
        case 18:
            return {{"node.set", Json{{"id", id_json(n)}, {"visible", (c & 1) != 0}}}};
        case 19:
            return {{"object.rename", Json{{"ids", ids}, {"name", name}}}};
        case 20:
            return {{"layout.add", Json{{"ids", ids}}}};
        case 21:
            return {{"component.properties", Json{{"id", id_json(n)}}}};
        case 22:
            return {{"effect.add", Json{{"ids", ids}, {"type", c & 1 ? "dropShadow" : "innerShadow"}}}};
        case 23: {
            if (c & 1) return {{"fill.set", Json{{"ids", ids}, {"color", "#3366FF"}}}};
            Json stops = Json::array(
                {Json{{"position", 0}, {"color", "#FF0000"}}, Json{{"position", 1}, {"color", "#0000FF"}}});
            return {{"fill.set",
                     Json{{"ids", ids},
                          {"paint", Json{{"type", "gradient"}, {"kind", "linear"}, {"stops", stops}}}}}};
        }
        case 24:
            return {{"image.place", Json{{"data", std::string(kImagePng)},
                                         {"parent", id_json(n)},
                                         {"mode", "fill"},
                                         {"x", 4},
                                         {"y", 4}}}};
        case 25: {
            constexpr std::array<std::string_view, 4> kArrange = {"align.left", "align.top",
                                                                  "distribute.horizontal", "object.group"};
            Json three = Json::array({id_json(n), id_json(m), id_json(layers[c % layers.size()])});
            return {{kArrange[c % kArrange.size()], Json{{"ids", std::move(three)}}}};
        }
        case 26:
            return {{"proto.interaction.add",
                     Json{{"id", id_json(n)}, {"action", Json{{"type", "navigate"}, {"dest", id_json(m)}}}}}};
        case 28:
            // Saved, closed and opened again from Home: what the session kept in memory alone is gone.
            return {{kReopen, Json::object()}};
        case 27: {
            // A text emptied on the canvas and the emptying undone (and, now and then, redone).
            std::vector<Step> steps{{"text.edit.begin", Json{{"id", id_json(n)}}},
                                    {"text.edit.key", Json{{"key", "SelectAll"}}},
                                    {"text.edit.key", Json{{"key", "Backspace"}}},
                                    {"text.edit.end", Json::object()},
                                    {"edit.undo", Json::object()}};
            if (c & 1) steps.push_back({"edit.redo", Json::object()});
            return steps;
        }
        default:
            // The designer's own order for the two properties: a text property added with "+" and then
            // bound to a layer; a boolean made from a layer's visibility, then renamed.
            if (c & 1)
                return {{"component.addProperty",
                         Json{{"id", id_json(n)}, {"name", name}, {"type", "text"}, {"default", "Text"}}},
                        {"component.bindProperty",
                         Json{{"layer", id_json(m)}, {"property", name}, {"field", "characters"}}}};
            return {{"component.addProperty", Json{{"id", id_json(m)}, {"name", name}, {"type", "boolean"}}},
                    {"component.bindProperty",
                     Json{{"layer", id_json(m)}, {"property", name}, {"field", "visible"}}},
                    {"component.editProperty",
                     Json{{"id", id_json(n)},
                          {"name", name},
                          {"newName", std::string(kPropertyNames[c / 2 % kPropertyNames.size()])}}}};
    }
}

model::Document pricing_page() {
    model::Document doc = model::new_document("Pricing");
    const model::NodeId page = model::add_page(doc, "Page 1");
    const model::NodeId row = *model::add_new_node(doc, page, model::Frame{}, "Row", 0, 0, 600, 200);
    const model::NodeId card = *model::add_new_node(doc, row, model::Frame{}, "Plan card", 0, 0, 180, 200);
    (void)model::add_new_node(doc, card, model::Text{}, "Price", 10, 10, 80, 20);
    (void)model::add_new_node(doc, card, model::Text{}, "Plan", 10, 40, 80, 20);
    (void)model::add_new_node(doc, card, model::Rectangle{}, "Badge", 120, 10, 40, 16);
    (void)model::add_new_node(doc, page, model::Frame{}, "Footer", 0, 300, 600, 80);
    doc.touched.clear();
    return doc;
}

// The page built through the engine as a designer would: the card a component with a text and a
// boolean property, two instances of it beside it in the row.
const model::Document& fixture() {
    static const model::Document doc = [] {
        engine::Session s = engine::session_with_document(pricing_page());
        const model::Document& d = *s.tabs[0].document;
        auto named = [&](std::string_view name) {
            for (const auto& [id, node] : d.nodes)
                if (node.name == name) return id;
            return model::NodeId{0};
        };
        const model::NodeId card = named("Plan card");
        const model::NodeId price = named("Price");
        const model::NodeId badge = named("Badge");
        const model::NodeId row = named("Row");
        // A fixture that did not come about would leave the sessions nothing to find.
        const auto setup = [&](std::string_view command, const Json& params) {
            FUZZ_CHECK(engine::execute_command(s, command, params).has_value(), "the pricing page is made");
        };
        setup("component.create", Json{{"ids", Json::array({id_json(card)})}});
        setup("text.set", Json{{"id", id_json(price)}, {"characters", "€9"}});
        setup("component.addProperty", Json{{"id", id_json(card)}, {"name", "Price"}, {"type", "text"}});
        setup("component.bindProperty", Json{{"layer", id_json(price)}, {"property", "Price"}});
        setup("component.addProperty", Json{{"id", id_json(badge)}, {"name", "Badge"}, {"type", "boolean"}});
        setup("component.editProperty",
              Json{{"id", id_json(card)}, {"name", "Badge"}, {"newName", "Featured"}});
        for (int i = 0; i < 2; ++i)
            setup("instance.create", Json{{"component", id_json(card)}, {"parent", id_json(row)}});
        setup("layout.add", Json{{"ids", Json::array({id_json(row)})}});
        return *s.tabs[0].document;
    }();
    return doc;
}

std::vector<model::NodeId> layer_ids(const model::Document& doc) {
    std::vector<model::NodeId> ids;
    for (const auto& [id, node] : doc.nodes)
        ids.push_back(id);
    return ids;
}

// What the property commands keep true: a layer's reference names a property whose type can drive its
// field, or none of the component's (a nested main's layers answer to their own); an instance's value
// has its property's type; the component index is the one a fresh build gives.
void check_properties(const model::Document& doc) {
    constexpr std::array<std::string_view, 5> kDriven = {"visible", "characters", "mainComponent", "",
                                                         "slot"};
    for (const auto& [id, n] : doc.nodes) {
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        const model::Node* m = inst ? doc.nodes.find(inst->component) : nullptr;
        if (const auto* main = m ? std::get_if<model::Component>(&m->kind) : nullptr)
            for (const auto& [name, value] : inst->props) {
                auto def = main->props.find(name);
                if (def == main->props.end()) continue;
                const Json& v = value.get();
                const std::size_t type = def->second.index();
                FUZZ_CHECK((type != 0 || v.is_boolean()) && (type != 1 || v.is_string()),
                           "an instance's value has its property's type");
            }
        if (n.prop_refs->empty() || engine::enclosing_instance(doc, id)) continue;
        const std::optional<model::NodeId> owner = engine::enclosing_component_or_self(doc, id);
        if (!owner) continue;
        const auto& defs = std::get<model::Component>(doc.nodes.find(*owner)->kind).props;
        for (const auto& [field, prop] : *n.prop_refs) {
            auto def = defs.find(prop);
            FUZZ_CHECK(def == defs.end() || field == kDriven[def->second.index()],
                       "a layer's reference names a property that can drive its field");
        }
    }
    model::Document indexed = doc;
    model::refresh_component_index(indexed);
    FUZZ_CHECK(model::same_index_entries(indexed.component_index, model::build_component_index(doc)),
               "the component index follows the layers");
}

// Everything a client can ask of the document, and a save and reopen.
void describe_and_reopen(const engine::Session& s) {
    (void)engine::inspect_report(s, 8, true);
    if (s.active >= s.tabs.size()) return;
    const model::Document& doc = *s.tabs[s.active].document;
    check_properties(doc);
    for (const auto& [id, node] : doc.nodes)
        (void)engine::node_report(doc, id, 1);
    // The canvas draws every page after each change; a small raster of each page stands for it.
    model::ExportSetting drawn;
    drawn.size = model::ExportScale{0.25};
    for (model::NodeId page : doc.pages) {
        const model::NodeId one[] = {page};
        (void)engine::export_item(doc, one, drawn, 0.25);
    }
    auto saved = format::write_native_document(doc, std::nullopt);
    FUZZ_CHECK(saved.has_value(), "the document saves");
    auto again = format::read_native_document(*saved);
    FUZZ_CHECK(again.has_value(), "a saved document opens again");
    FUZZ_CHECK(again->document.nodes.size() == doc.nodes.size(), "the reopened document has every layer");
    engine::Session reopened = engine::session_with_document(std::move(again->document));
    (void)engine::inspect_report(reopened, 8, true);
}

void run(engine::Session& s, const Step& step) {
    const bool has_tab = s.active < s.tabs.size();
    if (step.command == kReopen) {
        if (!has_tab) return;
        auto saved = format::write_native_document(*s.tabs[s.active].document, std::nullopt);
        FUZZ_CHECK(saved.has_value(), "the document saves");
        auto again = format::read_native_document(*saved);
        FUZZ_CHECK(again.has_value(), "a saved document opens again");
        s = engine::session_with_document(std::move(again->document));
        describe_and_reopen(s);
        return;
    }
    const engine::Snapshot before = has_tab ? s.tabs[s.active].document : engine::Snapshot{};
    auto r = engine::execute_command(s, step.command, step.params);
    s.ui_requests.clear();
    if (!r) {
        FUZZ_CHECK(!r.error().is<engine::Internal>(),
                   "a command fails with its own error, never an internal one");
        if (has_tab && s.active < s.tabs.size())
            FUZZ_CHECK(s.tabs[s.active].document.get() == before.get(), "a refusal leaves the document");
    }
    describe_and_reopen(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Session s = engine::session_with_document(fixture());
    Reader in{data, data + size};
    for (std::size_t i = 0; i < kMaxSteps && !in.done(); ++i) {
        if (s.active >= s.tabs.size()) break;
        const std::vector<model::NodeId> layers = layer_ids(*s.tabs[s.active].document);
        if (layers.empty()) break;
        for (const Step& step : decode_step(in, layers))
            run(s, step);
    }
    return 0;
}
