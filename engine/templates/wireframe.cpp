// The wireframe kit: five greys, nine components on "Components" and two example screens built from
// their instances.

#include <vector>

#include "engine/templates/builders.h"
#include "engine/templates/templates.h"
#include "engine/templates/wireframe.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Fills, strokes and text colours below refer to these entries by name, such as "Wire/Ink", and
// not by hex value. Changing a hex here recolours the whole kit, while renaming an entry means
// changing each string that uses it.
constexpr KitPaintStyle kGreys[] = {{"Wire/Ink", "#2B2B2B"},
                                    {"Wire/Mid", "#8A8A8A"},
                                    {"Wire/Line", "#C4C4C4"},
                                    {"Wire/Fill", "#EBEBEB"},
                                    {"Wire/Paper", "#FFFFFF"}};
// An open path of two straight strokes that meet at 15, 12. wire_list_item draws it at size 20.
constexpr KitIcon kChevronRight{"Chevron right", "M9 6 L15 12 L9 18"};

// Node ids of the finished components, which the two screens make instances of. Zero means not
// built yet; build_wireframe_kit sets all nine before it passes the struct on.
struct WireComponents {
    // `button` is the id of the variant set and not of one variant, so an instance made from it
    // can choose its "Kind".
    NodeId button = 0, input = 0, image = 0, paragraph = 0, avatar = 0, list_item = 0, card = 0,
           navigation = 0, tab_bar = 0;
};

// Four numbers in the order top, right, bottom, left. The same shape serves "strokeSides", where
// pad(0, 0, 1, 0) draws only the bottom edge.
Json pad(double top, double right, double bottom, double left) {
    Json out = Json::array();
    for (double v : {top, right, bottom, left})
        out.push_back(kit_number(v));
    return out;
}

// Makes a child take the width its parent stack has to give, in place of the width it was built
// with. Each call returns a fresh object, so callers may move from it.
Json wire_fill_width() {
    return Json{{"sizingH", "fill"}};
}

// With both axes set to scale, a child grows and shrinks in proportion when its component is
// resized. The crosses of "Image" and the circle of "Avatar" depend on this.
Json scale() {
    return Json{{"horizontal", "scale"}, {"vertical", "scale"}};
}

// Puts a component on the page at x, y as an auto-layout stack. `settings` is merged over the
// position, so an "x" or "y" in it would win; the callers here pass neither.
EngineResult<NodeId> wire_component(TemplateSession& t, NodeId parent, std::string_view name,
                                    std::string_view direction, double gap, double x, double y, Json padding,
                                    Json settings) {
    return kit_stack(t, "component", parent, name, direction, gap, std::move(padding),
                     merge_props(Json{{"x", kit_number(x)}, {"y", kit_number(y)}}, std::move(settings)));
}

// Builds one component per kind, then joins them into a set. The names "Kind=Primary" and
// "Kind=Secondary" carry the property and its value, and instances later ask for {"Kind",
// "Secondary"}, so the spelling must agree. The id returned is the set's.
EngineResult<NodeId> wire_button(TemplateSession& t, NodeId page) {
    std::vector<NodeId> variants, labels;
    for (int v = 0; v < 2; ++v) {
        const bool primary = v == 0;
        // The variants stand at x = 0 and x = 140 so that they don't start on top of each other.
        // They share padding and outline and differ only in their colours: paper on ink for the
        // first, ink on paper for the second.
        auto variant = wire_component(t, page, primary ? "Kind=Primary" : "Kind=Secondary", "horizontal", 8,
                                      140.0 * v, 0, pad(10, 18, 10, 18),
                                      Json{{"cornerRadius", kit_number(6)},
                                           {"crossAlign", "center"},
                                           {"fill", primary ? "Wire/Ink" : "Wire/Paper"},
                                           {"mainAlign", "center"},
                                           {"stroke", "Wire/Ink"},
                                           {"strokeWeight", kit_number(1)}});
        if (!variant) return variant;
        auto label = kit_text_plain(t, *variant, "Button", "Label/M", primary ? "Wire/Paper" : "Wire/Ink");
        if (!label) return label;
        variants.push_back(*variant);
        labels.push_back(*label);
    }
    // The set is made only once both variants have their label. Callers that want the dark button
    // leave "Kind" out, which relies on Primary, the first in the list, being what an instance
    // starts with.
    auto set = kit_combine_variants(t, "Button", variants, Json::object());
    if (!set) return set;
    // One "Label" property drives the text of both variants, so an override holds whichever kind
    // is chosen. The error is wrapped again because this call's result isn't passed on as a node
    // id.
    if (auto r = kit_component_property(t, *set, "Label", "Button", labels); !r) return fail(r.error());
    return set;
}

