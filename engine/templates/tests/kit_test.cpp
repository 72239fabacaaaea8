// The toolkit through real commands on an off-screen session: what each operation sends, how it reads
// results back, and how style names become style ids.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "engine/templates/tests/template_fixture.h"
#include "engine/templates/wireframe.h"
#include "model/json/colour_codec.h"

namespace brendosta::engine::testing {
namespace {

// Compares JSON by value, and keeps the expectations below short.
bool same(const Json& a, const Json& b) {
    return json::json_value_eq(a, b);
}

// The fake command's reply. A handler receives just the session and its parameters, so a case
// hands over its answer through this variable, set before the command runs.
Json answer_of_test_command;
CommandResult answer_command(Session&, const Json&) {
    return answer_of_test_command;
}

// A single layer still travels as a list of ids, and the properties are passed on as given.
TEST(Kit, SetSendsTheIdAndTheProps) {
    TemplateSession t = fresh_template_session();
    NodeId page = must(kit_current_page(t));
    NodeId r = must(kit_rect(t, page, "R", KitRect{10, 20, 300, 200}, Json::object()));
    // Taken after the rectangle is made, so that its creation is not counted.
    const std::size_t from = t.session.journal.size();
    must(kit_set(t, r, Json{{"opacity", 0.5}}));
    auto sent = sent_since(t, from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "node.set");
    EXPECT_TRUE(same(sent[0].second,
                     Json{{"ids", Json::array({json::json_uint(r)})}, {"props", Json{{"opacity", 0.5}}}}))
        << sent[0].second.dump();
    EXPECT_FLOAT_EQ(node_of(doc_of(t), r).opacity, 0.5f);
}

TEST(Kit, ShapeSendsItsBoxAtTheTopLevelAndNeverSelects) {
    TemplateSession t = fresh_template_session();
    NodeId page = must(kit_current_page(t));
    const std::size_t from = t.session.journal.size();
    NodeId r = must(kit_rect(t, page, "R", KitRect{10, 20, 300, 200}, Json::object()));
    // The box, name and parent stand beside `props`, not inside it, and the caller's empty
    // properties stay empty.
    const Json p = sent_since(t, from)[0].second;
    EXPECT_TRUE(same(p, Json{{"height", 200.0},
                             {"name", "R"},
                             {"parent", json::json_uint(page)},
                             {"props", Json::object()},
                             {"select", false},
                             {"type", "rectangle"},
                             {"width", 300.0},
                             {"x", 10.0},
                             {"y", 20.0}}))
        << p.dump();
    // `select` is sent as false, so building a template leaves no layer selected.
    EXPECT_TRUE(t.session.tabs[0].selection.empty());
    // The x of the box arrives as the horizontal offset of the layer's transform.
    EXPECT_EQ(node_of(doc_of(t), r).transform.e, 10);
}

TEST(Kit, RunForIdReadsNumbersAndTextsAndRefusesTheRest) {
    // The real commands plus one more row, so the session keeps working normally while
    // `test.answer` returns whatever a case needs.
    std::vector<CommandRecord> rows = build_command_list();
    rows.push_back({"test.answer", "Answer", "{}", answer_command, false});
    // Declared before the session, and so destroyed after it: the session holds a bare pointer to
    // this registry.
    CommandRegistry registry(rows);
    TemplateSession t = fresh_template_session();
    t.session.registry = &registry;
    struct Case {
        Json answer;
        // Empty when the answer must be refused.
        std::optional<NodeId> id;
    };
    // An id may be a number or text, and text may have spaces around it and a `page:` prefix. A
    // missing id, a negative or fractional number, a word, and an answer that is not an object are
    // all refused, even the bare text "17".
    const Case cases[] = {
        {Json{{"id", json::json_uint(17)}}, 17},
        {Json{{"id", "17"}}, 17},
        {Json{{"id", " page:17 "}}, 17},
        {Json{{"ok", true}}, std::nullopt},
        {Json{{"id", json::json_int(-3)}}, std::nullopt},
        {Json{{"id", 1.5}}, std::nullopt},
        {Json{{"id", "seventeen"}}, std::nullopt},
        {Json("17"), std::nullopt},
    };
    for (const Case& c : cases) {
        answer_of_test_command = c.answer;
        auto id = kit_run_for_id(t, "test.answer", Json::object());
        if (c.id) {
            ASSERT_TRUE(id) << c.answer.dump();
            EXPECT_EQ(*id, *c.id);
        } else {
            ASSERT_FALSE(id) << c.answer.dump();
            // The error names the command that ran, since the answer itself offers nothing to
            // report.
            EXPECT_EQ(id.error().text(), "`test.answer` made no layer");
        }
    }
}

TEST(Kit, CreateFailsWithTheCommandsOwnError) {
    TemplateSession t = fresh_template_session();
    NodeId page = must(kit_current_page(t));
    // The same bad path sent straight to the command gives the expected error without copying its
    // wording into the test. The helper must return it unchanged.
    auto direct =
        execute_command(t.session, "node.create",
                        Json{{"parent", json::json_uint(page)}, {"path", "nonsense"}, {"type", "vector"}});
    ASSERT_FALSE(direct);
    auto made = kit_path(t, page, "V", "nonsense", Json::object());
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), direct.error());
}

