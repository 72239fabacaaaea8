#include <gtest/gtest.h>

#include "format/fig/map/tests/fig_builder.h"
#include "format/fig/read_fig_file.h"
#include "format/native_archive.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;

// Two pages; a frame with a text of two styles and a rounded rectangle; a group; a component with a
// text property and an instance overriding it; a fill style on an internal page; an image fill.
FigBuilder design() {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Cover")}, {"backgroundColor", color(0.9f, 0.9f, 0.9f)}});
    b.add(2, "CANVAS", 0, "b", {{"name", str("Parts")}});
    b.add(3, "CANVAS", 0, "c", {{"name", str("Internal")}, {"internalOnly", flag(true)}});
    b.add(60, "RECTANGLE", 3, "a",
          {{"name", str("Brand/Blue")}, {"styleType", en("FILL")}, {"fillPaints", arr({solid(0, 0, 1)})}});
    b.add(10, "FRAME", 1, "a",
          {{"name", str("Card")},
           {"size", vec(200, 100)},
           {"transform", translate(100, 50)},
           {"fillPaints", arr({solid(1, 1, 1)})}});
    b.add(11, "TEXT", 10, "a",
          {{"name", str("Title")},
           {"size", vec(120, 30)},
           {"transform", translate(10, 10)},
           {"fontName", obj({{"family", str("Inter")}, {"style", str("SemiBold")}, {"postscript", str("")}})},
           {"fontSize", num(20)},
           {"maxLines", KiwiValue{std::int64_t{2}}},
           {"hyperlink", obj({{"url", str("https://example.org/card")}})},
           {"textData",
            obj({{"characters", str("Hello")},
                 {"characterStyleIDs", arr({uint(0), uint(0), uint(3), uint(3), uint(3)})},
                 {"styleOverrideTable", arr({obj({{"styleID", uint(3)}, {"fontSize", num(28)}})})}})}});
    const std::uint64_t png = b.blob({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                                      'R',  0,   0,   0,   2,    0,    0,    0,    3, 8, 6, 0,  0,   0});
    b.add(12, "ROUNDED_RECTANGLE", 10, "b",
          {{"size", vec(40, 40)},
           {"transform", translate(20, 50)},
           {"cornerRadius", num(8)},
           {"styleIdForFill", obj({{"guid", guid(1, 60)}})},
           {"strokePaints", arr({obj({{"type", en("IMAGE")},
                                      {"image", obj({{"hash", KiwiValue{KiwiBytes{{0xab, 0xcd}}}},
                                                     {"dataBlob", uint(png)}})}})})}});
    b.add(20, "FRAME", 1, "b",
          {{"name", str("Group")}, {"resizeToFit", flag(true)}, {"transform", translate(10, 10)}});
    b.add(21, "ELLIPSE", 20, "a", {{"size", vec(10, 10)}, {"transform", translate(5, 5)}});
    b.add(30, "SYMBOL", 2, "a",
          {{"name", str("Button")},
           {"size", vec(80, 30)},
           {"componentPropDefs",
            arr({obj({{"id", guid(5, 1)}, {"name", str("Label")}, {"type", en("TEXT")}})})}});
    b.add(
        31, "TEXT", 30, "a",
        {{"name", str("Label")},
         {"size", vec(60, 20)},
         {"textData", obj({{"characters", str("Press")}})},
         {"parameterConsumptionMap",
          obj({{"entries",
                arr({obj({{"variableField", en("TEXT_DATA")},
                          {"variableData",
                           obj({{"value", obj({{"propRefValue", obj({{"defId", guid(5, 1)}})}})}})}})})}})}});
    b.add(40, "INSTANCE", 2, "b",
          {{"size", vec(80, 30)},
           {"transform", translate(0, 100)},
           {"symbolData",
            obj({{"symbolID", guid(1, 30)},
                 {"symbolOverrides", arr({obj({{"guidPath", obj({{"guids", arr({guid(1, 31)})}})},
                                               {"textData", obj({{"characters", str("Go")}})}})})}})}});
    return b;
}

const model::Node& child(const model::Document& doc, model::NodeId parent, std::size_t i) {
    return *model::node_by_id(doc, model::node_by_id(doc, parent)->children.at(i));
}

