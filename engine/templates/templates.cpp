/*
 * Keeps a fixed table of starter templates and turns one row of it into a finished document. The
 * lookup and the JSON list read that table, and a row found by id carries the builder that
 * `build_template` runs. The build opens a session on a new document, lets the builder fill it,
 * then copies the document out and sets page backgrounds and the current page on the copy. The
 * base styles also live here, because builders register them before making layers that refer to
 * them by name.
 */
#include "engine/templates/templates.h"

#include <variant>

#include "engine/interface_text.h"
#include "engine/new_file.h"
#include "engine/templates/builders.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// The order here is the order of both the registry and the JSON list. Names, descriptions and
// sizes containing words pass through `interface_text`; bare dimensions do not.
constexpr TemplateInfo kTemplates[] = {
    {"mobile-app", interface_text("Mobile app"),
     interface_text("Four screens of a trail app with components and a prototype flow"), "390 \u00d7 844",
     TemplateKind::app, build_mobile_app},
    {"landing-page", interface_text("Landing page"),
     interface_text("A responsive product page: hero, features, figures, a quote and a footer"),
     interface_text("1440 wide"), TemplateKind::website, build_landing_page},
    {"dashboard", interface_text("Dashboard"),
     interface_text("An analytics screen on a grid: figures, charts drawn from vectors and a table"),
     "1440 \u00d7 960", TemplateKind::app, build_dashboard},
    {"design-system", interface_text("Design system starter"),
     interface_text("Colour and text styles, Light and Dark variables, buttons, inputs and cards"),
     interface_text("2 pages"), TemplateKind::kit, build_design_system},
    {"wireframe-kit", interface_text("Wireframe kit"),
     interface_text("Greyscale components and two example screens to sketch a flow with"),
     interface_text("390 and 1280 wide"), TemplateKind::kit, build_wireframe_kit},
    {"social-posts", interface_text("Social post sizes"),
     interface_text("One announcement in five common sizes: square, portrait, story, link and banner"),
     interface_text("5 sizes"), TemplateKind::media, build_social_posts},
    {"slides", interface_text("Presentation slides"),
     interface_text("A title, an agenda, a big figure, a chart and a closing slide"), "1920 \u00d7 1080",
     TemplateKind::media, build_slides},
    {"icon-set", interface_text("Icon set starter"),
     interface_text("Icon components on a 24 px grid with keylines and a size preview"), "24 \u00d7 24",
     TemplateKind::kit, build_icon_set},
};

// Layers refer to these by name, so a renamed row leaves its old uses unresolved.
constexpr KitPaintStyle kBasePaint[] = {
    {"Brand/Primary", "#1F6F5C"},  {"Brand/Soft", "#DDEFE8"},     {"Brand/Accent", "#F2A541"},
    {"Text/Primary", "#14201C"},   {"Text/Secondary", "#5C6B66"}, {"Text/On brand", "#FFFFFF"},
    {"Surface/Page", "#F5F7F6"},   {"Surface/Card", "#FFFFFF"},   {"Surface/Sunken", "#E9EEEC"},
    {"Border/Default", "#D8DFDC"},
};

constexpr KitTextStyle kBaseText[] = {
    {"Display", "Bold", 48, 56},        {"Heading/L", "Bold", 30, 38}, {"Heading/M", "Semi Bold", 22, 30},
    {"Heading/S", "Semi Bold", 17, 24}, {"Body/L", "Regular", 18, 28}, {"Body/M", "Regular", 15, 22},
    {"Body/S", "Regular", 13, 18},      {"Label/M", "Medium", 14, 20}, {"Label/S", "Medium", 12, 16},
};

}  // namespace

std::span<const TemplateInfo> template_registry() {
    return kTemplates;
}

// The pointer leads into the static table, so it stays valid for the whole run. An unknown id
// gives null, which the caller must check.
const TemplateInfo* find_template(std::string_view id) {
    for (const TemplateInfo& row : kTemplates)
        if (row.id == id) return &row;
    return nullptr;
}

json::Json template_entry_json(const TemplateInfo& row) {
    json::Json out = json::Json::object();
    out["description"] = std::string(row.description);
    out["id"] = std::string(row.id);
    // The enum value is the index into the name array, so the two must keep the same order and
    // length.
    out["kind"] = std::string(kTemplateKindNames[static_cast<std::size_t>(row.kind)]);
    out["name"] = std::string(row.name);
    out["size"] = std::string(row.size);
    return out;
}

json::Json template_list_json() {
    json::Json out = json::Json::array();
    for (const TemplateInfo& row : kTemplates)
        out.push_back(template_entry_json(row));
    return out;
}

std::span<const KitPaintStyle> template_base_paint_styles() {
    return kBasePaint;
}

std::span<const KitTextStyle> template_base_text_styles() {
    return kBaseText;
}

// Colours go first; if one is refused, no text style is attempted.
EngineResult<void> template_base_styles(TemplateSession& t) {
    if (auto r = kit_paint_styles(t, kBasePaint); !r) return r;
    return kit_text_styles(t, kBaseText);
}

EngineResult<model::Document> build_template(const TemplateInfo& row, const model::Color& background,
                                             const CommandRegistry* registry) {
    TemplateSession t{session_with_document(new_file_document(row.name)), {}};
    // Must be set before the builder runs, as the builder's commands are looked up through it.
    t.session.registry = registry;
    if (auto r = row.builder(t); !r) return fail(r.error());
    if (t.session.tabs.empty()) return fail(NoOpenDocument{});
    // A copy, so the changes below leave the session's document alone.
    model::Document doc = *t.session.tabs.back().document;
    // Done after the builder, so pages it added get the background too. Ids that lead to no node,
    // or to one that is not a page, are skipped.
    for (NodeId page : doc.pages) {
        model::Node* n = model::node_mut(doc, page);
        if (!n) continue;
        if (auto* body = std::get_if<model::Page>(&n->kind)) body->background = background;
    }
    // A builder that adds a page leaves that page current, as the slides do with their components,
    // so the choice is put back to the first. With no pages it is empty.
    doc.current_page = doc.pages.empty() ? std::nullopt : std::optional<NodeId>(doc.pages.front());
    doc.touched.clear();
    return doc;
}

}  // namespace brendosta::engine