// `id` is the layer that reacts and `dest` the one it leads to, so swapping the two arguments
// would reverse the link. Action, transition and the 200 ms duration are filled in by the helper.
TEST(Kit, InteractionSendsANavigationWithADissolve) {
    TemplateSession t = fresh_template_session();
    NodeId page = must(kit_current_page(t));
    NodeId a = must(kit_frame(t, page, "A", KitRect{0, 0, 100, 100}, Json::object()));
    NodeId b = must(kit_frame(t, page, "B", KitRect{200, 0, 100, 100}, Json::object()));
    const std::size_t from = t.session.journal.size();
    must(kit_interaction(t, a, b));
    const auto sent = sent_since(t, from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "proto.interaction.add");
    const Json want = Json{{"action", Json{{"dest", json::json_uint(b)}, {"type", "navigate"}}},
                           {"durationMs", json::json_uint(200)},
                           {"id", json::json_uint(a)},
                           {"transition", Json{{"type", "dissolve"}}}};
    EXPECT_TRUE(same(sent[0].second, want)) << sent[0].second.dump();
}

TEST(Kit, MergePropsIsShallowAndKeepsANonObjectBase) {
    struct Case {
        Json base, extra, want;
    };
    // The first case shows the merge is shallow: `b` is replaced whole and loses `x`. An extra
    // that is not an object is ignored, and a base that is not one comes back untouched.
    const Case cases[] = {
        {Json{{"a", 1}, {"b", Json{{"x", 1}}}}, Json{{"b", Json{{"y", 2}}}, {"c", 3}},
         Json{{"a", 1}, {"b", Json{{"y", 2}}}, {"c", 3}}},
        {Json{{"a", 1}}, Json(5), Json{{"a", 1}}},
        {Json(5), Json{{"a", 1}}, Json(5)},
        {Json::object(), Json::object(), Json::object()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(merge_props(c.base, c.extra), c.want)) << c.base.dump() << " + " << c.extra.dump();
}

TEST(Kit, TextStylesStopAtTheFirstRefusal) {
    TemplateSession t = fresh_template_session();
    // The fifth row has an empty name and is refused. The four before it stay registered, and "F"
    // is never tried.
    const KitTextStyle rows[] = {{"A", "Bold", 10, 12}, {"B", "Bold", 10, 12}, {"C", "Bold", 10, 12},
                                 {"D", "Bold", 10, 12}, {"", "Bold", 10, 12},  {"F", "Bold", 10, 12}};
    // A second session provides the expected error, so that `t` holds nothing but what the helper
    // made.
    TemplateSession probe = fresh_template_session();
    auto direct = execute_command(probe.session, "style.create",
                                  Json{{"name", ""}, {"type", "text"}, {"value", Json{{"fontSize", 10.0}}}});
    ASSERT_FALSE(direct);
    auto r = kit_text_styles(t, rows);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), direct.error());
    EXPECT_EQ(styles_of_kind(doc_of(t), 1), 4u);
    ASSERT_EQ(t.style_ids.size(), 4u);
    // Each style that was made is recorded under its name with the id the document gave it, even
    // though the run ended in an error.
    for (const model::Style& s : doc_of(t).styles)
        EXPECT_EQ(t.style_ids.at(s.name), s.id);
}