// A label above a bordered field, with a text property for each. Both texts are created first
// because the properties are bound to their node ids.
EngineResult<NodeId> wire_input(TemplateSession& t, NodeId page) {
    auto input = wire_component(t, page, "Input", "vertical", 6, 0, 120, kit_number(0),
                                Json{{"sizingH", "fixed"}, {"width", kit_number(260)}});
    if (!input) return input;
    auto label = kit_text_plain(t, *input, "Label", "Label/S", "Wire/Ink");
    if (!label) return label;
    // The field fills the component's width, so when a screen stretches an instance past 260 the
    // border follows.
    auto field = kit_stack_frame(t, *input, "Field", "horizontal", 8, pad(10, 12, 10, 12),
                                 Json{{"cornerRadius", kit_number(6)},
                                      {"fill", "Wire/Paper"},
                                      {"sizingH", "fill"},
                                      {"stroke", "Wire/Mid"},
                                      {"strokeWeight", kit_number(1)}});
    if (!field) return field;
    auto placeholder = kit_text_plain(t, *field, "Placeholder", "Body/M", "Wire/Mid");
    if (!placeholder) return placeholder;
    const NodeId labels[] = {*label};
    const NodeId placeholders[] = {*placeholder};
    // The first "Label" is the property's name, which instances use as the key; the second is its
    // default and matches the text created above.
    if (auto r = kit_component_property(t, *input, "Label", "Label", labels); !r) return fail(r.error());
    if (auto r = kit_component_property(t, *input, "Placeholder", "Placeholder", placeholders); !r)
        return fail(r.error());
    return input;
}

// A plain shape and not a stack, because the two diagonals have to lie over each other instead of
// being laid out in a row.
EngineResult<NodeId> wire_image(TemplateSession& t, NodeId page) {
    auto image = kit_shape(
        t, "component", page, "Image", KitRect{0, 220, 240, 160},
        Json{
            {"clip", true}, {"fill", "Wire/Fill"}, {"stroke", "Wire/Line"}, {"strokeWeight", kit_number(1)}});
    if (!image) return image;
    // The paths run corner to corner of the 240 × 160 box above, so a change to that size must be
    // made here too.
    for (std::string_view path : {"M0 0 L240 160", "M240 0 L0 160"}) {
        auto cross = kit_vector(t, *image, "Cross", path, "Wire/Line", 1);
        if (!cross) return cross;
        // Without this the diagonals would keep their size when a card or the hero resizes the
        // image, and would miss its corners.
        if (auto r = kit_set(t, *cross, Json{{"constraints", scale()}}); !r) return fail(r.error());
    }
    return image;
}

// Stands in for text with bars: two of full width and a last one of 150 out of 240, like the short
// closing line of a real paragraph.
EngineResult<NodeId> wire_paragraph(TemplateSession& t, NodeId page) {
    auto paragraph = wire_component(t, page, "Paragraph", "vertical", 8, 300, 120, kit_number(0),
                                    Json{{"sizingH", "fixed"}, {"width", kit_number(240)}});
    if (!paragraph) return paragraph;
    // `extra` is a copy of the list's element, so moving it into wire_line is fine. The short bar
    // gets a width and no "fill", so it keeps 150 when an instance is stretched.
    for (Json extra : {wire_fill_width(), wire_fill_width(), Json{{"width", kit_number(150)}}})
        if (auto r = wire_line(t, *paragraph, std::move(extra)); !r) return r;
    return paragraph;
}

