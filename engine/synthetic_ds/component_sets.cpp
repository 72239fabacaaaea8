// The card and navigation sets: composites whose variants nest badges, buttons, icons and cards, so the
// library has instances two and three levels deep.

#include <fmt/format.h>

#include "engine/synthetic_ds/design_system.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

// A property the combination lacks reads as an empty text, so a test for a value such as Dark or
// Outlined fails and the other branch is taken.
std::string value_of(const std::map<std::string, std::string>& combo, const std::string& name) {
    auto it = combo.find(name);
    return it == combo.end() ? std::string() : it->second;
}

// Where a variant goes in its set, and the far edges of its grid cell; the set's size comes from
// the largest of those edges.
struct Placement {
    double x = 0, y = 0, right = 0, bottom = 0;
};

// The frame both builders share: the set, then each variant placed by `where` and filled by `content`.
template <class Where, class Content>
BuildResult<SetBuilt> build_set(model::Document& doc, NodeId parent, std::string_view name, double y,
                                const VariantProperties& props, const PropDefs& defs, Where&& where,
                                Content&& content) {
    // The size given here is provisional: the real one is known only once the variants are placed,
    // and is written at the end.
    auto set = add_layer(doc, parent, model::ComponentSet{fmt::format("Synthetic {} component set", name)},
                         std::string(name), 0, y, 100, 100);
    if (!set) return tl::unexpected(set.error());
    if (model::Node* s = model::node_mut(doc, *set)) s->fills.clear();
    std::vector<std::string> names;
    for (const auto& p : props)
        names.push_back(p.first);
    const auto combos = variant_combinations(props);
    double w = 0, h = 0;
    for (std::size_t k = 0; k < combos.size(); ++k) {
        const Placement at = where(k);
        auto v = add_layer(doc, *set, model::Component{},
                           fmt::format("{}", fmt::join(variant_name_parts(names, combos[k]), ", ")), at.x,
                           at.y, 100, 40);
        if (!v) return tl::unexpected(v.error());
        if (value_of(combos[k], "Theme") == "Dark")
            if (model::Node* n = model::node_mut(doc, *v)) (*n->var_modes)["ds:theme"] = "ds:dark";
        if (auto r = content(*v, combos[k]); !r) return tl::unexpected(r.error());
        // The node is looked up again because `content` has added layers to the document since the
        // variant was made. The definitions go on each variant, not on the set.
        if (model::Node* n = model::node_mut(doc, *v))
            if (auto* c = std::get_if<model::Component>(&n->kind)) c->props = defs;
        // Grid cells, not the variants' own sizes, decide the extent. With eight cards the sixth
        // reaches right = 20 + 1100 + 220 = 1340 and the eighth bottom = 20 + 160 + 160 = 340, so
        // the set becomes 1340 by 340.
        w = std::max(w, at.right);
        h = std::max(h, at.bottom);
    }
    if (model::Node* s = model::node_mut(doc, *set)) {
        s->width = w;
        s->height = h;
    }
    return SetBuilt{*set, combos.size()};
}

}  // namespace