// Follows one row, `Display` at 48 on 56, from the table into the stored style and on into a text
// that uses it.
TEST(Kit, TextStylesCarryTheirSizeStyleAndLineHeightToTheirTexts) {
    TemplateSession t = fresh_template_session();
    must(template_base_styles(t));
    NodeId page = must(kit_current_page(t));
    NodeId text = must(kit_text_plain(t, page, "Big", "Display", "Text/Primary"));
    for (const model::Style& s : doc_of(t).styles)
        if (s.name == "Display") {
            const model::TextStyle& style = std::get<model::StyleText>(s.kind).style;
            EXPECT_EQ(style.font_size, 48);
            EXPECT_EQ(style.font_style, "Bold");
            EXPECT_EQ(style.line_height, model::LineHeight(model::LineHeightPixels{56}));
        }
    const auto& data = std::get<model::Text>(node_of(doc_of(t), text).kind);
    EXPECT_EQ(data->style.font_size, 48);
    EXPECT_EQ(data->style.font_style, "Bold");
    // One line of text is as high as its line height, 56, not its font size of 48.
    EXPECT_EQ(node_of(doc_of(t), text).height, 56);
}

TEST(Kit, StyleNamesBecomeStyleIdsOnlyWhereAPropertyTakesAStyle) {
    TemplateSession t = fresh_template_session();
    // No styles exist yet, so the name has no id and passes through as written. This is why
    // builders register styles before making layers.
    const Json before = kit_resolve_styles(t, Json{{"fill", "Brand/Primary"}});
    EXPECT_TRUE(same(before, Json{{"fill", "Brand/Primary"}}));
    must(template_base_styles(t));
    const std::string primary = t.style_ids.at("Brand/Primary");
    const std::string label = t.style_ids.at("Label/M");
    // Five properties, three outcomes. `fill` changes its key to `fillStyle` and takes the id;
    // `textStyle` keeps its key and takes the id; the rest stay as they are. `#1F6F5C` is the very
    // colour of `Brand/Primary`, yet it is not matched, because styles are found by name and not
    // by value.
    const Json got = kit_resolve_styles(t, Json{{"fill", "Brand/Primary"},
                                                {"fills", Json::array({"Brand/Primary"})},
                                                {"name", "Brand/Primary"},
                                                {"stroke", "#1F6F5C"},
                                                {"textStyle", "Label/M"}});
    EXPECT_TRUE(same(got, Json{{"fillStyle", primary},
                               {"fills", Json::array({"Brand/Primary"})},
                               {"name", "Brand/Primary"},
                               {"stroke", "#1F6F5C"},
                               {"textStyle", label}}))
        << got.dump();
    // Properties that are not an object are returned as they came.
    EXPECT_TRUE(same(kit_resolve_styles(t, Json(3)), Json(3)));
}

TEST(Kit, StackDefaultsAndWhatTheCallerReplaces) {
    TemplateSession t = fresh_template_session();
    must(template_base_styles(t));
    NodeId page = must(kit_current_page(t));
    const std::size_t from = t.session.journal.size();
    must(kit_stack_frame(t, page, "Actions", "horizontal", 8, kit_number(0), Json{{"fill", "Surface/Card"}}));
    must(kit_stack_frame(t, page, "Plain", "vertical", 4, kit_number(0), Json{{"sizingH", "fixed"}}));
    const auto sent = sent_since(t, from);
    ASSERT_EQ(sent.size(), 2u);
    // What a stack gets unasked: no clipping, and both sizes hugging the contents. Gap, layout and
    // padding come from the arguments, and the fill name has been resolved to a style id.
    const Json want = Json{{"clip", false},   {"fillStyle", t.style_ids.at("Surface/Card")},
                           {"gap", 8.0},      {"layout", "horizontal"},
                           {"padding", 0.0},  {"sizingH", "hug"},
                           {"sizingV", "hug"}};
    EXPECT_TRUE(same(sent[0].second["props"], want)) << sent[0].second.dump();
    EXPECT_EQ(sent[0].second["name"], "Actions");
    const Json& plain = sent[1].second["props"];
    // Without a fill the helper sends an empty list of fills, so the frame is transparent. The
    // first stack had a fill and carries no such key.
    EXPECT_TRUE(same(plain["fills"], Json::array()));
    // The caller's value wins for the key it names; the other direction keeps its default.
    EXPECT_EQ(plain["sizingH"], "fixed");
    EXPECT_EQ(plain["sizingV"], "hug");
    // A gap that is no number travels as null, and the command's refusal comes back unchanged.
    EXPECT_TRUE(kit_number(std::numeric_limits<double>::quiet_NaN()).is_null());
    EXPECT_TRUE(kit_number(std::numeric_limits<double>::infinity()).is_null());
    // An infinite gap stands in for a miscalculated size: it reaches the command as null and is
    // refused there by name.
    auto refused = kit_stack_frame(t, page, "Gapless", "vertical", std::numeric_limits<double>::infinity(),
                                   kit_number(0), Json::object());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "invalid parameters for `node.create`: `gap` must be a number");
}