// The component itself has an empty fill list, which leaves the corners around the circle clear.
// Clipping is off so that any part of the outline reaching past the 40 × 40 box still shows.
EngineResult<NodeId> wire_avatar(TemplateSession& t, NodeId page) {
    auto avatar = kit_shape(t, "component", page, "Avatar", KitRect{300, 0, 40, 40},
                            Json{{"clip", false}, {"fills", Json::array()}});
    if (!avatar) return avatar;
    if (auto r = kit_ellipse(t, *avatar, "Circle", KitRect{0, 0, 40, 40},
                             Json{{"constraints", scale()},
                                  {"fill", "Wire/Fill"},
                                  {"stroke", "Wire/Mid"},
                                  {"strokeWeight", kit_number(1)}});
        !r)
        return r;
    return avatar;
}

// Avatar, words and chevron in a row. `avatar` must be the id of a finished component, since the
// row holds an instance of it and not a copy of its shapes.
EngineResult<NodeId> wire_list_item(TemplateSession& t, NodeId page, NodeId avatar) {
    // The width of 342 is what the phone screen leaves between its margins: 390 - 24 - 24. Only
    // the bottom edge is stroked, so stacked rows are parted by single lines.
    auto item = wire_component(t, page, "List item", "horizontal", 12, 0, 420, pad(12, 0, 12, 0),
                               Json{{"crossAlign", "center"},
                                    {"sizingH", "fixed"},
                                    {"stroke", "Wire/Line"},
                                    {"strokeSides", pad(0, 0, 1, 0)},
                                    {"width", kit_number(342)}});
    if (!item) return item;
    if (auto r = kit_instance(t, avatar, *item, Json::object(), Json::object()); !r) return r;
    // The words take the width left over by the avatar and the chevron, which keeps the chevron at
    // the right end however wide the row is.
    auto words = kit_stack_frame(t, *item, "Words", "vertical", 8, kit_number(0), wire_fill_width());
    if (!words) return words;
    auto title = kit_text_plain(t, *words, "List item", "Label/M", "Wire/Ink");
    if (!title) return title;
    if (auto r = wire_line(t, *words, Json{{"width", kit_number(160)}}); !r) return r;
    if (auto r = kit_glyph(t, *item, kChevronRight, 20, "Wire/Mid"); !r) return r;
    const NodeId titles[] = {*title};
    // Only the title becomes a property. The grey bar under it stays the same in all instances.
    if (auto r = kit_component_property(t, *item, "Title", "List item", titles); !r) return fail(r.error());
    return item;
}

// Composes three earlier components with a title of its own. The ids passed in must already exist,
// so this runs after wire_image, wire_paragraph and wire_button.
EngineResult<NodeId> wire_card(TemplateSession& t, NodeId page, NodeId image, NodeId paragraph,
                               NodeId button) {
    auto card = wire_component(t, page, "Card", "vertical", 14, 400, 220, kit_number(14),
                               Json{{"cornerRadius", kit_number(8)},
                                    {"fill", "Wire/Paper"},
                                    {"sizingH", "fixed"},
                                    {"stroke", "Wire/Line"},
                                    {"strokeWeight", kit_number(1)},
                                    {"width", kit_number(280)}});
    if (!card) return card;
    // The image is resized to fit the card: with 14 of padding on both sides of 280 it becomes 252
    // wide, and 132 high in place of 160. Its diagonals scale along.
    if (auto r = kit_instance(t, image, *card, Json::object(),
                              Json{{"height", kit_number(132)}, {"sizingH", "fill"}});
        !r)
        return r;
    auto title = kit_text_plain(t, *card, "Card title", "Heading/S", "Wire/Ink");
    if (!title) return title;
    if (auto r = kit_instance(t, paragraph, *card, Json::object(), wire_fill_width()); !r) return r;
    // The fourth argument sets component properties, here the kind and the text; the fifth sets
    // plain node properties such as the size.
    if (auto r =
            kit_instance(t, button, *card, Json{{"Kind", "Secondary"}, {"Label", "Action"}}, Json::object());
        !r)
        return r;
    const NodeId titles[] = {*title};
    if (auto r = kit_component_property(t, *card, "Title", "Card title", titles); !r) return fail(r.error());
    return card;
}

