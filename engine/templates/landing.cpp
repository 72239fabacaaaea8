// The landing page: one product page built twice by the same routine, 1440 wide and 390 wide.

#include "engine/templates/builders.h"
#include "engine/templates/kit_compositions.h"
#include "engine/templates/templates.h"

namespace brendosta::engine {
namespace {

using json::Json;

// This style is made in addition to the base styles, and the hero headline of the wide variant
// uses it.
constexpr KitTextStyle kDisplayXl[] = {{"Display/XL", "Bold", 64, 72}};
// Both icons are drawn as strokes on the 24-unit grid, and at the size of 24 used here their
// coordinates apply unscaled.
constexpr KitIcon kMountain{"Mountain", "M3 19 L9 7 L13 14 L16 10 L21 19 Z"};
constexpr KitIcon kMenu{"Menu", "M4 7 H20 M4 12 H20 M4 17 H20"};

// The title is used twice, as the card's layer name and as its heading, while the icon's own name
// becomes the name of the icon layer.
struct Feature {
    std::string_view title;
    KitIcon icon;
    std::string_view body;
};
// The clock face is two half-circle arcs of radius 8, from x 4 to x 20 and back, because a single
// SVG arc whose ends coincide draws nothing.
constexpr Feature kFeatures[] = {
    {"Routes everyone can edit",
     {"Layers", "M12 4 L20 8.5 L12 13 L4 8.5 Z M4 12.5 L12 17 L20 12.5 M4 16.5 L12 21 L20 16.5"},
     "Draw a route once and let the whole club adjust it. Every change is kept, so nothing is lost."},
    {"Ready without signal",
     {"Download", "M12 4 V15 M7 10.5 L12 15.5 L17 10.5 M5 20 H19"},
     "Maps, notes and meeting points are saved to each phone before you leave the car park."},
    {"Plans that fit the day",
     {"Clock", "M4 12 a8 8 0 1 0 16 0 a8 8 0 1 0 -16 0 M12 7.5 V12 L15 14"},
     "Sunrise, daylight and pace are worked out for you, with a turnaround time you can trust."},
};

// The value is display text, not a number, so separators and units such as "4,200" or "38k" appear
// exactly as written.
struct Figure {
    std::string_view value, label;
};
constexpr Figure kFigures[] = {{"4,200", "Clubs planning together"},
                               {"38k", "Routes shared"},
                               {"96%", "Walks finished on time"},
                               {"12", "Languages"}};

// The order is top, right, bottom, left. As stroke sides, (0, 0, 1, 0) draws a line only below the
// navigation and (1, 0, 0, 0) only above the footer.
Json sides(double top, double right, double bottom, double left) {
    Json out = Json::array();
    for (double v : {top, right, bottom, left})
        out.push_back(kit_number(v));
    return out;
}

// Overrides the toolkit stack's default of hugging its content, so the layer takes the width its
// parent offers.
Json fill_h() {
    return Json{{"sizingH", "fill"}};
}

// Drops the layer id but keeps the error, so a part can end directly with an operation that makes
// a layer.
template <class T>
EngineResult<void> done(const EngineResult<T>& r) {
    if (!r) return fail(r.error());
    return {};
}

// Makes two nested stacks: an outer one that spans the page and carries padding, fill and stroke,
// and a centred inner "Container" that holds the content. The id returned is the Container's, so
// later kit_set calls change the layout of the content, and anything meant for the full-width band
// must come in through `further`.
EngineResult<NodeId> landing_section(TemplateSession& t, NodeId parent, std::string_view name, bool phone,
                                     std::string_view direction, double top, double bottom, double gap,
                                     Json further) {
    const double side = phone ? 20 : 40;
    // The phone halves only the vertical padding, so 88 becomes 44. The gap is used as given, so
    // callers choose it for each variant themselves.
    if (phone) {
        top /= 2;
        bottom /= 2;
    }
    Json padding = Json::array();
    for (double v : {top, side, bottom, side})
        padding.push_back(kit_number(v));
    // `further` is merged last and wins over the alignment and sizing given here. The gap is 0
    // because the Container is the only child.
    auto section =
        kit_stack_frame(t, parent, name, "vertical", 0, std::move(padding),
                        merge_props(Json{{"crossAlign", "center"}, {"sizingH", "fill"}}, std::move(further)));
    if (!section) return section;
    // At 1440 wide the side padding leaves 1360, which the maximum cuts to 1120. At 390 wide it
    // leaves 350, so the maximum has no effect.
    return kit_stack_frame(t, *section, "Container", direction, gap, kit_number(0),
                           Json{{"maxWidth", kit_number(1120)}, {"sizingH", "fill"}});
}

// Shared by the navigation and the footer. The icon is made before the name so that it stands
// first in the row, and the row's id is returned rather than that of either child.
EngineResult<NodeId> landing_logo(TemplateSession& t, NodeId parent) {
    auto logo =
        kit_stack_frame(t, parent, "Logo", "horizontal", 8, kit_number(0), Json{{"crossAlign", "center"}});
    if (!logo) return logo;
    if (auto r = kit_icon(t, "frame", *logo, kMountain, 0, 0, 24, "Brand/Primary"); !r)
        return fail(r.error());
    if (auto r = kit_text_plain(t, *logo, "Fellwick Studio", "Heading/S", "Text/Primary"); !r) return r;
    return logo;
}

// One flag picks text colour and fill together, so the two cannot be mismatched.
EngineResult<NodeId> landing_button(TemplateSession& t, NodeId parent, std::string_view label, bool primary) {
    return kit_pill(t, parent, label, "Label/M", primary ? "Text/On brand" : "Text/Primary",
                    primary ? "Brand/Primary" : "Surface/Sunken", 14, 22, 14);
}

EngineResult<void> navigation(TemplateSession& t, NodeId frame, bool phone) {
    auto c = landing_section(t, frame, "Navigation", phone, "horizontal", 20, 20, 24,
                             Json{{"stroke", "Border/Default"}, {"strokeSides", sides(0, 0, 1, 0)}});
    if (!c) return fail(c.error());
    // landing_section has no parameter for the Container's alignment, so it is set afterwards.
    // With the space shared out between the children, the logo keeps to the left and the last
    // child to the right.
    if (auto r = kit_set(t, *c, Json{{"crossAlign", "center"}, {"mainAlign", "spaceBetween"}}); !r) return r;
    if (auto r = landing_logo(t, *c); !r) return fail(r.error());
    // The phone bar ends here with the logo and a menu icon; the links and actions below are made
    // only for the wide variant.
    if (phone) return done(kit_glyph(t, *c, kMenu, 24, "Text/Primary"));
    auto links = kit_stack_frame(t, *c, "Links", "horizontal", 36, kit_number(0), Json::object());
    if (!links) return fail(links.error());
    for (std::string_view link : {"Product", "Pricing", "Stories", "Help"})
        if (auto r = kit_text_plain(t, *links, link, "Label/M", "Text/Secondary"); !r) return fail(r.error());
    auto actions =
        kit_stack_frame(t, *c, "Actions", "horizontal", 20, kit_number(0), Json{{"crossAlign", "center"}});
    if (!actions) return fail(actions.error());
    if (auto r = kit_text_plain(t, *actions, "Sign in", "Label/M", "Text/Primary"); !r)
        return fail(r.error());
    // Calls kit_pill directly because landing_button has fixed padding of 14 and 22, too tall for
    // this bar, which uses 10 and 18.
    return done(kit_pill(t, *actions, "Start free", "Label/M", "Text/On brand", "Brand/Primary", 10, 18, 12));
}

// Words and picture stand side by side on the wide page and one above the other on the phone. In
// the wide row the picture keeps its 520 and the words fill the rest: 1120 less 520 and the gap of
// 72 leaves 528.
EngineResult<void> hero(TemplateSession& t, NodeId frame, bool phone) {
    auto c = landing_section(t, frame, "Hero", phone, phone ? "vertical" : "horizontal", 88, 88,
                             phone ? 32 : 72, Json::object());
    if (!c) return fail(c.error());
    if (auto r = kit_set(t, *c, Json{{"crossAlign", "center"}}); !r) return r;
    auto words = kit_stack_frame(t, *c, "Words", "vertical", 24, kit_number(0), fill_h());
    if (!words) return fail(words.error());
    // A radius far beyond half the pill's height asks for fully rounded ends whatever the label's
    // size.
    if (auto r = kit_pill(t, *words, "New \u00b7 Shared trail maps", "Label/S", "Brand/Primary", "Brand/Soft",
                          6, 12, 999);
        !r)
        return fail(r.error());
    auto headline = kit_stack_frame(t, *words, "Headline", "vertical", 16, kit_number(0), fill_h());
    if (!headline) return fail(headline.error());
    // build_landing_page makes "Display/XL" before any variant, so the name can be resolved to its
    // id here.
    if (auto r = kit_wrap_text(t, *headline, "Plan every walk together", phone ? "Display" : "Display/XL",
                               "Text/Primary");
        !r)
        return fail(r.error());
    if (auto r = kit_wrap_text(
            t, *headline,
            "Fellwick Studio keeps your club's routes, maps and meeting points in one place, so the "
            "only thing left to decide is who brings the flask.",
            "Body/L", "Text/Secondary");
        !r)
        return fail(r.error());
    auto actions = kit_stack_frame(t, *words, "Actions", "horizontal", 12, kit_number(0), Json::object());
    if (!actions) return fail(actions.error());
    if (auto r = landing_button(t, *actions, "Start free", true); !r) return fail(r.error());
    if (auto r = landing_button(t, *actions, "Watch the tour", false); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *words, "Free for clubs of up to ten people", "Body/S", "Text/Secondary");
        !r)
        return fail(r.error());
    // The drawing is made at 350, the width left on a 390 phone after two sides of 20. The extra
    // properties reach the frame after its contents exist, and the scale constraints let sun and
    // ridges follow if filling changes the width.
    if (phone)
        return done(kit_landscape(t, *c, "Picture", 350, 260,
                                  Json{{"cornerRadius", kit_number(24)}, {"sizingH", "fill"}}));
    return done(kit_landscape(t, *c, "Picture", 520, 420, Json{{"cornerRadius", kit_number(32)}}));
}

EngineResult<void> features(TemplateSession& t, NodeId frame, bool phone) {
    auto c =
        landing_section(t, frame, "Features", phone, "vertical", 88, 88, 48, Json{{"fill", "Surface/Page"}});
    if (!c) return fail(c.error());
    // Centres the heading block, which stops growing at 640 and would otherwise sit at the start
    // of the 1120 wide Container.
    if (auto r = kit_set(t, *c, Json{{"crossAlign", "center"}}); !r) return r;
    auto heading =
        kit_stack_frame(t, *c, "Heading", "vertical", 12, kit_number(0),
                        Json{{"crossAlign", "center"}, {"maxWidth", kit_number(640)}, {"sizingH", "fill"}});
    if (!heading) return fail(heading.error());
    // kit_wrap_text takes no further properties, so centred text goes through kit_text and asks
    // for wrapping itself: fill the width, then grow in height. Both heading texts use the same
    // constant, which is why it is copied rather than moved.
    const Json centred = Json{{"sizingH", "fill"}, {"textAlign", "center"}, {"textAutoResize", "height"}};
    if (auto r = kit_text(t, *heading, "Everything the day needs", "Heading/L", "Text/Primary", centred); !r)
        return fail(r.error());
    if (auto r = kit_text(t, *heading, "Three things walking clubs told us they were tired of doing by hand.",
                          "Body/L", "Text/Secondary", centred);
        !r)
        return fail(r.error());
    // All cards fill, so in a row they share the width equally: 1120 less two gaps of 24 gives
    // about 357 each. Stacked on the phone, each takes the full 350.
    auto cards =
        kit_stack_frame(t, *c, "Cards", phone ? "vertical" : "horizontal", 24, kit_number(0), fill_h());
    if (!cards) return fail(cards.error());
    for (const Feature& f : kFeatures) {
        auto card = kit_stack_frame(t, *cards, f.title, "vertical", 16, kit_number(28),
                                    Json{{"cornerRadius", kit_number(24)},
                                         {"effects", kit_drop_shadow()},
                                         {"fill", "Surface/Card"},
                                         {"sizingH", "fill"}});
        if (!card) return fail(card.error());
        // The tile centres its content, so a glyph of 24 in a tile of 48 has 12 free on every
        // side.
        auto tile = kit_tile(t, *card, 48, 14);
        if (!tile) return fail(tile.error());
        if (auto r = kit_glyph(t, *tile, f.icon, 24, "Brand/Primary"); !r) return fail(r.error());
        auto words = kit_stack_frame(t, *card, "Words", "vertical", 8, kit_number(0), fill_h());
        if (!words) return fail(words.error());
        if (auto r = kit_wrap_text(t, *words, f.title, "Heading/S", "Text/Primary"); !r)
            return fail(r.error());
        if (auto r = kit_wrap_text(t, *words, f.body, "Body/M", "Text/Secondary"); !r) return fail(r.error());
    }
    return {};
}

// In the wide row four equal columns share 1120 less three gaps of 32, which makes 256 each. On
// the phone the figures are stacked with the same gap.
EngineResult<void> landing_figures(TemplateSession& t, NodeId frame, bool phone) {
    auto c = landing_section(t, frame, "Figures", phone, phone ? "vertical" : "horizontal", 64, 64, 32,
                             Json{{"fill", "Brand/Primary"}});
    if (!c) return fail(c.error());
    for (const Figure& f : kFigures) {
        auto figure = kit_stack_frame(t, *c, f.label, "vertical", 4, kit_number(0),
                                      Json{{"crossAlign", "center"}, {"sizingH", "fill"}});
        if (!figure) return fail(figure.error());
        if (auto r = kit_text_plain(t, *figure, f.value, "Display", "Text/On brand"); !r)
            return fail(r.error());
        // kit_text is used because the plain variant accepts no properties. The opacity sets the
        // label back behind the value while both keep the same colour style.
        if (auto r =
                kit_text(t, *figure, f.label, "Body/M", "Text/On brand", Json{{"opacity", kit_number(0.8)}});
            !r)
            return fail(r.error());
    }
    return {};
}

EngineResult<void> landing_quote(TemplateSession& t, NodeId frame, bool phone) {
    auto c = landing_section(t, frame, "Quote", phone, "vertical", 88, 88, 28, Json::object());
    if (!c) return fail(c.error());
    if (auto r = kit_set(t, *c, Json{{"crossAlign", "center"}}); !r) return r;
    // The quote wraps at no more than 760, narrower than the Container, and the centring set above
    // keeps it in the middle.
    if (auto r = kit_text(
            t, *c,
            "\u201cWe used to plan in three group chats and a spreadsheet. Now the route is simply there, "
            "and everyone has it.\u201d",
            "Heading/M", "Text/Primary",
            Json{{"maxWidth", kit_number(760)},
                 {"sizingH", "fill"},
                 {"textAlign", "center"},
                 {"textAutoResize", "height"}});
        !r)
        return fail(r.error());
    auto person =
        kit_stack_frame(t, *c, "Person", "horizontal", 12, kit_number(0), Json{{"crossAlign", "center"}});
    if (!person) return fail(person.error());
    // The radius is half the size, so the tile is a circle, and it centres the initials put
    // inside.
    auto tile = kit_tile(t, *person, 44, 22);
    if (!tile) return fail(tile.error());
    if (auto r = kit_text_plain(t, *tile, "GW", "Label/M", "Brand/Primary"); !r) return fail(r.error());
    auto who = kit_stack_frame(t, *person, "Who", "vertical", 0, kit_number(0), Json::object());
    if (!who) return fail(who.error());
    if (auto r = kit_text_plain(t, *who, "Greta Wynn", "Label/M", "Text/Primary"); !r) return fail(r.error());
    return done(kit_text_plain(t, *who, "Walk leader, Vovuzu Voza Vezizazi", "Body/S", "Text/Secondary"));
}

EngineResult<void> landing_call_to_action(TemplateSession& t, NodeId frame, bool phone) {
    // The top padding is 0 because the quote section above already ends with 88 of its own, or 44
    // on the phone. The gap does not matter, since the card is the only child.
    auto c = landing_section(t, frame, "Call to action", phone, "vertical", 0, 88, 0, Json::object());
    if (!c) return fail(c.error());
    // In the row the words fill the space and the button follows at the right, centred in height.
    // In the phone's column the alignment "min" keeps the button at the left edge, and the smaller
    // padding leaves 294 of the 350 for text.
    auto card =
        kit_stack_frame(t, *c, "Card", phone ? "vertical" : "horizontal", 24, kit_number(phone ? 28 : 56),
                        Json{{"cornerRadius", kit_number(28)},
                             {"crossAlign", phone ? "min" : "center"},
                             {"fill", "Brand/Soft"},
                             {"mainAlign", "spaceBetween"},
                             {"sizingH", "fill"}});
    if (!card) return fail(card.error());
    auto words = kit_stack_frame(t, *card, "Words", "vertical", 8, kit_number(0), fill_h());
    if (!words) return fail(words.error());
    if (auto r =
            kit_wrap_text(t, *words, "Take the next walk off the group chat", "Heading/L", "Text/Primary");
        !r)
        return fail(r.error());
    if (auto r = kit_wrap_text(t, *words, "Set up your club in a couple of minutes. No card needed.",
                               "Body/L", "Text/Secondary");
        !r)
        return fail(r.error());
    return done(landing_button(t, *card, "Start free", true));
}

// The stroke belongs to the outer section, so the line runs across the whole page and not just the
// Container.
EngineResult<void> landing_footer(TemplateSession& t, NodeId frame, bool phone) {
    auto c = landing_section(t, frame, "Footer", phone, phone ? "vertical" : "horizontal", 32, 32, 12,
                             Json{{"stroke", "Border/Default"}, {"strokeSides", sides(1, 0, 0, 0)}});
    if (!c) return fail(c.error());
    if (auto r =
            kit_set(t, *c, Json{{"crossAlign", phone ? "min" : "center"}, {"mainAlign", "spaceBetween"}});
        !r)
        return r;
    return done(landing_logo(t, *c));
}

// Only the width is fixed. The height still hugs the content, so the frame grows as each part adds
// its section. The border lies outside the frame and takes nothing from the width that the
// sections divide up.
EngineResult<void> landing_variant(TemplateSession& t, NodeId page, std::string_view name, double x,
                                   double width, bool phone) {
    Json props = Json::object();
    props["clip"] = true;
    props["fill"] = "Surface/Card";
    props["sizingH"] = "fixed";
    props["stroke"] = "Border/Default";
    props["strokeAlign"] = "outside";
    props["strokeWeight"] = kit_number(1);
    props["width"] = kit_number(width);
    props["x"] = kit_number(x);
    auto frame = kit_stack_frame(t, page, name, "vertical", 0, kit_number(0), std::move(props));
    if (!frame) return fail(frame.error());
    // The parts are called through a list of function pointers, so each needs exactly the same
    // signature. The list order is the order down the page, because every part appends its section
    // to the vertical stack. The first failure ends the variant.
    for (auto part :
         {navigation, hero, features, landing_figures, landing_quote, landing_call_to_action, landing_footer})
        if (auto r = part(t, *frame, phone); !r) return r;
    return {};
}

}  // namespace

EngineResult<void> build_landing_page(TemplateSession& t) {
    // Styles come before any layer, because names are looked up among the styles made so far at
    // the moment a layer is created; a name not yet known would pass through as plain text.
    if (auto r = template_base_styles(t); !r) return r;
    if (auto r = kit_text_styles(t, kDisplayXl); !r) return r;
    if (auto r = kit_rename_page(t, "Landing page"); !r) return r;
    auto page = kit_current_page(t);
    if (!page) return fail(page.error());
    if (auto r = landing_variant(t, *page, "Desktop", 0, 1440, false); !r) return r;
    // The phone frame starts at 1540, which leaves 100 between it and the right edge of the 1440
    // wide desktop frame on the same page.
    return landing_variant(t, *page, "Phone", 1540, 390, true);
}

}  // namespace brendosta::engine