TEST(Kit, TextNamesItselfAfterItsCharacters) {
    TemplateSession t = fresh_template_session();
    must(template_base_styles(t));
    NodeId page = must(kit_current_page(t));
    const std::size_t from = t.session.journal.size();
    NodeId id = must(kit_text_plain(t, page, "Start free", "Label/M", "Text/On brand"));
    const Json p = sent_since(t, from)[0].second;
    // No name is sent; the layer is called after its characters when it is created.
    EXPECT_FALSE(p.contains("name"));
    // The style arguments are all the properties a plain text needs, both as ids.
    EXPECT_TRUE(same(p["props"], Json{{"fillStyle", t.style_ids.at("Text/On brand")},
                                      {"textStyle", t.style_ids.at("Label/M")}}));
    EXPECT_EQ(node_of(doc_of(t), id).name, "Start free");
    EXPECT_EQ(node_of(doc_of(t), id).styles->text, t.style_ids.at("Label/M"));
}

TEST(Kit, IconAtItsOwnSizeTakesThreeCommandsAndAnyOtherFour) {
    // The glyph is drawn on a 24 unit grid. 24 needs no scaling, while 20 and 96 test shrinking
    // and enlarging.
    for (double size : {24.0, 20.0, 96.0}) {
        // A new session for each size, so neither the counts nor the layers of one run reach the
        // next.
        TemplateSession t = fresh_template_session();
        NodeId page = must(kit_current_page(t));
        const std::size_t from = t.session.journal.size();
        KitIconIds ids =
            must(kit_icon(t, "frame", page, KitIcon{"Plus", "M12 5 V19 M5 12 H19"}, 0, 0, size, "#000000"));
        const auto sent = sent_since(t, from);
        // At a size other than 24 one more command is sent to bring the drawing to scale.
        EXPECT_EQ(sent.size(), size == 24 ? 3u : 4u) << size;
        const model::Document& doc = doc_of(t);
        EXPECT_EQ(node_of(doc, ids.icon).name, "Plus");
        EXPECT_DOUBLE_EQ(node_of(doc, ids.icon).width, size);
        EXPECT_DOUBLE_EQ(node_of(doc, ids.icon).height, size);
        EXPECT_EQ(node_of(doc, ids.glyph).name, "Glyph");
        // The path runs from 5 to 19, 14 units across. At 20 that is 11.67 and at 96 it is 56, so
        // the glyph scales together with its frame.
        EXPECT_NEAR(node_of(doc, ids.glyph).width, 14 * size / 24, 1e-9) << size;
        // The frame is sent first and the vector second. The glyph is a stroke with round ends and
        // joins, and its empty fills keep the outline from being filled in.
        const Json& vector = sent[1].second["props"];
        EXPECT_EQ(vector["strokeCap"], "round");
        EXPECT_EQ(vector["strokeJoin"], "round");
        EXPECT_TRUE(same(vector["fills"], Json::array()));
    }
}

