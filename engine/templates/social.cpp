// One announcement in five post sizes. Every size inside a frame is a multiple of a unit taken from the
// frame's shorter side, so the five frames differ only by proportion and scale.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/templates/builders.h"
#include "engine/templates/kit_compositions.h"
#include "engine/templates/templates.h"

namespace brendosta::engine {
namespace {

using json::Json;

// One post: its label, its size, and where its frame's top left corner lies on the page.
struct SocialFormat {
    std::string_view name;
    double width, height, x, y;
};
// Neighbours are 120 apart: 1080 wide frames step by 1200. The banner sits under the link preview,
// at 630 + 120 = 750.
constexpr SocialFormat kFormats[] = {
    {"Square", 1080, 1080, 0, 0},         {"Portrait", 1080, 1350, 1200, 0}, {"Story", 1080, 1920, 2400, 0},
    {"Link preview", 1200, 630, 3600, 0}, {"Banner", 1500, 500, 3600, 750},
};

constexpr KitIcon kMountain{"Mountain", "M3 19 L9 7 L13 14 L16 10 L21 19 Z"};
constexpr std::string_view kBackground = "#174F41";
constexpr std::string_view kSoftText = "#CFE6DE";

// Lays out one post as words plus picture. The calls run in layer order, so the words precede the
// picture in the stack: left of it in a wide frame, above it otherwise.
EngineResult<void> format_frame(TemplateSession& t, NodeId page, const SocialFormat& f) {
    const double w = f.width, h = f.height;
    // A whole number, so most sizes derived from it stay tidy: 1080 gives 60, 630 gives 35, and
    // 500 gives 27.8, rounded to 28.
    const double u = std::round(std::min(w, h) / 18);
    // True for the link preview (1200 > 945) and the banner (1500 > 750); the square and the two
    // tall posts stack downwards.
    const bool wide = w > 1.5 * h;
    Json props = Json::object();
    props["clip"] = true;
    props["fill"] = kBackground;
    props["height"] = kit_number(h);
    props["sizingH"] = "fixed";
    props["sizingV"] = "fixed";
    props["width"] = kit_number(w);
    props["x"] = kit_number(f.x);
    props["y"] = kit_number(f.y);
    const std::string name =
        fmt::format("{} \u00b7 {} \u00d7 {}", f.name, kit_path_number(w), kit_path_number(h));
    auto frame =
        kit_stack_frame(t, page, name, wide ? "horizontal" : "vertical", 0, kit_number(0), std::move(props));
    if (!frame) return fail(frame.error());

    // Takes the space the picture leaves, and spreads its three groups: logo at the top, message
    // in the middle, action at the bottom.
    auto words =
        kit_stack_frame(t, *frame, "Words", "vertical", u, kit_number(1.2 * u),
                        Json{{"mainAlign", "spaceBetween"}, {"sizingH", "fill"}, {"sizingV", "fill"}});
    if (!words) return fail(words.error());
    auto logo = kit_stack_frame(t, *words, "Logo", "horizontal", 0.3 * u, kit_number(0),
                                Json{{"crossAlign", "center"}});
    if (!logo) return fail(logo.error());
    // Rounded so the icon keeps a whole size: with a unit of 28, 25.2 becomes 25.
    if (auto r = kit_icon(t, "frame", *logo, kMountain, 0, 0, std::round(0.9 * u), "Brand/Accent"); !r)
        return fail(r.error());
    if (auto r = kit_free_text(t, *logo, "Fellwick Trails", {0.62 * u, 0.9 * u}, "Semi Bold", "Text/On brand",
                               Json::object());
        !r)
        return fail(r.error());

    auto message =
        kit_stack_frame(t, *words, "Message", "vertical", 0.5 * u, kit_number(0), Json{{"sizingH", "fill"}});
    if (!message) return fail(message.error());
    if (auto r = kit_free_text(t, *message, "SUMMER TRAIL SERIES", {0.5 * u, 0.7 * u}, "Semi Bold",
                               "Brand/Accent", Json{{"letterSpacing", "8%"}});
        !r)
        return fail(r.error());
    const Json wrap = Json{{"sizingH", "fill"}, {"textAutoResize", "height"}};
    // A unit of 60 gives a headline of 108 on a line of 116.64. The line break in the text holds
    // the two sentences apart at any width.
    const double headline = 1.8 * u;
    if (auto r = kit_free_text(t, *message, "Six Saturdays.\nSix summits.", {headline, 1.08 * headline},
                               "Bold", "Text/On brand", wrap);
        !r)
        return fail(r.error());
    if (auto r = kit_free_text(t, *message, "Guided walks for every pace, starting 14 June.",
                               {0.6 * u, 0.9 * u}, "Regular", kSoftText, wrap);
        !r)
        return fail(r.error());

    auto action = kit_stack_frame(t, *words, "Action", "horizontal", 0.6 * u, kit_number(0),
                                  Json{{"crossAlign", "center"}});
    if (!action) return fail(action.error());
    Json padding = Json::array();
    // Top, right, bottom, left: 24 and 48 for a unit of 60. The radius of 999 exceeds half the
    // button's height in each format, so its ends come out round.
    for (double v : {0.4 * u, 0.8 * u, 0.4 * u, 0.8 * u})
        padding.push_back(kit_number(v));
    auto button = kit_stack_frame(t, *action, "Button", "horizontal", 0, std::move(padding),
                                  Json{{"cornerRadius", kit_number(999)}, {"fill", "Brand/Accent"}});
    if (!button) return fail(button.error());
    if (auto r = kit_free_text(t, *button, "Join the first walk", {0.55 * u, 0.8 * u}, "Semi Bold",
                               "Text/Primary", Json::object());
        !r)
        return fail(r.error());
    if (auto r = kit_free_text(t, *action, "fellwick.example", {0.5 * u, 0.8 * u}, "Medium", kSoftText,
                               Json::object());
        !r)
        return fail(r.error());

    // The wide posts give the picture 40% of the width, 480 of 1200. The others give it the full
    // width.
    const double pw = wide ? 0.4 * w : w;
    // A post taller than it is wide gives the picture 36% of its height, 691 of 1920 for the
    // story; the square gives 30%, 324 of 1080.
    const double ph = wide ? h : std::round(h * (h > w ? 0.36 : 0.3));
    // The picture also fills the frame across its stacking direction, so it follows if the frame
    // is resized.
    if (auto r = kit_landscape(t, *frame, "Picture", pw, ph,
                               wide ? Json{{"sizingV", "fill"}} : Json{{"sizingH", "fill"}});
        !r)
        return fail(r.error());
    return {};
}

}  // namespace

// Base styles go in first, since the frames name them. A frame that fails stops the loop, and
// later formats are not made.
EngineResult<void> build_social_posts(TemplateSession& t) {
    if (auto r = template_base_styles(t); !r) return r;
    if (auto r = kit_rename_page(t, "Posts"); !r) return r;
    auto page = kit_current_page(t);
    if (!page) return fail(page.error());
    for (const SocialFormat& f : kFormats)
        if (auto r = format_frame(t, *page, f); !r) return r;
    return {};
}

}  // namespace brendosta::engine
