// The five-slide deck: a title, an agenda, a big figure, a chart and a closing slide, with a footer
// component that three slides carry.

#include <fmt/format.h>

#include "engine/templates/builders.h"
#include "engine/templates/kit_compositions.h"
#include "engine/templates/templates.h"

namespace brendosta::engine {
namespace {

using json::Json;

// Each row gives a style name, a font style, a size and a line height in pixels. The slides refer
// to these rows by name, so renaming one means changing its uses below as well.
constexpr KitTextStyle kSlideText[] = {
    {"Slide/Figure", "Bold", 260, 260}, {"Slide/Title", "Bold", 120, 128}, {"Slide/Heading", "Bold", 72, 84},
    {"Slide/Body", "Regular", 40, 58},  {"Slide/Label", "Medium", 26, 36},
};

// A closed outline spanning 3 to 21 across and 7 to 19 down. The caller picks the drawn size: 32
// in the footer, 96 on the closing slide.
constexpr KitIcon kMountain{"Mountain", "M3 19 L9 7 L13 14 L16 10 L21 19 Z"};
// A hex value and not a style name, so the dark slides carry a plain colour, while `Surface/Card`
// on the light ones resolves to a registered style.
constexpr std::string_view kDarkFill = "#174F41";

// The order is top, right, bottom, left. The same array serves as padding and as per-side stroke
// weights: `pad(1, 0, 0, 0)` as `strokeSides` draws a top line alone.
Json pad(double top, double right, double bottom, double left) {
    Json out = Json::array();
    for (double v : {top, right, bottom, left})
        out.push_back(kit_number(v));
    return out;
}

// Makes a text take its parent's width and grow downwards as it wraps. These two keys are merged
// last, so they replace a `sizingH` or `textAutoResize` that the caller passed; other keys are
// kept.
Json wrap_text_props(Json props) {
    return merge_props(std::move(props), Json{{"sizingH", "fill"}, {"textAutoResize", "height"}});
}

// Returns the inner content frame, not the slide, so the callers add their layers above the footer
// and can change the content's layout without moving the footer. `index` counts from 0.
// `footer_component` is read only when `footer` is true, which is why the dark slides can pass 0.
EngineResult<NodeId> slide_frame(TemplateSession& t, NodeId page, std::string_view name, int index, bool dark,
                                 bool footer, NodeId footer_component) {
    // Three slides go in the first row and the rest in the second: index 2 is column 2 of the
    // first row, index 3 is column 0 of the second.
    const int column = index < 3 ? index : index - 3;
    Json props = Json::object();
    props["clip"] = true;
    props["fill"] = dark ? kDarkFill : "Surface/Card";
    props["height"] = kit_number(1080);
    props["sizingH"] = "fixed";
    props["sizingV"] = "fixed";
    props["stroke"] = "Border/Default";
    props["strokeAlign"] = "outside";
    props["strokeWeight"] = kit_number(1);
    props["width"] = kit_number(1920);
    // A step of 2080 leaves 160 between slides that are 1920 wide, and a second row at 1240 leaves
    // the same 160 under slides 1080 high. Index 4 lands at x 2080, y 1240.
    props["x"] = kit_number(2080.0 * column);
    props["y"] = kit_number(index < 3 ? 0 : 1240);
    // Side padding of 120 leaves 1920 - 240 = 1680 across, the width the footer component is drawn
    // at. Change one and the other should follow.
    auto slide = kit_stack_frame(t, page, name, "vertical", 40, pad(120, 120, 72, 120), std::move(props));
    if (!slide) return slide;
    // Filling the height makes the content take what the footer leaves, which holds the footer at
    // the bottom edge. On a slide with no footer it takes the whole padded height, and its layers
    // are centred within it.
    auto content = kit_stack_frame(t, *slide, "Content", "vertical", 48, kit_number(0),
                                   Json{{"mainAlign", "center"}, {"sizingH", "fill"}, {"sizingV", "fill"}});
    if (!content) return content;
    if (footer) {
        // Overrides the component's `Page` text with the number counted from 1, so index 1 shows
        // "2". The key must match the property name given in `footer_component`.
        auto instance = kit_instance(t, footer_component, *slide,
                                     Json{{"Page", fmt::format("{}", index + 1)}}, Json{{"sizingH", "fill"}});
        if (!instance) return fail(instance.error());
    }
    return *content;
}

// Builds the one footer that slides place as instances. It must exist before the first slide that
// carries it, because `slide_frame` needs its id.
EngineResult<NodeId> footer_component(TemplateSession& t, NodeId page) {
    Json props = Json::object();
    props["crossAlign"] = "center";
    props["mainAlign"] = "spaceBetween";
    props["sizingH"] = "fixed";
    props["stroke"] = "Border/Default";
    props["strokeSides"] = pad(1, 0, 0, 0);
    props["width"] = kit_number(1680);
    // Goes through `kit_stack` and not `kit_stack_frame`, since the layer has to be a component
    // for instances to be made from it.
    auto footer =
        kit_stack(t, "component", page, "Footer", "horizontal", 16, pad(28, 0, 0, 0), std::move(props));
    if (!footer) return footer;
    auto logo =
        kit_stack_frame(t, *footer, "Logo", "horizontal", 12, kit_number(0), Json{{"crossAlign", "center"}});
    if (!logo) return logo;
    if (auto r = kit_glyph(t, *logo, kMountain, 32, "Brand/Primary"); !r) return r;
    if (auto r = kit_text_plain(t, *logo, "Fellwick Studio \u00b7 Season review 2026", "Slide/Label",
                                "Text/Secondary");
        !r)
        return r;
    // Sits directly in the footer beside the logo group, so `spaceBetween` sends the logo to the
    // left end and the number to the right.
    auto number = kit_text_plain(t, *footer, "1", "Slide/Label", "Text/Secondary");
    if (!number) return number;
    // Ties the `Page` property to the number's text layer. "1" is the default and matches the text
    // drawn; each instance replaces it with its own number.
    const NodeId layers[] = {*number};
    if (auto r = kit_component_property(t, *footer, "Page", "1", layers); !r) return fail(r.error());
    return *footer;
}

EngineResult<void> title_slide(TemplateSession& t, NodeId page) {
    auto content = slide_frame(t, page, "1 Title", 0, true, false, 0);
    if (!content) return fail(content.error());
    // The content arrives as a vertical stack. Turning it horizontal puts the words and the
    // picture side by side; properties not named here, such as the fill sizing, stay as
    // `slide_frame` set them.
    if (auto r = kit_set(t, *content,
                         Json{{"crossAlign", "center"}, {"gap", kit_number(96)}, {"layout", "horizontal"}});
        !r)
        return r;
    auto words =
        kit_stack_frame(t, *content, "Words", "vertical", 32, kit_number(0), Json{{"sizingH", "fill"}});
    if (!words) return fail(words.error());
    if (auto r = kit_text_plain(t, *words, "SEASON REVIEW \u00b7 2026", "Slide/Label", "Brand/Accent"); !r)
        return fail(r.error());
    if (auto r = kit_text(t, *words, "A summer on the ridge", "Slide/Title", "Text/On brand",
                          wrap_text_props(Json::object()));
        !r)
        return fail(r.error());
    if (auto r = kit_text(t, *words, "What 4,200 clubs walked, and what we learned from them", "Slide/Body",
                          "Text/On brand", wrap_text_props(Json{{"opacity", kit_number(0.8)}}));
        !r)
        return fail(r.error());
    // With the picture 640 wide and a gap of 96, the words are left 1680 - 640 - 96 = 944. The 720
    // height fits the 888 that remains between the slide's top and bottom padding.
    if (auto r = kit_landscape(t, *content, "Picture", 640, 720, Json{{"cornerRadius", kit_number(48)}}); !r)
        return fail(r.error());
    return {};
}

EngineResult<void> agenda_slide(TemplateSession& t, NodeId page, NodeId footer) {
    auto content = slide_frame(t, page, "2 Agenda", 1, false, true, footer);
    if (!content) return fail(content.error());
    if (auto r = kit_text_plain(t, *content, "Today", "Slide/Heading", "Text/Primary"); !r)
        return fail(r.error());
    // No gap between rows: the space comes from each row's own padding, so the dividing line sits
    // midway between two items.
    auto list = kit_stack_frame(t, *content, "List", "vertical", 0, kit_number(0), Json{{"sizingH", "fill"}});
    if (!list) return fail(list.error());
    constexpr std::string_view kItems[] = {"The season in numbers", "What walkers asked for",
                                           "What we are building next", "Questions"};
    // Raised before use, so the labels run from "01" to "04"; the format pads to two digits.
    int n = 0;
    for (std::string_view item : kItems) {
        ++n;
        Json props = Json::object();
        props["crossAlign"] = "center";
        props["sizingH"] = "fill";
        props["stroke"] = "Border/Default";
        // A bottom line under each row, the last one included.
        props["strokeSides"] = pad(0, 0, 1, 0);
        // The layer takes the item's text as its name. Padding of 28 above and below a 58 line
        // makes a row 114 high.
        auto row = kit_stack_frame(t, *list, item, "horizontal", 48, pad(28, 0, 28, 0), std::move(props));
        if (!row) return fail(row.error());
        if (auto r = kit_text_plain(t, *row, fmt::format("{:02}", n), "Slide/Body", "Brand/Primary"); !r)
            return fail(r.error());
        if (auto r = kit_text(t, *row, item, "Slide/Body", "Text/Primary", Json{{"sizingH", "fill"}}); !r)
            return fail(r.error());
    }
    return {};
}

EngineResult<void> figure_slide(TemplateSession& t, NodeId page, NodeId footer) {
    auto content = slide_frame(t, page, "3 Figure", 2, false, true, footer);
    if (!content) return fail(content.error());
    // Tightens the 48 that `slide_frame` set, as the figure's own line is already 260 high.
    if (auto r = kit_set(t, *content, Json{{"gap", kit_number(8)}}); !r) return r;
    if (auto r = kit_text_plain(t, *content, "38,000", "Slide/Figure", "Brand/Primary"); !r)
        return fail(r.error());
    // The text fills the width but stops at 1100 of the 1680 available, so the sentence wraps into
    // shorter lines under the figure.
    if (auto r = kit_text(
            t, *content, "routes shared between June and September: three times as many as last summer",
            "Slide/Body", "Text/Secondary", wrap_text_props(Json{{"maxWidth", kit_number(1100)}}));
        !r)
        return fail(r.error());
    return {};
}

// Index 3 makes this the first slide of the second row, at x 0.
EngineResult<void> chart_slide(TemplateSession& t, NodeId page, NodeId footer) {
    auto content = slide_frame(t, page, "4 Chart", 3, false, true, footer);
    if (!content) return fail(content.error());
    if (auto r = kit_set(t, *content,
                         Json{{"crossAlign", "center"}, {"gap", kit_number(96)}, {"layout", "horizontal"}});
        !r)
        return r;
    // The words keep a fixed 620, so the card beside them, which fills, gets 1680 - 620 - 96 =
    // 964.
    auto words = kit_stack_frame(t, *content, "Words", "vertical", 32, kit_number(0),
                                 Json{{"sizingH", "fixed"}, {"width", kit_number(620)}});
    if (!words) return fail(words.error());
    if (auto r = kit_text(t, *words, "Walks peaked in week eight", "Slide/Heading", "Text/Primary",
                          wrap_text_props(Json::object()));
        !r)
        return fail(r.error());
    if (auto r = kit_text(t, *words,
                          "The long weekend filled every guided walk. Weeks nine and ten held most of it.",
                          "Slide/Body", "Text/Secondary", wrap_text_props(Json::object()));
        !r)
        return fail(r.error());
    Json props = Json::object();
    props["cornerRadius"] = kit_number(40);
    props["fill"] = "Surface/Page";
    props["height"] = kit_number(640);
    props["sizingH"] = "fill";
    props["sizingV"] = "fixed";
    auto card =
        kit_stack_frame(t, *content, "Walks per week", "vertical", 24, kit_number(48), std::move(props));
    if (!card) return fail(card.error());
    if (auto r = kit_text_plain(t, *card, "Walks per week", "Slide/Label", "Text/Primary"); !r)
        return fail(r.error());
    // `kit_chart` accents the highest value, here W8 at 0.95. The heading names week eight, so new
    // data must keep the two in agreement.
    constexpr KitChartPoint kWeeks[] = {{"W1", 0.30}, {"W2", 0.36}, {"W3", 0.44}, {"W4", 0.41},
                                        {"W5", 0.55}, {"W6", 0.63}, {"W7", 0.72}, {"W8", 0.95},
                                        {"W9", 0.84}, {"W10", 0.77}};
    return kit_chart(t, *card, 900, 440, kWeeks, "Slide/Label");
}

// A dark slide without a footer. The content stays vertical, with its gap cut from 48 to 24 to
// hold the mark and the two lines together.
EngineResult<void> closing_slide(TemplateSession& t, NodeId page) {
    auto content = slide_frame(t, page, "5 Closing", 4, true, false, 0);
    if (!content) return fail(content.error());
    if (auto r = kit_set(t, *content, Json{{"gap", kit_number(24)}}); !r) return r;
    if (auto r = kit_glyph(t, *content, kMountain, 96, "Brand/Accent"); !r) return fail(r.error());
    if (auto r = kit_text_plain(t, *content, "Thank you", "Slide/Title", "Text/On brand"); !r)
        return fail(r.error());
    if (auto r = kit_text(t, *content, "Questions and routes to walks@fellwick.example", "Slide/Body",
                          "Text/On brand", Json{{"opacity", kit_number(0.8)}});
        !r)
        return fail(r.error());
    return {};
}

}  // namespace

// The first failure ends the build and is returned as it is; layers made up to then stay in the
// session, and `build_template` hands out no document.
EngineResult<void> build_slides(TemplateSession& t) {
    // Styles come before layers because a style name is turned into an id when a layer is made. A
    // name not yet registered passes through unresolved.
    if (auto r = kit_paint_styles(t, template_base_paint_styles()); !r) return r;
    if (auto r = kit_text_styles(t, template_base_text_styles()); !r) return r;
    if (auto r = kit_text_styles(t, kSlideText); !r) return r;
    if (auto r = kit_rename_page(t, "Slides"); !r) return r;
    // Must be read before the next page is added: `kit_add_page` makes the new page current, and
    // the slides would then land beside the component.
    auto slides = kit_current_page(t);
    if (!slides) return fail(slides.error());
    auto components = kit_add_page(t, "Components");
    if (!components) return fail(components.error());
    // The footer goes on the second page, while its instances are placed on the first.
    auto footer = footer_component(t, *components);
    if (!footer) return fail(footer.error());
    if (auto r = title_slide(t, *slides); !r) return r;
    if (auto r = agenda_slide(t, *slides, *footer); !r) return r;
    if (auto r = figure_slide(t, *slides, *footer); !r) return r;
    if (auto r = chart_slide(t, *slides, *footer); !r) return r;
    return closing_slide(t, *slides);
}

}  // namespace brendosta::engine
