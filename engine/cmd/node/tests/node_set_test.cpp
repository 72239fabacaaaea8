/*
 * Each test builds a small document with DocBuilder, turns it into a Session, sends `node.set` to
 * it and then reads both the returned JSON and the stored node. `run` gives the result of a
 * command that succeeds, `expect_error` compares the message of a refused one, and
 * `execute_command` is called directly where just the start of a message is checked. Properties
 * reach the command either inside `props` or directly beside the ids, and the tests use both
 * shapes. Builder nodes are changed before `session()` is called, session nodes are read after it.
 */
#include <cmath>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/canvas/rotation_origin.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/json/paint_codec.h"
#include "model/text_format.h"

namespace brendosta::engine::testing {
namespace {

// The quotes are the curly U+201C and U+201D, so an expected warning written with plain quotes
// would not match.
std::string label(NodeId id, std::string_view name, std::string_view type) {
    return fmt::format("{} \u201c{}\u201d ({})", id, name, type);
}

TEST(NodeSet, NoPropertiesIsRefusedBeforeTheDocumentIsLookedAt) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    expect_error(s, "node.set", Json{{"ids", ids({r})}},
                 "invalid parameters for `node.set`: no properties given");
    // An empty `props` object counts as no properties and gives the same message as leaving it
    // out.
    expect_error(s, "node.set", Json{{"ids", ids({r})}, {"props", Json::object()}},
                 "invalid parameters for `node.set`: no properties given");
}

TEST(NodeSet, PropertiesWithoutPropsObjectLeaveTheIdsOut) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // The whole result is compared, so an `ids` list or a `warnings` entry beside `ok` would fail
    // the test.
    EXPECT_EQ(run(s, "node.set", Json{{"id", r}, {"opacity", 0.5}}), (Json{{"ok", true}}));
    EXPECT_FLOAT_EQ(node(s, r)->opacity, 0.5f);
}

TEST(NodeSet, AutoLayoutKeysSkipLayersThatCannotHaveALayout) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    NodeId r = b.rect("Rect", 0, 0);
    Session s = b.session();
    // The mixed list holds one layer that can take `gap` and one that cannot. The command still
    // succeeds: `gap` is dropped for the rectangle with a warning, while `opacity` reaches both
    // layers.
    Json out = run(s, "node.set", Json{{"ids", ids({r, f})}, {"props", {{"gap", 8}, {"opacity", 0.25}}}});
    EXPECT_EQ(out["warnings"], Json::array({"gap skipped on " + label(r, "Rect", "RECTANGLE") +
                                            ": only frames, components and instances have auto layout"}));
    EXPECT_EQ(node(s, f)->layout->gap, 8);
    EXPECT_FLOAT_EQ(node(s, f)->opacity, 0.25f);
    EXPECT_FLOAT_EQ(node(s, r)->opacity, 0.25f);

    // Alone, the rectangle meets the applier's own refusal.
    expect_error(
        s, "node.set", Json{{"ids", ids({r})}, {"gap", 8}},
        fmt::format("invalid parameters for `node.set`: `gap` is an auto layout property, and layer {} "
                    "\u201cRect\u201d is a RECTANGLE (only frames, components and instances have auto "
                    "layout)",
                    r));
}

TEST(NodeSet, TheSkipWarningNamesTenLayersAndCountsTheRest) {
    DocBuilder b;
    std::vector<NodeId> rects;
    // Twelve rectangles are two more than the warning names, which gives the "and 2 more" at its
    // end.
    for (int i = 0; i < 12; ++i)
        rects.push_back(b.rect(fmt::format("R{}", i), 0, 0));
    NodeId f = b.frame("F", 0, 0, 100, 100);
    Session s = b.session();
    // The ids go in with the frame first and the rectangles from R11 down to R0, but the warning
    // is expected to start at R0. Its order therefore does not follow the order of the request.
    Json list = Json::array({f});
    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
        list.push_back(*it);
    // Two layout keys are skipped on the same layers, and they share one warning that starts with
    // "padding, wrap" rather than getting one each.
    Json out = run(s, "node.set", Json{{"ids", list}, {"padding", 4}, {"wrap", true}});
    std::string labels;
    for (int i = 0; i < 10; ++i)
        labels += (i ? ", " : "") + label(rects[i], fmt::format("R{}", i), "RECTANGLE");
    EXPECT_EQ(out["warnings"],
              Json::array({"padding, wrap skipped on " + labels +
                           " and 2 more: only frames, components and instances have auto layout"}));
}