TEST(ReadFigFile, ImportsTheDesign) {
    auto r = read_fig_file(design().file(), "design");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    EXPECT_EQ(doc.name, "design");
    ASSERT_EQ(doc.pages.size(), 2u);
    const model::Node& cover = *model::node_by_id(doc, doc.pages[0]);
    EXPECT_EQ(cover.name, "Cover");
    EXPECT_EQ(std::get<model::Page>(cover.kind).background, (model::Color{0.9f, 0.9f, 0.9f, 1}));
    EXPECT_EQ(doc.current_page, doc.pages[0]);

    const model::Node& card = child(doc, doc.pages[0], 0);
    EXPECT_EQ(card.name, "Card");
    EXPECT_EQ(card.transform, geom::Affine::translate(100, 50));
    EXPECT_EQ(card.width, 200);
    EXPECT_TRUE(card.clip);

    const model::Node& title = child(doc, card.id, 0);
    const auto& text = *std::get<model::Text>(title.kind);
    EXPECT_EQ(text.characters, "Hello");
    EXPECT_EQ(text.style.font_style, "Semi Bold");
    EXPECT_EQ(text.style.font_size, 20);
    EXPECT_EQ(text.style.link, "https://example.org/card");
    EXPECT_EQ(text.max_lines, 2u);
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].start, 2u);
    EXPECT_EQ(text.runs[0].end, 5u);
    EXPECT_EQ(text.runs[0].style.font_size, 28);

    const model::Node& rect = child(doc, card.id, 1);
    EXPECT_TRUE(model::is_kind<model::Rectangle>(rect.kind));
    EXPECT_EQ(rect.corners.radii[0], 8);
    EXPECT_EQ(rect.styles->fill, "1:60");
    ASSERT_EQ(rect.strokes.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<model::ImagePaint>(rect.strokes[0].kind));
    EXPECT_EQ(doc.images.size(), 1u);
    ASSERT_TRUE(doc.styles.find("1:60"));
    EXPECT_EQ(doc.styles.find("1:60")->name, "Brand/Blue");

    const model::Node& group = child(doc, doc.pages[0], 1);
    EXPECT_TRUE(model::is_kind<model::Group>(group.kind));
    // The group fits its child, which keeps its place on the page (10 + 5).
    EXPECT_EQ(group.transform, geom::Affine::translate(15, 15));
    EXPECT_EQ(child(doc, group.id, 0).transform, geom::Affine{});

    const model::Node& button = child(doc, doc.pages[1], 0);
    const auto& component = std::get<model::Component>(button.kind);
    (void)component;
    const model::Node& instance = child(doc, doc.pages[1], 1);
    ASSERT_TRUE(model::is_kind<model::Instance>(instance.kind));
    EXPECT_EQ(std::get<model::Instance>(instance.kind).component, button.id);
    EXPECT_EQ(std::get<model::Text>(child(doc, instance.id, 0).kind)->characters, "Go");
    EXPECT_EQ(child(doc, button.id, 0).prop_refs->at("characters"), "Label");
    EXPECT_EQ(r->notes, std::vector<std::string>{});
}

TEST(ReadFigFile, SavesAndReopensEqual) {
    auto r = read_fig_file(fig_zip(design().file(), R"({"file_name": " Spaced "})"), "design");
    ASSERT_TRUE(r) << load_error_text(r.error());
    EXPECT_EQ(r->document.name, " Spaced ");
    auto saved = write_native_document(r->document, std::nullopt);
    ASSERT_TRUE(saved) << load_error_text(saved.error());
    auto back = read_native_document(*saved);
    ASSERT_TRUE(back) << load_error_text(back.error());
    EXPECT_TRUE(model::same_saved_content(back->document, r->document));
}

KiwiValue colour_value(float r, float g, float b) {
    return obj({{"value", obj({{"colorValue", color(r, g, b)}})}, {"dataType", en("COLOR")}});
}
KiwiValue alias_to(std::uint64_t local) {
    return obj({{"value", obj({{"alias", obj({{"guid", guid(1, local)}})}})}, {"dataType", en("ALIAS")}});
}