// Built at 1280, the width of the desktop screen. With "spaceBetween" the logo goes to the left
// end, the button to the right end and the links between them.
EngineResult<NodeId> wire_navigation_bar(TemplateSession& t, NodeId page, NodeId button) {
    auto bar = wire_component(t, page, "Navigation bar", "horizontal", 24, 0, 620, pad(16, 40, 16, 40),
                              Json{{"crossAlign", "center"},
                                   {"fill", "Wire/Paper"},
                                   {"mainAlign", "spaceBetween"},
                                   {"sizingH", "fixed"},
                                   {"stroke", "Wire/Line"},
                                   {"strokeSides", pad(0, 0, 1, 0)},
                                   {"width", kit_number(1280)}});
    if (!bar) return bar;
    if (auto r = kit_rect(t, *bar, "Logo", KitRect{0, 0, 36, 36},
                          Json{{"cornerRadius", kit_number(8)}, {"fill", "Wire/Ink"}});
        !r)
        return r;
    // The links sit in a frame of their own so that the bar spreads three children. Placed
    // directly in the bar they would make six and be spread out one by one.
    auto links = kit_stack_frame(t, *bar, "Links", "horizontal", 36, kit_number(0), Json::object());
    if (!links) return links;
    for (int i = 0; i < 4; ++i)
        if (auto r = kit_text_plain(t, *links, "Link", "Label/M", "Wire/Mid"); !r) return r;
    if (auto r = kit_instance(t, button, *bar, Json{{"Label", "Action"}}, Json::object()); !r) return r;
    return bar;
}