TEST(NodeSet, ARefusedKeyRestoresTheDocument) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // This keeps a handle on the current document, so that the check after the refusal can compare
    // object identity and not just equal content.
    const auto before = s.tabs[0].document;
    // `opacity` is valid here and would apply by itself; the unknown `foo` beside it makes the
    // whole command fail.
    auto res = execute_command(s, "node.set", Json{{"ids", ids({r})}, {"foo", 1}, {"opacity", 0.5}});
    ASSERT_FALSE(res);
    // Just the start is compared, because the list of known properties goes on after `opacity
    // (0-1), `.
    EXPECT_TRUE(
        res.error().text().starts_with("invalid parameters for `node.set`: unknown properties: foo (known: "
                                       "name, visible, locked, opacity (0-1), "))
        << res.error().text();
    // The same pointer means the session holds the very document it had before the command, not an
    // equal copy.
    EXPECT_EQ(s.tabs[0].document.get(), before.get());
    EXPECT_FLOAT_EQ(node(s, r)->opacity, 1.0f);
    // With both an unknown key and a bad value present, the bad value is the one reported.
    expect_error(s, "node.set", Json{{"ids", ids({r})}, {"foo", 1}, {"opacity", "x"}},
                 "invalid parameters for `node.set`: `opacity` must be a number");
}

TEST(NodeSet, ADirectEditEndsTheBindingOfThatValue) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    (*b.node(r).bound)["opacity"] = "VariableID:1";
    (*b.node(r).bound)["visible"] = "VariableID:2";
    // Both bindings are in the builder's node before the session is made from it, so the command
    // meets a layer that is already bound twice.
    Session s = b.session();
    run(s, "node.set", Json{{"ids", ids({r})}, {"opacity", 0.5}});
    // Only the entry for the edited value goes; the binding of `visible`, which the command did
    // not name, has to survive.
    EXPECT_FALSE(node(s, r)->bound->contains("opacity"));
    EXPECT_TRUE(node(s, r)->bound->contains("visible"));
}