BuildResult<SetBuilt> build_card_set(model::Document& doc, NodeId parent, double y,
                                     const VariantProperties& props, NodeId badge, NodeId button,
                                     const PropDefs& defs) {
    // Six cells of 220 by 160 to a row, inset by 20: k = 7 is column 1 of row 1 and lands at (240,
    // 180).
    const auto where = [](std::size_t k) {
        const double x = 20 + 220.0 * static_cast<double>(k % 6);
        const double y = 20 + 160.0 * static_cast<double>(k / 6);
        return Placement{x, y, x + 220, y + 160};
    };
    // Layers are added in the order the vertical layout stacks them: title, body, actions row,
    // footer button. The screen builder later reaches the footer button by its name, so that name
    // has to stay.
    const auto content = [&](NodeId v, const std::map<std::string, std::string>& combo) -> BuildResult<void> {
        apply_hug_auto_layout(doc, v, model::LayoutMode::vertical, 8, 12);
        bind_variable(doc, v, "fill", "Surface");
        bind_variable(doc, v, "cornerRadius", "Radius");
        if (value_of(combo, "Type") == "Outlined") {
            if (model::Node* n = model::node_mut(doc, v)) n->strokes = {solid_hex("#D9D9D9")};
            bind_variable(doc, v, "stroke", "Border");
        }
        // Any size other than Small, a missing one included, takes Heading/L.
        auto title =
            add_styled_text(doc, v, "Card title", "Title",
                            value_of(combo, "Size") == "Small" ? "ds:text:Heading/M" : "ds:text:Heading/L");
        if (!title) return tl::unexpected(title.error());
        bind_property(doc, *title, "characters", "Title");
        bind_variable(doc, *title, "fill", "On surface");
        auto body = add_styled_text(doc, v, "Supporting text", "Body", "ds:text:Body/M");
        if (!body) return tl::unexpected(body.error());
        bind_property(doc, *body, "characters", "Body");
        if (model::Node* b = model::node_mut(doc, *body)) b->styles->fill = "ds:paint:Text/Secondary";
        auto actions = add_layer(doc, v, model::Frame{}, "Actions", 0, 0, 120, 24);
        if (!actions) return tl::unexpected(actions.error());
        apply_hug_auto_layout(doc, *actions, model::LayoutMode::horizontal, 4, 0);
        // The row has no fill of its own, so the card's surface shows behind the badge.
        if (model::Node* a = model::node_mut(doc, *actions)) a->fills.clear();
        if (auto b = add_named_instance(doc, badge, *actions, "Badge", false); !b)
            return tl::unexpected(b.error());
        bind_property(doc, *actions, "slot", "Actions");
        if (auto f = add_named_instance(doc, button, v, "Footer button", true); !f)
            return tl::unexpected(f.error());
        return {};
    };
    return build_set(doc, parent, "Card", y, props, defs, where, content);
}

BuildResult<SetBuilt> build_nav_set(model::Document& doc, NodeId parent, double y,
                                    const VariantProperties& props, std::span<const NodeId> icons,
                                    NodeId item, NodeId profile, const PropDefs& defs) {
    // The logo index below is taken modulo the icon count, so an empty list has to be turned away
    // first.
    if (icons.empty()) return tl::unexpected(std::string("no icons for the navigation set"));
    // Two cells to a row, the same size as the card cells: k = 3 is the second column of row 1, at
    // (240, 180).
    const auto where = [](std::size_t k) {
        const double x = k % 2 == 0 ? 20 : 240;
        const double y = 20 + 160.0 * static_cast<double>(k / 2);
        return Placement{x, y, x + 220, y + 160};
    };
    const auto content = [&](NodeId v, const std::map<std::string, std::string>& combo) -> BuildResult<void> {
        apply_hug_auto_layout(
            doc, v,
            value_of(combo, "Type") == "Side" ? model::LayoutMode::vertical : model::LayoutMode::horizontal,
            8, 8);
        bind_variable(doc, v, "fill", "Surface");
        // One or two icons give index 0, three or more give index 2.
        if (auto l = add_named_instance(doc, icons[2 % icons.size()], v, "Logo", false); !l)
            return tl::unexpected(l.error());
        // The screen builder relabels "Item 2" by name, so the numbering starts at 1 and has to
        // reach 2.
        for (int k = 1; k <= 3; ++k)
            if (auto i = add_named_instance(doc, item, v, fmt::format("Item {}", k), false); !i)
                return tl::unexpected(i.error());
        auto p = add_named_instance(doc, profile, v, "Profile", true);
        if (!p) return tl::unexpected(p.error());
        bind_property(doc, *p, "visible", "Show profile");
        return {};
    };
    return build_set(doc, parent, "Nav", y, props, defs, where, content);
}

}  // namespace brendosta::synthetic_ds
