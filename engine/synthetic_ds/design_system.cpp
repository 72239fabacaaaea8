/*
 * Fills a document with a synthetic component library: a theme collection with light and dark
 * values, paint and text styles, icon components, then five sets stacked down one page. Each stage
 * uses ids made by earlier ones. Text layers look up their style in the document, Button and Input
 * place icons, the card set takes a button and a badge, and the navigation set takes icons, a
 * button and a card. Bindings are joined by name, so the strings in property definitions, variant
 * names and tokens must agree across the code. An error ends the build at once, and layers added
 * before it stay in the document.
 */
#include "engine/synthetic_ds/design_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/components/instance_links.h"
#include "model/paint.h"
#include "model/text.h"
#include "model/tree.h"

namespace brendosta::synthetic_ds {
namespace {

using model::NodeKind;

// The ids share the "ds:" prefix that token_id gives to variables. kDark must stay the mode id
// stored in the collection, since set_var_mode_dark writes it on variants directly.
constexpr std::string_view kCollection = "ds:theme";
constexpr std::string_view kLight = "ds:light";
constexpr std::string_view kDark = "ds:dark";

// The icon loop wraps with a literal 16, so the length of this table and that number have to
// change together.
constexpr std::array<std::string_view, 16> kGlyphs = {"Arrow", "Check", "Close", "Plus", "Minus", "Search",
                                                      "Home",  "User",  "Bell",  "Star", "Heart", "Gear",
                                                      "Mail",  "Lock",  "Pin",   "Clock"};

// Reads RRGGBB with or without a leading '#', into channels from 0 to 1: "#0D99FF" gives 13/255,
// 153/255 and 1. The digits are not checked, so callers must pass hexadecimal ones.
model::Color hex_color(std::string_view hex) {
    auto byte = [&](std::size_t at) {
        unsigned v = 0;
        // The second bound keeps a short text from being read past its end; missing digits add
        // nothing, so a wholly missing channel is 0.
        for (std::size_t k = at; k < at + 2 && k < hex.size(); ++k) {
            const char ch = hex[k];
            // Clearing bit 0x20 turns a lower-case letter into its capital, so 'f' and 'F' both
            // give 15.
            v = v * 16 + static_cast<unsigned>(ch >= 'A' ? (ch & ~0x20) - 'A' + 10 : ch - '0');
        }
        return static_cast<float>(v) / 255.0f;
    };
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    return model::Color{byte(0), byte(2), byte(4), 1};
}

// The lower bound of 1 matters: a property with no values would leave variant_combinations with no
// combinations, and the set with no variants. k must be at least 1.
std::uint64_t clamp_count(std::uint64_t v, std::uint64_t k) {
    return std::clamp<std::uint64_t>(v, 1, k);
}

// Keeps values from the front of the list, so lowering a count drops the last ones: a count of 2
// on Small, Medium, Large leaves Small and Medium.
std::vector<std::string> first_of(std::initializer_list<std::string_view> values, std::uint64_t count) {
    std::vector<std::string> out;
    for (std::string_view v : values) {
        if (out.size() >= count) break;
        out.emplace_back(v);
    }
    return out;
}

// Gives the number of rows needed for a items at b to a row: 13 at 12 gives 24 / 12 = 2, and 0
// items give 0 rows. b must not be 0.
std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

// Only dark variants get an explicit mode; the others are left without an entry for the
// collection. "Theme" and "Dark" must match the property name and value used when the sets are
// built.
void set_var_mode_dark(model::Document& doc, NodeId id, const std::map<std::string, std::string>& combo) {
    auto theme = combo.find("Theme");
    if (theme == combo.end() || theme->second != "Dark") return;
    if (model::Node* n = model::node_mut(doc, id))
        (*n->var_modes)[std::string(kCollection)] = std::string(kDark);
}

// A property absent from the combination reads as empty text, which then matches none of the names
// the callers compare with.
std::string value_of(const std::map<std::string, std::string>& combo, const std::string& name) {
    auto it = combo.find(name);
    return it == combo.end() ? std::string() : it->second;
}

// Definitions can be held only by a component, so a layer of another kind is left as it is.
void set_props(model::Document& doc, NodeId id, const PropDefs& defs) {
    model::Node* n = model::node_mut(doc, id);
    if (!n) return;
    if (auto* c = std::get_if<model::Component>(&n->kind)) c->props = defs;
}

// Replaces the whole stroke list with one solid paint. Like the setters around it, it does nothing
// when node_mut finds no layer.
void set_strokes(model::Document& doc, NodeId id, std::string_view hex) {
    if (model::Node* n = model::node_mut(doc, id)) n->strokes = {solid_hex(hex)};
}
void clear_fills(model::Document& doc, NodeId id) {
    if (model::Node* n = model::node_mut(doc, id)) n->fills.clear();
}
void set_opacity(model::Document& doc, NodeId id, float opacity) {
    if (model::Node* n = model::node_mut(doc, id)) n->opacity = opacity;
}

// The size of 100 by 100 is provisional: build_variants replaces it once it knows how far the
// variants reach.
BuildResult<NodeId> add_set(model::Document& doc, NodeId parent, std::string_view name, double y) {
    auto set = add_layer(doc, parent, model::ComponentSet{fmt::format("Synthetic {} component set", name)},
                         std::string(name), 0, y, 100, 100);
    if (set) clear_fills(doc, *set);
    return set;
}

void set_size(model::Document& doc, NodeId id, double w, double h) {
    if (model::Node* n = model::node_mut(doc, id)) {
        n->width = w;
        n->height = h;
    }
}

// The variants are listed in the order of variant_combinations, and their number tells the caller
// how many rows to leave before the next set.
struct VariantStep {
    NodeId set = 0;
    std::vector<NodeId> variants;
};

// The variants of a Button, Input or Badge set, twelve to a row, each made by `content`.
template <class F>
BuildResult<VariantStep> build_variants(model::Document& doc, NodeId set, const VariantProperties& props,
                                        const PropDefs& defs, F&& content) {
    // The names keep the order in which props is walked. Each combination is a map sorted by key,
    // so building variant names from it directly would put the properties in alphabetical order.
    std::vector<std::string> names;
    for (const auto& p : props)
        names.push_back(p.first);
    VariantStep out{set, {}};
    double w = 0, h = 0;
    const auto combos = variant_combinations(props);
    for (std::size_t k = 0; k < combos.size(); ++k) {
        const auto parts = variant_name_parts(names, combos[k]);
        // Cells are 220 by 160 with a margin of 20. Variant 13 falls in column 1 of row 1, at x =
        // 240 and y = 180.
        const double x = 220.0 * static_cast<double>(k % 12) + 20;
        const double y = 160.0 * static_cast<double>(k / 12) + 20;
        auto v =
            add_layer(doc, set, model::Component{}, fmt::format("{}", fmt::join(parts, ", ")), x, y, 100, 40);
        if (!v) return tl::unexpected(v.error());
        set_var_mode_dark(doc, *v, combos[k]);
        // The callback styles the variant and adds its children. If it fails, the set keeps the
        // variants made so far but is never resized.
        if (auto r = content(*v, combos[k]); !r) return tl::unexpected(r.error());
        // Every variant carries its own copy of the same definitions; the set layer itself gets
        // none here.
        set_props(doc, *v, defs);
        out.variants.push_back(*v);
        // Tracks the far edge of the cells in use. With 14 variants the widest x is 2440 and the
        // lowest y is 180, so the set becomes 2660 by 340.
        w = std::max(w, x + 220);
        h = std::max(h, y + 160);
    }
    set_size(doc, set, w, h);
    return out;
}

}  // namespace

// Lowers the case and turns spaces into dashes: "On primary" becomes "ds:on-primary". Names that
// differ only in case, or in a space against a dash, get the same id, so token names must differ
// in more than that.
std::string token_id(std::string_view name) {
    std::string out = "ds:";
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char ch : name)
        out += ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

model::Paint solid_hex(std::string_view hex) {
    return model::paint_solid(hex_color(hex));
}

// The id is derived from the name by the same token_id that bind_variable uses, which is what lets
// layers refer to a token by its display name.
model::Variable make_theme_variable(const std::string& collection, const std::string& light,
                                    const std::string& dark, std::string_view name, model::VariableType type,
                                    const model::VariableValue& light_value,
                                    const model::VariableValue& dark_value) {
    model::Variable v;
    v.id = token_id(name);
    v.name = std::string(name);
    v.collection = collection;
    v.resolved_type = type;
    v.values[light] = light_value;
    v.values[dark] = dark_value;
    return v;
}

// Replaces any earlier layout as a whole and sets both axes to hug. The same padding goes on all
// four sides, and only mode, gap and padding differ between callers.
void apply_hug_auto_layout(model::Document& doc, NodeId id, model::LayoutMode mode, double gap,
                           double padding) {
    model::Node* n = model::node_mut(doc, id);
    if (!n) return;
    model::AutoLayout l;
    l.mode = mode;
    l.gap = gap;
    l.cross_gap = 10;
    l.padding = {padding, padding, padding, padding};
    l.main_align = model::MainAlign::min;
    l.cross_align = model::CrossAlign::center;
    l.content_align = model::ContentAlign::auto_;
    l.wrap = false;
    l.strokes_included = true;
    l.reverse_z = false;
    l.grid_columns = 2;
    l.grid_rows = 2;
    n->layout = l;
    n->child_layout->sizing_h = model::Sizing::hug;
    n->child_layout->sizing_v = model::Sizing::hug;
}

// Adds a text layer that both copies the values of a text style and records its id. The style must
// already be in the document: with an unknown id the layer keeps the default style, yet the id is
// still recorded.
BuildResult<NodeId> add_styled_text(model::Document& doc, NodeId parent, std::string_view characters,
                                    std::string name, const std::string& text_style) {
    model::TextData data;
    data.characters = std::string(characters);
    data.style = model::default_text_style();
    auto id = add_layer(doc, parent, model::Text{std::move(data)}, std::move(name), 0, 0, 60, 16);
    if (!id) return id;
    model::Node* n = model::node_mut(doc, *id);
    if (!n) return id;
    auto* text = std::get_if<model::Text>(&n->kind);
    const model::Style* style = nullptr;
    for (const auto& s : doc.styles)
        if (s.id == text_style) {
            style = &s;
            break;
        }
    // The copy is made only when the id belongs to a text style; a paint style found under that id
    // changes nothing in the text.
    if (text && style)
        if (const auto* ts = std::get_if<model::StyleText>(&style->kind)) {
            (*text)->style = ts->style;
            (*text)->auto_resize = model::TextAutoResize::widthAndHeight;
        }
    n->styles->text = text_style;
    n->child_layout->sizing_h = model::Sizing::hug;
    n->child_layout->sizing_v = model::Sizing::hug;
    return id;
}

// Takes the display name of the token, not its id. Whether such a variable exists is not checked,
// so a misspelt name is stored as given. A second binding of the same field replaces the first.
void bind_variable(model::Document& doc, NodeId id, const std::string& field, std::string_view variable) {
    if (model::Node* n = model::node_mut(doc, id)) (*n->bound)[field] = token_id(variable);
}

// The property must be spelt exactly like a key of the definitions given to the enclosing variant;
// nothing here compares the two.
void bind_property(model::Document& doc, NodeId id, const std::string& field, const std::string& property) {
    if (model::Node* n = model::node_mut(doc, id)) (*n->prop_refs)[field] = property;
}

// The instance is created first and renamed afterwards, so "name" is also entered among its
// overrides to mark the name as the instance's own. Engine errors are passed on as their text.
BuildResult<NodeId> add_named_instance(model::Document& doc, NodeId component, NodeId parent,
                                       std::string name, bool exposed) {
    auto id = engine::create_instance(doc, component, parent, 0, 0);
    if (!id) return tl::unexpected(id.error().text());
    if (model::Node* n = model::node_mut(doc, *id)) {
        n->name = std::move(name);
        n->overrides->insert("name");
        n->exposed = exposed;
    }
    return *id;
}

// Yields parts such as "Size=Small" in the order of names, leaving out names the combination
// lacks. find_secondary_variant searches for this "name=value" form, so both must change together.
std::vector<std::string> variant_name_parts(std::span<const std::string> names,
                                            const std::map<std::string, std::string>& combination) {
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (auto it = combination.find(name); it != combination.end())
            out.push_back(fmt::format("{}={}", name, it->second));
    return out;
}

// Returns the first id, in the given order, whose layer name has either type. Ids without a layer
// are skipped. With a single button type neither text occurs, and the caller has to supply a
// fallback.
std::optional<NodeId> find_secondary_variant(const model::Document& doc, std::span<const NodeId> ids) {
    for (NodeId id : ids) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        if (n->name.find("Type=Secondary") != std::string::npos ||
            n->name.find("Type=Ghost") != std::string::npos)
            return id;
    }
    return std::nullopt;
}