TEST(NodeSet, RotationTurnsAboutTheMovedOrigin) {
    DocBuilder b;
    NodeId r = b.rect("R", 10, 10, 100, 50);
    Session s = b.session();
    // The selection is set first because `set_rotation_origin` is given a session and a point but
    // no layer.
    s.tabs[0].selection = {r};
    ASSERT_TRUE(set_rotation_origin(s, geom::Point{10, 10}));
    run(s, "node.set", Json{{"ids", ids({r})}, {"rotation", 90}});
    // The page transform maps the layer's own (0, 0) to its corner on the page. The rectangle's
    // centre is (60, 35), so a turn about the centre would carry that corner away from (10, 10),
    // and the two checks below tell the cases apart.
    const geom::Affine m = model::node_transform_to_page(doc_of(s), r);
    // The layer's corner was the origin and stays where it was.
    EXPECT_NEAR(m.apply(geom::Point{0, 0}).x, 10, 1e-9);
    EXPECT_NEAR(m.apply(geom::Point{0, 0}).y, 10, 1e-9);
    // The sign fixes the direction of a positive angle: a turn of 90 degrees the other way would
    // give +1.
    EXPECT_NEAR(m.b, -1, 1e-12);

    // With x given too, the applier's own rule (about the centre, then x) holds.
    run(s, "node.set", Json{{"ids", ids({r})}, {"rotation", 0}, {"x", 0}});
    // At rotation 0 the horizontal translation `e` is the x position itself, so it must equal the
    // requested 0.
    EXPECT_NEAR(node(s, r)->transform.e, 0, 1e-9);
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// Initialising this constant registers the environment before RUN_ALL_TESTS starts, as googletest
// requires. Googletest then owns the object and deletes it, so it must not be deleted here. The
// environment is global and covers the whole test program, not just the tests below.
const auto* const kFonts = ::testing::AddGlobalTestEnvironment(new BuiltInFontsOnly);

TEST(NodeSet, FontStylesTheFamilyLacksAreReported) {
    DocBuilder b;
    NodeId t = b.text("T", "abc");
    Session s = b.session();
    // Only a regular, a bold and their italics, and no weight axis.
    Json out =
        run(s, "node.set", Json{{"ids", ids({t})}, {"fontFamily", "Caladea"}, {"fontStyle", "Semi Bold"}});
    // This has to be an ASSERT, since the next line reads the first warning.
    ASSERT_EQ(out["warnings"].size(), 1u) << out.dump();
    const std::string warning = out["warnings"][0];
    EXPECT_TRUE(
        warning.starts_with("Caladea has no `Semi Bold` style: it draws in Bold, the nearest (it has: "))
        << warning;
    // The spellings differ in case, hyphen, underscore and space, yet each one is found among the
    // family's styles and brings no warning.
    for (std::string_view style : {"Bold", "bold-italic", "BOLD_ITALIC", "Bold Italic"})
        EXPECT_EQ(
            run(s, "node.set", Json{{"ids", ids({t})}, {"fontFamily", "Caladea"}, {"fontStyle", style}}),
            (Json{{"ok", true}}))
            << style;
    // A weight axis reaches the weight asked for; a family that is not there draws in a fallback.
    EXPECT_EQ(
        run(s, "node.set", Json{{"ids", ids({t})}, {"fontFamily", "Roboto"}, {"fontStyle", "Semi Bold"}}),
        (Json{{"ok", true}}));
    // The family is absent, so there is no style list to measure "Semi Bold" against and no
    // warning is expected.
    EXPECT_EQ(run(s, "node.set",
                  Json{{"ids", ids({t})}, {"fontFamily", "Nowhere Sans"}, {"fontStyle", "Semi Bold"}}),
              (Json{{"ok", true}}));
}

TEST(NodeSet, ANewFamilyKeepsTheNearestWeight) {
    DocBuilder b;
    NodeId t = b.text("T", "abc");
    std::get<model::Text>(b.node(t).kind)->style.font_style = "Semi Bold";
    Session s = b.session();
    run(s, "node.set", Json{{"ids", ids({t})}, {"fontFamily", "Caladea"}});
    EXPECT_EQ(std::get<model::Text>(node(s, t)->kind)->style.font_family, "Caladea");
    // Semi Bold weighs 600. Caladea offers 400 and 700, at distances of 200 and 100, so the bold
    // weight is taken.
    EXPECT_EQ(model::font_style_weight(std::get<model::Text>(node(s, t)->kind)->style.font_style), 700);
    // A family that cannot be found is still stored under the name given.
    run(s, "node.set", Json{{"ids", ids({t})}, {"fontFamily", "Nowhere Sans"}});
    EXPECT_EQ(std::get<model::Text>(node(s, t)->kind)->style.font_family, "Nowhere Sans");
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// Export settings with keys the record lacks are refused rather than stored as a default setting; the
// format reads in any letter case.
TEST(NodeSet, ExportSettingsWithUnknownKeysAreRefused) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // Each case pairs a setting with the key the message must name. A key inside a nested record
    // is reported with its path, such as `size.unit`.
    const struct {
        Json setting;
        std::string key;
    } refused[] = {
        {Json{{"format", "png"}, {"scale", 2}}, "scale"},
        {Json{{"format", "png"}, {"constraint", {{"type", "scale"}, {"value", 2}}}}, "constraint"},
        {Json{{"size", {{"by", "scale"}, {"value", 2}, {"unit", "x"}}}}, "size.unit"},
        {Json{{"print", {{"bleeds", 3}}}}, "print.bleeds"},
    };
    for (const auto& c : refused) {
        expect_error(s, "node.set", Json{{"id", r}, {"exports", Json::array({c.setting})}},
                     "invalid parameters for `node.set`: unknown key `" + c.key + "` in `exports`");
        // Checked after each case, so a refused setting cannot stay behind and hide in the next
        // one.
        EXPECT_TRUE(node(s, r)->exports().empty()) << c.key;
    }
    run(s, "node.set",
        Json{{"id", r},
             {"exports", Json::array({{{"format", "PNG"}, {"size", {{"by", "scale"}, {"value", 2}}}}})}});
    ASSERT_EQ(node(s, r)->exports().size(), 1u);
    EXPECT_EQ(node(s, r)->exports()[0].format, model::ExportFormat::png);
    EXPECT_EQ(node(s, r)->exports()[0].size, model::ExportSize(model::ExportScale{2}));
    // A new list replaces the old one. If it were appended, entry 0 would still be the PNG from
    // the command before.
    run(s, "node.set", Json{{"id", r}, {"exports", Json::array({{{"format", "Jpg"}}})}});
    EXPECT_EQ(node(s, r)->exports()[0].format, model::ExportFormat::jpg);
}

// A paint with a key its record lacks is refused by name rather than stored as a default paint.
TEST(NodeSet, PaintsWithUnknownKeysAreRefused) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    const std::vector<model::Paint> before = node(s, r)->fills;
    // The codec writes the paint, so the key added next is the only one that does not belong to
    // the record.
    Json paint = model::json::paint_to_value(model::paint_solid(model::Color{1, 0, 0, 1}));
    paint["colour"] = "#00FF00";
    for (const char* key : {"fills", "strokes"}) {
        expect_error(s, "node.set", Json{{"id", r}, {key, Json::array({paint})}},
                     std::string("invalid parameters for `node.set`: unknown key `colour` in `") + key + "`");
    }
    EXPECT_EQ(node(s, r)->fills, before);
    // The same paint passes once the extra key is gone, which shows that the key alone caused the
    // refusals above.
    paint.erase("colour");
    run(s, "node.set", Json{{"id", r}, {"fills", Json::array({paint})}});
    EXPECT_EQ(node(s, r)->fills, std::vector<model::Paint>{model::paint_solid(model::Color{1, 0, 0, 1})});
}

}  // namespace
}  // namespace brendosta::engine::testing