TEST(Kit, ColourStopsAndTheCardShadow) {
    const Json white = kit_color_stop(0.5, "#FFFFFF");
    EXPECT_TRUE(same(
        white, Json{{"color", model::json::color_to_value(model::Color{1, 1, 1, 1})}, {"position", 0.5}}));
    // Text that cannot be read as a colour gives opaque black and no error, so a mistyped stop
    // shows up as black in the gradient.
    const Json black = kit_color_stop(1, "not a colour");
    EXPECT_TRUE(same(black["color"], model::json::color_to_value(model::Color{0, 0, 0, 1})));
    // Compared as text, which also fixes the key order and the way the numbers are written, not
    // just their values.
    EXPECT_EQ(kit_drop_shadow().dump(),
              R"([{"color":"#14201C14","offset":[0,4],"radius":16,"type":"dropShadow"}])");
}

TEST(Kit, VariablesPairValuesWithModesByPosition) {
    TemplateSession t = fresh_template_session();
    constexpr std::string_view modes[] = {"Light", "Dark"};
    // The second variable has a value for the first mode alone.
    const KitVariable vars[] = {{"Surface", "color", {Json("#FFFFFF"), Json("#121816")}},
                                {"Only light", "color", {Json("#000000")}}};
    const std::size_t from = t.session.journal.size();
    must(kit_variables(t, "Theme", modes, vars));
    const auto sent = sent_since(t, from);
    // One command for the collection and one for each variable.
    ASSERT_EQ(sent.size(), 3u);
    // Values are matched to modes by position: the first belongs to Light, the second to Dark. A
    // missing trailing value leaves its mode out of the object and does not send a null.
    EXPECT_TRUE(same(sent[1].second["values"], Json{{"Dark", "#121816"}, {"Light", "#FFFFFF"}}));
    EXPECT_TRUE(same(sent[2].second["values"], Json{{"Light", "#000000"}}));
    EXPECT_EQ(doc_of(t).variables.variables.size(), 2u);
}

TEST(Kit, ComponentPropertyAddsOnceAndBindsTheRest) {
    TemplateSession t = fresh_template_session();
    NodeId page = must(kit_current_page(t));
    NodeId c = must(kit_stack(t, "component", page, "C", "vertical", 0, kit_number(0), Json::object()));
    // Three text layers that will share one property.
    std::vector<NodeId> texts;
    for (int i = 0; i < 3; ++i)
        texts.push_back(must(kit_free_text(t, c, "Hi", {12, 16}, "Regular", "#000000", Json::object())));
    std::size_t from = t.session.journal.size();
    must(kit_component_property(t, c, "Label", "Hi", std::span<const NodeId>()));
    // With no layers there is nothing to attach the property to, so no command is sent and the
    // call still succeeds.
    EXPECT_TRUE(sent_since(t, from).empty());
    must(kit_component_property(t, c, "Label", "Hi", texts));
    const auto sent = sent_since(t, from);
    // The property is added with the first text, and the other two are then bound to it. Adding it
    // for each text would make three separate properties.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].first, "component.addProperty");
    EXPECT_EQ(sent[1].first, "component.bindProperty");
    EXPECT_EQ(sent[2].first, "component.bindProperty");
    // Moved on so that the next count covers the instance alone. Without overrides or properties,
    // a single command makes it.
    from = t.session.journal.size();
    must(kit_instance(t, c, page, Json::object(), Json::object()));
    ASSERT_EQ(sent_since(t, from).size(), 1u);
    EXPECT_EQ(sent_since(t, from)[0].first, "instance.create");
}

TEST(Kit, AddPageAnswersTheNewCurrentPage) {
    TemplateSession t = fresh_template_session();
    NodeId page = must(kit_add_page(t, "Second"));
    // The new page becomes the session's current one. A caller that still needs the earlier page
    // must ask for it before adding this one.
    EXPECT_EQ(page, t.session.tabs[0].page);
    EXPECT_EQ(node_of(doc_of(t), page).name, "Second");
    // Points past the single open tab. The lookup must answer with an error and not read outside
    // the list.
    t.session.active = 5;
    auto none = kit_current_page(t);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(), "no open document");
}

TEST(Kit, WireLineKeepsItsBoxWhateverTheCallerSets) {
    TemplateSession t = fresh_template_session();
    // The one style a wire line refers to by name, so the full wireframe palette is not needed.
    constexpr KitPaintStyle greys[] = {{"Wire/Line", "#C4C4C4"}};
    must(kit_paint_styles(t, greys));
    NodeId page = must(kit_current_page(t));
    NodeId plain = must(wire_line(t, page, Json::object()));
    // Replaces the two properties that a caller may change, the radius and the fill.
    NodeId red = must(wire_line(t, page, Json{{"cornerRadius", 2.0}, {"fill", "#FF0000"}}));
    // Taken after both lines are made, so the two lookups below read the same finished state.
    const model::Document* doc = &doc_of(t);
    const model::Node& a = node_of(*doc, plain);
    EXPECT_EQ(a.name, "Line");
    // The box is 120 by 8 at the origin in both cases. The default radius of 4, half the height,
    // gives round ends.
    EXPECT_EQ(a.width, 120);
    EXPECT_EQ(a.height, 8);
    EXPECT_EQ(a.transform.e, 0);
    EXPECT_EQ(a.transform.f, 0);
    EXPECT_EQ(a.corners.radii[0], 4);
    EXPECT_EQ(a.styles->fill, t.style_ids.at("Wire/Line"));
    const model::Node& b = node_of(*doc, red);
    EXPECT_EQ(b.width, 120);
    EXPECT_EQ(b.height, 8);
    EXPECT_EQ(b.corners.radii[0], 2);
    // A hex fill takes the place of the style, so the layer is left with no fill style id.
    EXPECT_FALSE(b.styles->fill);
}

}  // namespace
}  // namespace brendosta::engine::testing