// Built at 390, the width of the phone screen, with a line along its top edge only. The bottom
// padding is larger than the top one, 26 against 10, which lifts the tabs off the screen's lower
// edge.
EngineResult<NodeId> wire_tab_bar(TemplateSession& t, NodeId page) {
    auto bar = wire_component(t, page, "Tab bar", "horizontal", 0, 0, 510, pad(10, 12, 26, 12),
                              Json{{"fill", "Wire/Paper"},
                                   {"sizingH", "fixed"},
                                   {"stroke", "Wire/Line"},
                                   {"strokeSides", pad(1, 0, 0, 0)},
                                   {"width", kit_number(390)}});
    if (!bar) return bar;
    // The first tab is drawn as the selected one, with icon and text in ink; the other three are
    // paler.
    for (int k = 1; k <= 4; ++k) {
        const bool active = k == 1;
        // The four tabs fill the bar in equal shares: (390 - 12 - 12) / 4 = 91.5 each, with no
        // gap.
        auto tab = kit_stack_frame(t, *bar, "Tab", "vertical", 6, kit_number(0),
                                   Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
        if (!tab) return tab;
        if (auto r =
                kit_rect(t, *tab, "Icon", KitRect{0, 0, 24, 24},
                         Json{{"cornerRadius", kit_number(6)}, {"fill", active ? "Wire/Ink" : "Wire/Line"}});
            !r)
            return r;
        if (auto r = kit_text_plain(t, *tab, "Tab", "Label/S", active ? "Wire/Ink" : "Wire/Mid"); !r)
            return r;
    }
    return bar;
}

// The frame both screens start from: paper, clipped, with no padding or gap, so bars placed in it
// reach its edges. Margins belong to the "Content" frame inside. The outline lies outside the box
// and takes nothing from the screen's area.
EngineResult<NodeId> wire_screen(TemplateSession& t, NodeId parent, std::string_view name, double x,
                                 double width, double height) {
    Json props = Json::object();
    props["clip"] = true;
    props["fill"] = "Wire/Paper";
    props["height"] = kit_number(height);
    // Both directions are fixed, so the screen keeps its size whatever it holds, and children set
    // to "fill" have a definite space to share.
    props["sizingH"] = "fixed";
    props["sizingV"] = "fixed";
    props["stroke"] = "Wire/Line";
    props["strokeAlign"] = "outside";
    props["strokeWeight"] = kit_number(1);
    props["width"] = kit_number(width);
    props["x"] = kit_number(x);
    return kit_stack_frame(t, parent, name, "vertical", 0, kit_number(0), std::move(props));
}

// Drops the value and keeps the error, for a function that returns nothing but ends in a call that
// yields a node id.
template <class T>
EngineResult<void> done(const EngineResult<T>& r) {
    if (!r) return fail(r.error());
    return {};
}

// Content first and tab bar last, since the stack lays its children out in the order they are
// added. The property names used here must match those the component builders registered.
EngineResult<void> wire_phone_list(TemplateSession& t, NodeId page, const WireComponents& c) {
    auto screen = wire_screen(t, page, "Phone \u00b7 List", 0, 390, 844);
    if (!screen) return fail(screen.error());
    // Filling the height as well takes up all the space above the tab bar and so holds the bar at
    // the bottom of the screen.
    auto content = kit_stack_frame(t, *screen, "Content", "vertical", 20, pad(56, 24, 24, 24),
                                   Json{{"sizingH", "fill"}, {"sizingV", "fill"}});
    if (!content) return fail(content.error());
    auto header =
        kit_stack_frame(t, *content, "Header", "horizontal", 12, kit_number(0),
                        Json{{"crossAlign", "center"}, {"mainAlign", "spaceBetween"}, {"sizingH", "fill"}});
    if (!header) return fail(header.error());
    if (auto r = kit_text_plain(t, *header, "Screen title", "Heading/M", "Wire/Ink"); !r)
        return fail(r.error());
    if (auto r = kit_instance(t, c.avatar, *header, Json::object(), Json::object()); !r)
        return fail(r.error());
    if (auto r =
            kit_instance(t, c.input, *content, Json{{"Label", "Search"}, {"Placeholder", "Type to search"}},
                         wire_fill_width());
        !r)
        return fail(r.error());
    // The gap is zero because the items bring their own padding and bottom line.
    auto list = kit_stack_frame(t, *content, "List", "vertical", 0, kit_number(0), wire_fill_width());
    if (!list) return fail(list.error());
    for (std::string_view title : {"First item", "Second item", "Third item"})
        if (auto r =
                kit_instance(t, c.list_item, *list, Json{{"Title", std::string(title)}}, wire_fill_width());
            !r)
            return fail(r.error());
    // The card is stretched from its own 280 to the 342 between the margins.
    if (auto r = kit_instance(t, c.card, *content, Json{{"Title", "Featured"}}, wire_fill_width()); !r)
        return fail(r.error());
    return done(kit_instance(t, c.tab_bar, *screen, Json::object(), wire_fill_width()));
}

// Starts at x = 470, which leaves 80 between it and the phone screen, whose 390 begin at 0. The
// navigation bar is added first and the content fills the height below it.
EngineResult<void> wire_desktop_home(TemplateSession& t, NodeId page, const WireComponents& c) {
    auto screen = wire_screen(t, page, "Desktop \u00b7 Home", 470, 1280, 900);
    if (!screen) return fail(screen.error());
    if (auto r = kit_instance(t, c.navigation, *screen, Json::object(), wire_fill_width()); !r)
        return fail(r.error());
    auto content = kit_stack_frame(t, *screen, "Content", "vertical", 48, pad(56, 80, 56, 80),
                                   Json{{"sizingH", "fill"}, {"sizingV", "fill"}});
    if (!content) return fail(content.error());
    auto hero = kit_stack_frame(t, *content, "Hero", "horizontal", 64, kit_number(0),
                                Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
    if (!hero) return fail(hero.error());
    // Of the 1120 between the side margins of 80, the image takes 520 and the gap 64, which leaves
    // 536 for the words.
    auto words = kit_stack_frame(t, *hero, "Words", "vertical", 24, kit_number(0), wire_fill_width());
    if (!words) return fail(words.error());
    // Fill width with automatic height lets a longer headline wrap and push the rest down instead
    // of running under the image.
    if (auto r = kit_text(t, *words, "Headline goes here", "Display", "Wire/Ink",
                          Json{{"sizingH", "fill"}, {"textAutoResize", "height"}});
        !r)
        return fail(r.error());
    if (auto r = kit_instance(t, c.paragraph, *words, Json::object(), wire_fill_width()); !r)
        return fail(r.error());
    auto actions = kit_stack_frame(t, *words, "Actions", "horizontal", 12, kit_number(0), Json::object());
    if (!actions) return fail(actions.error());
    if (auto r = kit_instance(t, c.button, *actions, Json{{"Label", "Primary action"}}, Json::object()); !r)
        return fail(r.error());
    if (auto r = kit_instance(t, c.button, *actions, Json{{"Kind", "Secondary"}, {"Label", "Secondary"}},
                              Json::object());
        !r)
        return fail(r.error());
    // A fixed width here, unlike in the card, so that the words beside it are what gives way.
    if (auto r = kit_instance(t, c.image, *hero, Json::object(),
                              Json{{"height", kit_number(300)}, {"width", kit_number(520)}});
        !r)
        return fail(r.error());
    auto cards = kit_stack_frame(t, *content, "Cards", "horizontal", 24, kit_number(0), wire_fill_width());
    if (!cards) return fail(cards.error());
    // Four cards share the row: (1120 - 3 × 24) / 4 = 262 each, a little narrower than the 280
    // they were built at.
    for (std::string_view title : {"First card", "Second card", "Third card", "Fourth card"})
        if (auto r = kit_instance(t, c.card, *cards, Json{{"Title", std::string(title)}}, wire_fill_width());
            !r)
            return fail(r.error());
    return {};
}

}  // namespace

// The radius of 4 is half the height, so the ends are fully round. A "width" in `extra` replaces
// the 120 of the box, as with the 160 bar in a list item.
EngineResult<NodeId> wire_line(TemplateSession& t, NodeId parent, Json extra) {
    return kit_rect(
        t, parent, "Line", KitRect{0, 0, 120, 8},
        merge_props(Json{{"cornerRadius", kit_number(4)}, {"fill", "Wire/Line"}}, std::move(extra)));
}

// Order matters: styles come before the components that name them, simple components before those
// that hold instances of them, and the screens last. The first failure ends the build and is
// handed to the caller.
EngineResult<void> build_wireframe_kit(TemplateSession& t) {
    if (auto r = kit_paint_styles(t, kGreys); !r) return r;
    if (auto r = kit_text_styles(t, template_base_text_styles()); !r) return r;
    if (auto r = kit_rename_page(t, "Wireframes"); !r) return r;
    // Taken before the second page is added, so the screens go on this page whichever one is
    // current afterwards.
    auto page = kit_current_page(t);
    if (!page) return fail(page.error());
    auto components = kit_add_page(t, "Components");
    if (!components) return fail(components.error());
    WireComponents c;
    auto button = wire_button(t, *components);
    if (!button) return fail(button.error());
    c.button = *button;
    auto input = wire_input(t, *components);
    if (!input) return fail(input.error());
    c.input = *input;
    auto image = wire_image(t, *components);
    if (!image) return fail(image.error());
    c.image = *image;
    auto paragraph = wire_paragraph(t, *components);
    if (!paragraph) return fail(paragraph.error());
    c.paragraph = *paragraph;
    auto avatar = wire_avatar(t, *components);
    if (!avatar) return fail(avatar.error());
    c.avatar = *avatar;
    // Needs the avatar's id, so it can't move above wire_avatar. The card and the navigation bar
    // depend on earlier ids in the same way.
    auto item = wire_list_item(t, *components, c.avatar);
    if (!item) return fail(item.error());
    c.list_item = *item;
    auto card = wire_card(t, *components, c.image, c.paragraph, c.button);
    if (!card) return fail(card.error());
    c.card = *card;
    auto navigation = wire_navigation_bar(t, *components, c.button);
    if (!navigation) return fail(navigation.error());
    c.navigation = *navigation;
    auto tab_bar = wire_tab_bar(t, *components);
    if (!tab_bar) return fail(tab_bar.error());
    c.tab_bar = *tab_bar;
    // By now all nine ids are set; a zero left in `c` would reach kit_instance as the component to
    // use.
    if (auto r = wire_phone_list(t, *page, c); !r) return r;
    return wire_desktop_home(t, *page, c);
}

}  // namespace brendosta::engine