// Builds the full product, with the last property changing fastest: Size {Small, Medium} and Theme
// {Light, Dark} give Small/Light, Small/Dark, Medium/Light, Medium/Dark. No properties give one
// empty combination, while a property without values gives none at all.
std::vector<std::map<std::string, std::string>> variant_combinations(const VariantProperties& props) {
    // Starts from one empty combination, since each pass extends what is already there and an
    // empty list would stay empty.
    std::vector<std::map<std::string, std::string>> out(1);
    for (const auto& [name, values] : props) {
        std::vector<std::map<std::string, std::string>> next;
        for (const auto& combo : out)
            for (const std::string& v : values) {
                auto c = combo;
                c[name] = v;
                next.push_back(std::move(c));
            }
        out = std::move(next);
    }
    return out;
}

// Run it once per document: the collection, variables and styles are appended under fixed ids
// without looking for existing ones, so a second run would repeat those ids.
BuildResult<SyntheticDesignSystem> build_synthetic_design_system(model::Document& doc, NodeId page,
                                                                 const SyntheticOptions& options) {
    SyntheticDesignSystem ds;
    ds.theme_collection = std::string(kCollection);
    ds.light_mode = std::string(kLight);
    ds.dark_mode = std::string(kDark);

    model::Collection theme;
    theme.id = ds.theme_collection;
    theme.name = "Theme";
    theme.modes = {model::Mode{ds.light_mode, "Light"}, model::Mode{ds.dark_mode, "Dark"}};
    doc.variables.collections.push_back(std::move(theme));

    struct ColourToken {
        std::string_view name, light, dark;
    };
    // These names are what the bind_variable calls below pass, so renaming a token means changing
    // its uses too.
    constexpr std::array<ColourToken, 9> kColours = {{{"Surface", "#FFFFFF", "#1E1E1E"},
                                                      {"On surface", "#1E1E1E", "#F5F5F5"},
                                                      {"Primary", "#0D99FF", "#4DB5FF"},
                                                      {"On primary", "#FFFFFF", "#0B1A26"},
                                                      {"Border", "#D9D9D9", "#444444"},
                                                      {"Danger", "#F24822", "#FF7A5C"},
                                                      {"Success", "#14AE5C", "#3DD68C"},
                                                      {"Warning", "#FFA629", "#FFC470"},
                                                      {"Icon", "#333333", "#E6E6E6"}}};
    for (const ColourToken& t : kColours)
        doc.variables.variables.push_back(make_theme_variable(
            ds.theme_collection, ds.light_mode, ds.dark_mode, t.name, model::VariableType::color,
            model::ColorValue{hex_color(t.light)}, model::ColorValue{hex_color(t.dark)}));
    // The radius differs between modes as well, 6 in light and 8 in dark, so the theme changes a
    // number and not just colours.
    doc.variables.variables.push_back(make_theme_variable(ds.theme_collection, ds.light_mode, ds.dark_mode,
                                                          "Radius", model::VariableType::number,
                                                          model::NumberValue{6}, model::NumberValue{8}));

    constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kPaints = {
        {{"Brand/Primary", "#0D99FF"},
         {"Brand/Accent", "#9747FF"},
         {"Text/Primary", "#1E1E1E"},
         {"Text/Secondary", "#757575"}}};
    for (const auto& [name, hex] : kPaints)
        doc.styles.push_back(model::Style{fmt::format("ds:paint:{}", name),
                                          std::string(name),
                                          "",
                                          model::StylePaint{{solid_hex(hex)}},
                                          {}});
    struct TextToken {
        std::string_view name;
        double size;
        std::string_view weight;
    };
    constexpr std::array<TextToken, 6> kTexts = {{{"Heading/L", 24, "Bold"},
                                                  {"Heading/M", 18, "Bold"},
                                                  {"Body/M", 14, "Regular"},
                                                  {"Label/S", 11, "Medium"},
                                                  {"Label/M", 13, "Medium"},
                                                  {"Label/L", 15, "Medium"}}};
    // Styles must be stored before the first add_styled_text call, which copies their values when
    // the layer is made. Ids take the form "ds:text:Label/S".
    for (const TextToken& t : kTexts) {
        model::TextStyle style = model::default_text_style();
        style.font_style = std::string(t.weight);
        style.font_size = t.size;
        doc.styles.push_back(model::Style{fmt::format("ds:text:{}", t.name),
                                          std::string(t.name),
                                          "",
                                          model::StyleText{std::move(style)},
                                          {}});
    }

    // Icons, sixteen to a row.
    const std::uint64_t n = std::max<std::uint64_t>(options.icons, 2);
    // There are at least two icons whatever the options say, because Button uses icon 0 and Input
    // icon 1. Icon 17 becomes "Icon/Check 2" at x = 40, y = 40.
    for (std::uint64_t i = 0; i < n; ++i) {
        auto icon =
            add_layer(doc, page, model::Component{}, fmt::format("Icon/{} {}", kGlyphs[i % 16], i / 16 + 1),
                      40.0 * static_cast<double>(i % 16), 40.0 * static_cast<double>(i / 16), 24, 24);
        if (!icon) return tl::unexpected(icon.error());
        clear_fills(doc, *icon);
        NodeKind glyph_kind =
            i % 2 == 0 ? NodeKind{model::Rectangle{}} : NodeKind{model::Ellipse{0, 2 * std::numbers::pi, 0}};
        auto glyph = add_layer(doc, *icon, std::move(glyph_kind), "Glyph", 4, 4, 16, 16);
        if (!glyph) return tl::unexpected(glyph.error());
        // The colour is bound on the glyph, as the icon's own fills were cleared and it serves
        // only as a transparent holder.
        bind_variable(doc, *glyph, "fill", "Icon");
        ds.icons.push_back(*icon);
    }
    // The swap properties offer at most four icons; the minimum keeps the range inside the list
    // when there are only two or three.
    std::vector<NodeId> first_four(ds.icons.begin(),
                                   ds.icons.begin() + std::min<std::size_t>(4, ds.icons.size()));

    // Shared by several sets, so that Button, Input and Card offer the same sizes and every set
    // the same themes.
    const auto sizes = first_of({"Small", "Medium", "Large"}, clamp_count(options.sizes, 3));
    const auto themes = first_of({"Light", "Dark"}, clamp_count(options.themes, 2));

    // Button.
    PropDefs button_defs;
    // The keys are referred to by the bind_property calls in the callback below.
    button_defs["Label"] = model::PropText{"Button"};
    button_defs["Show icon"] = model::PropBoolean{true};
    button_defs["Icon"] = model::PropInstanceSwap{ds.icons[0], first_four};
    // At full counts this makes 3 * 4 * 3 * 2 = 72 variants, six rows of twelve. The first is
    // Small, Default, Primary, Light.
    const VariantProperties button_props = {
        {"Size", sizes},
        {"State", first_of({"Default", "Hover", "Pressed", "Disabled"}, clamp_count(options.states, 4))},
        {"Type", first_of({"Primary", "Secondary", "Ghost"}, clamp_count(options.types, 3))},
        {"Theme", themes}};
    // Starts 80 below the icon rows: 20 icons fill two rows of 40, which gives 160.
    const double button_y = 40.0 * static_cast<double>(ceil_div(n, 16)) + 80;
    auto button_set = add_set(doc, page, "Button", button_y);
    if (!button_set) return tl::unexpected(button_set.error());
    auto buttons = build_variants(
        doc, *button_set, button_props, button_defs,
        [&](NodeId v, const std::map<std::string, std::string>& combo) -> BuildResult<void> {
            const std::string size = value_of(combo, "Size");
            const std::string type = value_of(combo, "Type");
            apply_hug_auto_layout(doc, v, model::LayoutMode::horizontal, 6,
                                  size == "Small"    ? 6
                                  : size == "Medium" ? 10
                                                     : 14);
            if (type == "Primary") {
                bind_variable(doc, v, "fill", "Primary");
            } else if (type == "Secondary") {
                bind_variable(doc, v, "fill", "Surface");
                // The literal colour equals the light value of "Border", so the stroke agrees with
                // its binding in the light mode.
                set_strokes(doc, v, "#D9D9D9");
                bind_variable(doc, v, "stroke", "Border");
            } else if (type == "Ghost") {
                clear_fills(doc, v);
            }
            bind_variable(doc, v, "cornerRadius", "Radius");
            if (value_of(combo, "State") == "Disabled") set_opacity(doc, v, 0.5f);
            auto icon = add_named_instance(doc, ds.icons[0], v, "Icon", true);
            if (!icon) return tl::unexpected(icon.error());
            // One instance answers to two properties: the boolean shows or hides it, and the swap
            // chooses its main component.
            bind_property(doc, *icon, "visible", "Show icon");
            bind_property(doc, *icon, "mainComponent", "Icon");
            auto label = add_styled_text(doc, v, "Button", "Label",
                                         size == "Small"   ? "ds:text:Label/S"
                                         : size == "Large" ? "ds:text:Label/L"
                                                           : "ds:text:Label/M");
            if (!label) return tl::unexpected(label.error());
            bind_property(doc, *label, "characters", "Label");
            // Only the Primary type has a strong background that needs the contrasting token;
            // Secondary and Ghost share the surface text colour.
            bind_variable(doc, *label, "fill", type == "Primary" ? "On primary" : "On surface");
            return {};
        });
    if (!buttons) return tl::unexpected(buttons.error());
    ds.button_set = *button_set;

    // Input.
    PropDefs input_defs;
    input_defs["Label"] = model::PropText{"Label"};
    input_defs["Placeholder"] = model::PropText{"Placeholder"};
    input_defs["Show leading icon"] = model::PropBoolean{true};
    input_defs["Leading icon"] = model::PropInstanceSwap{ds.icons[1], first_four};
    const VariantProperties input_props = {
        {"Size", sizes},
        {"State", first_of({"Default", "Focus", "Error", "Disabled"}, clamp_count(options.states, 4))},
        {"Type", first_of({"Text", "Search"}, clamp_count(options.types, 2))},
        {"Theme", themes}};
    // Six rows of buttons give 960 + 120 below button_y. The button set is then 980 high, margin
    // included, which leaves a gap of 100.
    const double input_y =
        button_y + 160.0 * static_cast<double>(ceil_div(buttons->variants.size(), 12)) + 120;
    auto input_set = add_set(doc, page, "Input", input_y);
    if (!input_set) return tl::unexpected(input_set.error());
    auto inputs = build_variants(
        doc, *input_set, input_props, input_defs,
        [&](NodeId v, const std::map<std::string, std::string>& combo) -> BuildResult<void> {
            const std::string state = value_of(combo, "State");
            apply_hug_auto_layout(doc, v, model::LayoutMode::vertical, 4, 0);
            // The variant is only a column holding the label and the field; the visible background
            // belongs to "Field".
            clear_fills(doc, v);
            auto label = add_styled_text(doc, v, "Label", "Label", "ds:text:Label/S");
            if (!label) return tl::unexpected(label.error());
            bind_property(doc, *label, "characters", "Label");
            // This label takes its colour from a paint style, which holds a single colour, and not
            // from a variable with one value per mode.
            if (model::Node* l = model::node_mut(doc, *label)) l->styles->fill = "ds:paint:Text/Secondary";
            auto field = add_layer(doc, v, model::Frame{}, "Field", 0, 0, 160, 32);
            if (!field) return tl::unexpected(field.error());
            apply_hug_auto_layout(doc, *field, model::LayoutMode::horizontal, 6, 8);
            bind_variable(doc, *field, "fill", "Surface");
            set_strokes(doc, *field, "#D9D9D9");
            // Focus and Error show only in the stroke. Disabled keeps the normal border and is
            // marked by the opacity set at the end.
            bind_variable(doc, *field, "stroke",
                          state == "Focus"   ? "Primary"
                          : state == "Error" ? "Danger"
                                             : "Border");
            bind_variable(doc, *field, "cornerRadius", "Radius");
            auto icon = add_named_instance(doc, ds.icons[1], *field, "Leading icon", false);
            if (!icon) return tl::unexpected(icon.error());
            bind_property(doc, *icon, "visible", "Show leading icon");
            bind_property(doc, *icon, "mainComponent", "Leading icon");
            auto value = add_styled_text(doc, *field, "Placeholder", "Value", "ds:text:Body/M");
            if (!value) return tl::unexpected(value.error());
            bind_property(doc, *value, "characters", "Placeholder");
            bind_variable(doc, *value, "fill", "On surface");
            if (state == "Disabled") set_opacity(doc, v, 0.5f);
            return {};
        });
    if (!inputs) return tl::unexpected(inputs.error());
    ds.input_set = *input_set;

    // Badge.
    PropDefs badge_defs;
    badge_defs["Text"] = model::PropText{"New"};
    // Badge has one type more than Button, hence the added 1: options.types of 1 gives Info and
    // Success, and 3 gives all four.
    const VariantProperties badge_props = {
        {"Type", first_of({"Info", "Success", "Warning", "Danger"}, clamp_count(options.types + 1, 4))},
        {"Theme", themes}};
    const double badge_y = input_y + 160.0 * static_cast<double>(ceil_div(inputs->variants.size(), 12)) + 120;
    auto badge_set = add_set(doc, page, "Badge", badge_y);
    if (!badge_set) return tl::unexpected(badge_set.error());
    auto badges =
        build_variants(doc, *badge_set, badge_props, badge_defs,
                       [&](NodeId v, const std::map<std::string, std::string>& combo) -> BuildResult<void> {
                           const std::string type = value_of(combo, "Type");
                           apply_hug_auto_layout(doc, v, model::LayoutMode::horizontal, 0, 4);
                           // Info has no token of its own and falls through to "Primary".
                           bind_variable(doc, v, "fill",
                                         type == "Success"   ? "Success"
                                         : type == "Warning" ? "Warning"
                                         : type == "Danger"  ? "Danger"
                                                             : "Primary");
                           // The corners are a fixed 10 here, without the "Radius" binding that
                           // Button and Field carry.
                           if (model::Node* b = model::node_mut(doc, v)) b->corners.radii = {10, 10, 10, 10};
                           auto text = add_styled_text(doc, v, "New", "Text", "ds:text:Label/S");
                           if (!text) return tl::unexpected(text.error());
                           bind_property(doc, *text, "characters", "Text");
                           bind_variable(doc, *text, "fill", "On primary");
                           return {};
                       });
    if (!badges) return tl::unexpected(badges.error());
    ds.badge_set = *badge_set;

    // Card and navigation.
    const auto first_child = [&](NodeId set) -> NodeId {
        const model::Node* s = doc.nodes.find(set);
        return s && !s->children.empty() ? s->children.front() : NodeId{0};
    };
    const NodeId default_button = first_child(*button_set);
    const NodeId default_badge = first_child(*badge_set);
    PropDefs card_defs;
    card_defs["Title"] = model::PropText{"Card title"};
    card_defs["Body"] = model::PropText{"Supporting text"};
    card_defs["Actions"] = model::PropSlot{{*button_set, *badge_set}};
    const VariantProperties card_props = {
        {"Size", sizes}, {"Type", {"Elevated", "Outlined"}}, {"Theme", themes}};
    const double card_y = badge_y + 160.0 * static_cast<double>(ceil_div(badges->variants.size(), 12)) + 120;
    auto card = build_card_set(doc, page, card_y, card_props, default_badge, default_button, card_defs);
    if (!card) return tl::unexpected(card.error());
    ds.card_set = card->set;

    const model::Node* bs = doc.nodes.find(*button_set);
    // The children are copied into a vector because find_secondary_variant takes a span, which
    // needs contiguous storage.
    const std::vector<NodeId> button_children = bs ? bs->children.to_vector() : std::vector<NodeId>{};
    // With options.types at 1 there is no Secondary or Ghost button, so the navigation set gets
    // the default one instead.
    const NodeId secondary = find_secondary_variant(doc, button_children).value_or(default_button);
    PropDefs nav_defs;
    nav_defs["Show profile"] = model::PropBoolean{true};
    const VariantProperties nav_props = {{"Type", {"Top", "Side"}}, {"Theme", themes}};
    // Card rows are counted at six variants each, not twelve: 12 cards take two rows, so the
    // offset is 320 + 160. A change in how build_card_set arranges its rows must be matched here.
    const double nav_y = card_y + 160.0 * static_cast<double>(ceil_div(card->variants, 6)) + 160;
    auto nav =
        build_nav_set(doc, page, nav_y, nav_props, ds.icons, secondary, first_child(card->set), nav_defs);
    if (!nav) return tl::unexpected(nav.error());
    ds.nav_set = nav->set;

    // Runs once at the end, when all styles and text layers of the library are in place.
    model::relink_text_styles(doc);
    // Counts icons and single variants, not the set layers. For card and navigation, variants is
    // already a number, while the other three keep a list of ids.
    ds.component_count = ds.icons.size() + buttons->variants.size() + inputs->variants.size() +
                         badges->variants.size() + card->variants + nav->variants;
    return ds;
}

}  // namespace brendosta::synthetic_ds