// A collection of two modes, a colour variable with a value for each and an alias to it, bound to a
// fill; the second frame picks the dark mode.
TEST(ReadFigFile, VariablesWithTwoModesBoundToFills) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(70, "VARIABLE_SET", 1, "a",
          {{"name", str("Theme")},
           {"variableSetModes",
            arr({obj({{"id", guid(1, 71)}, {"name", str("Light")}, {"sortPosition", str("a")}}),
                 obj({{"id", guid(1, 72)}, {"name", str("Dark")}, {"sortPosition", str("b")}})})}});
    b.add(73, "VARIABLE", 70, "a",
          {{"name", str("Surface")},
           {"variableSetID", obj({{"guid", guid(1, 70)}})},
           {"variableResolvedType", en("COLOR")},
           {"sortPosition", str("a")},
           {"variableScopes", arr({en("ALL_FILLS"), en("STROKE")})},
           {"variableDataValues",
            obj({{"entries",
                  arr({obj({{"modeID", guid(1, 71)}, {"variableData", colour_value(1, 1, 1)}}),
                       obj({{"modeID", guid(1, 72)}, {"variableData", colour_value(0, 0, 0)}})})}})}});
    b.add(74, "VARIABLE", 70, "b",
          {{"name", str("Card")},
           {"variableSetID", obj({{"guid", guid(1, 70)}})},
           {"variableResolvedType", en("COLOR")},
           {"sortPosition", str("b")},
           {"variableDataValues",
            obj({{"entries", arr({obj({{"modeID", guid(1, 71)}, {"variableData", alias_to(73)}})})}})}});
    b.add(75, "VARIABLE", 70, "c",
          {{"variableSetID", obj({{"guid", guid(1, 99)}})}, {"variableResolvedType", en("COLOR")}});
    auto bound_fill = [](std::uint64_t variable) {
        return arr({obj(
            {{"type", en("SOLID")}, {"color", color(0.5f, 0.5f, 0.5f)}, {"colorVar", alias_to(variable)}})});
    };
    b.add(10, "RECTANGLE", 1, "b", {{"size", vec(10, 10)}, {"fillPaints", bound_fill(73)}});
    b.add(
        11, "FRAME", 1, "c",
        {{"size", vec(10, 10)},
         {"fillPaints", bound_fill(74)},
         {"variableModeBySetMap", obj({{"entries", arr({obj({{"variableSetID", obj({{"guid", guid(1, 70)}})},
                                                             {"variableModeID", guid(1, 72)}})})}})}});
    auto r = read_fig_file(b.file(), "vars");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    ASSERT_EQ(doc.variables.collections.size(), 1u);
    const model::Collection& theme = doc.variables.collections.front();
    EXPECT_EQ(theme.name, "Theme");
    ASSERT_EQ(theme.modes.size(), 2u);
    EXPECT_EQ(theme.modes[0].name, "Light");
    ASSERT_EQ(doc.variables.variables.size(), 2u);
    const model::Variable& surface = doc.variables.variables.front();
    EXPECT_EQ(surface.name, "Surface");
    EXPECT_EQ(surface.values.at("1:72"), model::VariableValue(model::ColorValue{{0, 0, 0, 1}}));
    EXPECT_EQ(surface.scopes, (std::optional<std::vector<std::string>>{{"ALL_FILLS", "STROKE_COLOR"}}));
    const model::Variable& card = *std::next(doc.variables.variables.begin());
    // The one mode given stands for the other.
    EXPECT_EQ(card.values.at("1:72"), model::VariableValue(model::AliasValue{"1:73"}));

    const model::Node& rect = child(doc, doc.pages[0], 0);
    EXPECT_EQ(rect.bound->at("fill"), "1:73");
    const model::Node& frame = child(doc, doc.pages[0], 1);
    EXPECT_EQ(frame.bound->at("fill"), "1:74");
    EXPECT_EQ(frame.var_modes->at("1:70"), "1:72");
    EXPECT_EQ(r->notes, std::vector<std::string>{});
}

// A flow: the start screen navigates to the second with a slide, and a key opens a link.
TEST(ReadFigFile, PrototypeFlow) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Flow")}});
    auto slide = obj({{"connectionType", en("INTERNAL_NODE")},
                      {"transitionNodeID", guid(1, 20)},
                      {"transitionType", en("SLIDE_FROM_LEFT")},
                      {"transitionDuration", num(0.45f)},
                      {"easingType", en("IN_CUBIC")}});
    auto link = obj({{"connectionType", en("URL")}, {"connectionURL", str("https://example.org")}});
    b.add(
        10, "FRAME", 1, "a",
        {{"name", str("Start")},
         {"size", vec(100, 100)},
         {"prototypeStartingPoint", obj({{"name", str("Main flow")}, {"position", str("a")}})},
         {"scrollDirection", en("VERTICAL")},
         {"prototypeInteractions",
          arr({obj({{"event", obj({{"interactionType", en("ON_CLICK")}})}, {"actions", arr({slide})}}),
               obj({{"event", obj({{"interactionType", en("ON_KEY_DOWN")},
                                   {"keyTrigger", obj({{"keyCodes", arr({KiwiValue{std::int64_t{17}},
                                                                         KiwiValue{std::int64_t{16}},
                                                                         KiwiValue{std::int64_t{75}}})}})}})},
                    {"actions", arr({link})}}),
               obj({{"event", obj({{"interactionType", en("MOUSE_IN")}, {"transitionTimeout", num(0.8f)}})},
                    {"actions", arr({obj({{"connectionType", en("BACK")}})})}})})}});
    b.add(20, "FRAME", 1, "b",
          {{"name", str("Second")}, {"size", vec(100, 100)}, {"transform", translate(200, 0)}});
    auto r = read_fig_file(b.file(), "flow");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    const auto& page = std::get<model::Page>(model::node_by_id(doc, doc.pages[0])->kind);
    const model::Node& start = child(doc, doc.pages[0], 0);
    const model::Node& second = child(doc, doc.pages[0], 1);
    ASSERT_EQ(page.flows.size(), 1u);
    EXPECT_EQ(page.flows[0].name, "Main flow");
    EXPECT_EQ(page.flows[0].start, start.id);
    EXPECT_EQ(start.overflow, model::Overflow::vertical);
    ASSERT_EQ(start.interactions.size(), 3u);
    const model::Interaction& click = start.interactions[0];
    EXPECT_TRUE(std::holds_alternative<model::OnClick>(click.trigger));
    ASSERT_EQ(click.actions.size(), 1u);
    EXPECT_EQ(std::get<model::Navigate>(click.actions[0].kind).dest, second.id);
    EXPECT_EQ(click.transition, model::Transition(model::SlideIn{model::Direction::right}));
    EXPECT_EQ(click.duration_ms, 450u);
    EXPECT_EQ(click.easing, model::Easing(model::EaseIn{}));
    EXPECT_EQ(std::get<model::KeyPress>(start.interactions[1].trigger).key, "Ctrl+Shift+K");
    EXPECT_EQ(std::get<model::OpenUrl>(start.interactions[1].actions[0].kind).url, "https://example.org");
    EXPECT_TRUE(std::holds_alternative<model::MouseEnter>(start.interactions[2].trigger));
    EXPECT_EQ(start.interactions[2].delay_ms, 800u);
    EXPECT_EQ(r->notes, std::vector<std::string>{});
}

TEST(ReadFigFile, LibraryLayersLiveOnTheHiddenPage) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(2, "CANVAS", 0, "b", {{"internalOnly", flag(true)}});
    b.add(30, "SYMBOL", 2, "a", {{"name", str("Library button")}});
    b.add(31, "RECTANGLE", 30, "a", {{"name", str("Shape")}});
    b.add(40, "INSTANCE", 1, "a", {{"symbolData", obj({{"symbolID", guid(1, 30)}})}});
    auto r = read_fig_file(b.file(), "lib");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    const auto library = model::existing_library_components_page(doc);
    ASSERT_TRUE(library);
    const model::Node& main = child(doc, *library, 0);
    EXPECT_EQ(main.name, "Library button");
    EXPECT_EQ(child(doc, main.id, 0).name, "Shape");
    const model::Node& instance = child(doc, doc.pages[0], 0);
    EXPECT_EQ(std::get<model::Instance>(instance.kind).component, main.id);
    EXPECT_EQ(child(doc, instance.id, 0).name, "Shape");
}

TEST(ReadFigFile, DamagedFilesFailWithAFigTextOrImport) {
    const std::string good = design().file();
    std::vector<std::string> damaged;
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{12}, std::size_t{20},
                            good.size() / 2, good.size() - 1})
        damaged.push_back(good.substr(0, cut));
    for (std::size_t at = 12; at < good.size(); at += 7) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        damaged.push_back(std::move(flipped));
    }
    const std::string zip = fig_zip(good);
    for (std::size_t cut : {zip.size() / 3, zip.size() - 10})
        damaged.push_back(zip.substr(0, cut));
    for (const std::string& data : damaged) {
        auto r = read_fig_file(data, "x");
        if (!r) {
            const std::string text = load_error_text(r.error());
            EXPECT_TRUE(text.find(".fig file: ") != std::string::npos ||
                        text.find("canvas.fig") != std::string::npos)
                << text;
        }
    }
    auto r = read_fig_file(good.substr(0, 12), "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(load_error_text(r.error()),
              "not a valid Pelto file: .fig file: canvas.fig needs a schema and a message chunk");
}

}  // namespace
}  // namespace brendosta::format::fig
