/*
 * Builds whole fig files in memory with FigBuilder, reads them through read_fig_file and compares
 * the resulting model::Document and its notes. The number given to add() becomes the layer's local
 * id, and other layers refer to it as guid(1, number) or, in the model, as "1:number". Notes list
 * what the import skipped or replaced, so an empty list is itself a check that nothing was lost.
 * The design() file serves the import, the save-and-reopen and the damage tests, so a change to it
 * reaches all three.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include "format/fig/map/tests/fig_builder.h"

#include "format/fig/read_fig_file.h"
#include "format/native_archive.h"
#include "format/tests/images_fixture.h"
#include "format/zip.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;

// Two pages; a frame with a text of two styles and a rounded rectangle; a group; a component with a
// text property and an instance overriding it; a fill style on an internal page; an image fill.
FigBuilder design() {
    FigBuilder b;
    // The document is the root and has no parent.
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Cover")}, {"backgroundColor", color(0.9f, 0.9f, 0.9f)}});
    b.add(2, "CANVAS", 0, "b", {{"name", str("Parts")}});
    // An internal page does not show up among the document's pages, which is why the import test
    // finds two pages for three canvases.
    b.add(3, "CANVAS", 0, "c", {{"name", str("Internal")}, {"internalOnly", flag(true)}});
    // A layer with a styleType defines a style and is not drawn. The rounded rectangle below names
    // it by guid(1, 60).
    b.add(60, "RECTANGLE", 3, "a",
          {{"name", str("Brand/Blue")}, {"styleType", en("FILL")}, {"fillPaints", arr({solid(0, 0, 1)})}});
    b.add(10, "FRAME", 1, "a",
          {{"name", str("Card")},
           {"size", vec(200, 100)},
           {"transform", translate(100, 50)},
           {"fillPaints", arr({solid(1, 1, 1)})}});
    // The five style ids go with the five letters of Hello: 0 keeps the layer's own size of 20,
    // and 3 looks up the override of 28. The import turns this into a single run from 2 up to, but
    // not including, 5.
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
    // The blob has to be added before the rectangle, because the image paint needs its index.
    const std::uint64_t png = b.blob({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                                      'R',  0,   0,   0,   2,    0,    0,    0,    3, 8, 6, 0,  0,   0});
    // The fill comes by reference from the style, while the stroke carries an image with both a
    // hash and a blob.
    b.add(12, "ROUNDED_RECTANGLE", 10, "b",
          {{"size", vec(40, 40)},
           {"transform", translate(20, 50)},
           {"cornerRadius", num(8)},
           {"styleIdForFill", obj({{"guid", guid(1, 60)}})},
           {"strokePaints", arr({obj({{"type", en("IMAGE")},
                                      {"image", obj({{"hash", KiwiValue{KiwiBytes{{0xab, 0xcd}}}},
                                                     {"dataBlob", uint(png)}})}})})}});
    // resizeToFit makes this frame a group on import. It has no size of its own, so its bounds
    // have to come from the ellipse inside.
    b.add(20, "FRAME", 1, "b",
          {{"name", str("Group")}, {"resizeToFit", flag(true)}, {"transform", translate(10, 10)}});
    b.add(21, "ELLIPSE", 20, "a", {{"size", vec(10, 10)}, {"transform", translate(5, 5)}});
    // The property's id 5:1 ties three places together: this definition, the text below that uses
    // it, and the name Label that the import puts in prop_refs.
    b.add(30, "SYMBOL", 2, "a",
          {{"name", str("Button")},
           {"size", vec(80, 30)},
           {"componentPropDefs",
            arr({obj({{"id", guid(5, 1)}, {"name", str("Label")}, {"type", en("TEXT")}})})}});
    // The consumption map says that the text's characters come from property 5:1; Press is what
    // the component itself shows.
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
    // The override finds its target by the guid of the text inside the component, 1:31, and gives
    // this instance Go in place of Press.
    b.add(40, "INSTANCE", 2, "b",
          {{"size", vec(80, 30)},
           {"transform", translate(0, 100)},
           {"symbolData",
            obj({{"symbolID", guid(1, 30)},
                 {"symbolOverrides", arr({obj({{"guidPath", obj({{"guids", arr({guid(1, 31)})}})},
                                               {"textData", obj({{"characters", str("Go")}})}})})}})}});
    return b;
}

// parent must be a node of the document, since the lookup is dereferenced unchecked; a missing
// child index throws. The result refers to a node held by the document, so the read result has to
// stay alive while it is used.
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
    // The first page is the one shown on opening.
    EXPECT_EQ(doc.current_page, doc.pages[0]);

    const model::Node& card = child(doc, doc.pages[0], 0);
    EXPECT_EQ(card.name, "Card");
    EXPECT_EQ(card.transform, geom::Affine::translate(100, 50));
    EXPECT_EQ(card.width, 200);
    // The frame sets no clipping field, and a frame without one clips its content.
    EXPECT_TRUE(card.clip);

    const model::Node& title = child(doc, card.id, 0);
    const auto& text = *std::get<model::Text>(title.kind);
    EXPECT_EQ(text.characters, "Hello");
    // The file writes SemiBold as one word; the model's style name has a space.
    EXPECT_EQ(text.style.font_style, "Semi Bold");
    EXPECT_EQ(text.style.font_size, 20);
    EXPECT_EQ(text.style.link, "https://example.org/card");
    EXPECT_EQ(text.max_lines, 2u);
    // Asserted so that runs[0] exists. The first two letters need no run, as they follow the
    // text's own style.
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].start, 2u);
    EXPECT_EQ(text.runs[0].end, 5u);
    EXPECT_EQ(text.runs[0].style.font_size, 28);

    const model::Node& rect = child(doc, card.id, 1);
    EXPECT_TRUE(model::is_kind<model::Rectangle>(rect.kind));
    EXPECT_EQ(rect.corners.radii[0], 8);
    // The layer keeps the style's file id, and the same id finds the style in the document's
    // table.
    EXPECT_EQ(rect.styles->fill, "1:60");
    ASSERT_EQ(rect.strokes.size(), 1u);
    ASSERT_TRUE(model::paint_is<model::ImagePaint>(rect.strokes[0].kind));
    EXPECT_EQ(doc.images.size(), 1u);
    ASSERT_TRUE(doc.styles.find("1:60"));
    EXPECT_EQ(doc.styles.find("1:60")->name, "Brand/Blue");

    const model::Node& group = child(doc, doc.pages[0], 1);
    EXPECT_TRUE(model::is_kind<model::Group>(group.kind));
    // The group fits its child, which keeps its place on the page (10 + 5).
    EXPECT_EQ(group.transform, geom::Affine::translate(15, 15));
    // The group has moved to where its child was, so the child is left with no offset at all.
    EXPECT_EQ(child(doc, group.id, 0).transform, geom::Affine{});

    const model::Node& button = child(doc, doc.pages[1], 0);
    // std::get throws if the symbol was not imported as a component; that is the check, and the
    // value itself isn't needed.
    const auto& component = std::get<model::Component>(button.kind);
    (void)component;
    const model::Node& instance = child(doc, doc.pages[1], 1);
    ASSERT_TRUE(model::is_kind<model::Instance>(instance.kind));
    // The link is by the model's node id, not by the guid from the file.
    EXPECT_EQ(std::get<model::Instance>(instance.kind).component, button.id);
    EXPECT_EQ(std::get<model::Text>(child(doc, instance.id, 0).kind)->characters, "Go");
    EXPECT_EQ(child(doc, button.id, 0).prop_refs->at("characters"), "Label");
    EXPECT_EQ(r->notes, std::vector<std::string>{});
}

// An imported document must survive the native format: it is written, read back and compared by
// what a save keeps.
TEST(ReadFigFile, SavesAndReopensEqual) {
    // The file_name from the archive's JSON wins over the name passed in, and its outer spaces are
    // kept.
    auto r = read_fig_file(fig_zip(design().file(), R"({"file_name": " Spaced "})"), "design");
    ASSERT_TRUE(r) << load_error_text(r.error());
    EXPECT_EQ(r->document.name, " Spaced ");
    auto saved = write_native_document(r->document, std::nullopt);
    ASSERT_TRUE(saved) << load_error_text(saved.error());
    auto back = read_native_document(*saved);
    ASSERT_TRUE(back) << load_error_text(back.error());
    EXPECT_TRUE(model::same_saved_content(back->document, r->document));
}

// A variable's data holds the value together with its type name, and the field inside value has to
// match that type.
KiwiValue colour_value(float r, float g, float b) {
    return obj({{"value", obj({{"colorValue", color(r, g, b)}})}, {"dataType", en("COLOR")}});
}
// Serves two purposes: as a variable's value it points to another variable, and in a paint, effect
// or grid field it is the binding itself.
KiwiValue alias_to(std::uint64_t local) {
    return obj({{"value", obj({{"alias", obj({{"guid", guid(1, local)}})}})}, {"dataType", en("ALIAS")}});
}

// A collection of two modes, a colour variable with a value for each and an alias to it, bound to a
// fill; the second frame picks the dark mode.
TEST(ReadFigFile, VariablesWithTwoModesBoundToFills) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    // The modes' sortPosition gives their order, so Light is modes[0].
    b.add(70, "VARIABLE_SET", 1, "a",
          {{"name", str("Theme")},
           {"variableSetModes",
            arr({obj({{"id", guid(1, 71)}, {"name", str("Light")}, {"sortPosition", str("a")}}),
                 obj({{"id", guid(1, 72)}, {"name", str("Dark")}, {"sortPosition", str("b")}})})}});
    // Has a value for both modes, white in 1:71 and black in 1:72. The scope STROKE comes out as
    // STROKE_COLOR in the model, while ALL_FILLS stays as it is.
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
    // Gives a value for the first mode alone, so the second has to be filled in by the import.
    b.add(74, "VARIABLE", 70, "b",
          {{"name", str("Card")},
           {"variableSetID", obj({{"guid", guid(1, 70)}})},
           {"variableResolvedType", en("COLOR")},
           {"sortPosition", str("b")},
           {"variableDataValues",
            obj({{"entries", arr({obj({{"modeID", guid(1, 71)}, {"variableData", alias_to(73)}})})}})}});
    // Its collection 1:99 does not exist, so the variable is skipped and accounts for the one note
    // at the end.
    b.add(75, "VARIABLE", 70, "c",
          {{"variableSetID", obj({{"guid", guid(1, 99)}})}, {"variableResolvedType", en("COLOR")}});
    // The paint also carries a plain grey, so a bound fill has both a colour of its own and a
    // variable.
    auto bound_fill = [](std::uint64_t variable) {
        return arr({obj(
            {{"type", en("SOLID")}, {"color", color(0.5f, 0.5f, 0.5f)}, {"colorVar", alias_to(variable)}})});
    };
    b.add(10, "RECTANGLE", 1, "b", {{"size", vec(10, 10)}, {"fillPaints", bound_fill(73)}});
    // Names the Dark mode for the collection 1:70; the import keeps the pair in var_modes under
    // those ids.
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
    // Three variables went in; the one without a collection is gone.
    ASSERT_EQ(doc.variables.variables.size(), 2u);
    const model::Variable& surface = doc.variables.variables.front();
    EXPECT_EQ(surface.name, "Surface");
    EXPECT_EQ(surface.values.at("1:72"), model::VariableValue(model::ColorValue{{0, 0, 0, 1}}));
    EXPECT_EQ(surface.scopes, (std::optional<std::vector<std::string>>{{"ALL_FILLS", "STROKE_COLOR"}}));
    const model::Variable& card = *std::next(doc.variables.variables.begin());
    // The one mode given stands for the other.
    EXPECT_EQ(card.values.at("1:72"), model::VariableValue(model::AliasValue{"1:73"}));

    // The variable set hangs under the page at position a but is no layer, so the rectangle is
    // child 0.
    const model::Node& rect = child(doc, doc.pages[0], 0);
    EXPECT_EQ(rect.bound->at("fill"), "1:73");
    const model::Node& frame = child(doc, doc.pages[0], 1);
    // The binding names the alias 1:74 itself and is not followed through to 1:73.
    EXPECT_EQ(frame.bound->at("fill"), "1:74");
    EXPECT_EQ(frame.var_modes->at("1:70"), "1:72");
    EXPECT_EQ(r->notes,
              std::vector<std::string>{"variables whose collection isn't in the file were skipped"});
}

// Bindings on an effect and a layout grid reach the layer; a variable of an unknown type is noted.
TEST(ReadFigFile, EffectAndGridBindings) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(70, "VARIABLE_SET", 1, "a",
          {{"name", str("Sizes")},
           {"variableSetModes",
            arr({obj({{"id", guid(1, 71)}, {"name", str("One")}, {"sortPosition", str("a")}})})}});
    // The number counterpart of colour_value above.
    auto number_value = [](float f) {
        return obj({{"value", obj({{"floatValue", num(f)}})}, {"dataType", en("FLOAT")}});
    };
    b.add(73, "VARIABLE", 70, "a",
          {{"name", str("Space")},
           {"variableSetID", obj({{"guid", guid(1, 70)}})},
           {"variableResolvedType", en("FLOAT")},
           {"sortPosition", str("a")},
           {"variableDataValues",
            obj({{"entries", arr({obj({{"modeID", guid(1, 71)}, {"variableData", number_value(4)}})})}})}});
    // A type the import does not know. The variable is dropped with a note, and the rest of the
    // collection is still read.
    b.add(74, "VARIABLE", 70, "b",
          {{"name", str("Odd")},
           {"variableSetID", obj({{"guid", guid(1, 70)}})},
           {"variableResolvedType", en("SYMBOL_ID")}});
    // One variable is bound to four fields, two on the shadow and two on the grid, so the check
    // below is about where each binding lands, not about its value.
    b.add(10, "FRAME", 1, "b",
          {{"size", vec(100, 100)},
           {"effects", arr({obj({{"type", en("DROP_SHADOW")},
                                 {"radius", num(4)},
                                 {"visible", flag(true)},
                                 {"color", color(0, 0, 0, 0.5f)},
                                 {"offset", vec(0, 2)},
                                 {"radiusVar", alias_to(73)},
                                 {"spreadVar", alias_to(73)}})})},
           {"layoutGrids", arr({obj({{"type", en("STRETCH")},
                                     {"axis", en("X")},
                                     {"visible", flag(true)},
                                     {"numSections", KiwiValue{std::int64_t{4}}},
                                     {"gutterSize", num(8)},
                                     {"gutterSizeVar", alias_to(73)},
                                     {"numSectionsVar", alias_to(73)}})})}});
    auto r = read_fig_file(b.file(), "bindings");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Node& frame = child(r->document, r->document.pages[0], 0);
    // Keys are made of the list, the index in it and the model's field name, so numSectionsVar
    // becomes layoutGrids/0/count. Comparing the whole map also shows that no other binding
    // slipped in.
    EXPECT_EQ(*frame.bound, (std::map<std::string, std::string>{{"effects/0/radius", "1:73"},
                                                                {"effects/0/spread", "1:73"},
                                                                {"layoutGrids/0/count", "1:73"},
                                                                {"layoutGrids/0/gutter", "1:73"}}));
    EXPECT_EQ(r->notes, std::vector<std::string>{"variables of unknown types were skipped"});
}

// A flow: the start screen navigates to the second with a slide, and a key opens a link.
TEST(ReadFigFile, PrototypeFlow) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Flow")}});
    // The target is given by its guid in the file, and the frame 20 is added further down, so the
    // link can be settled only once the layers are known.
    auto slide = obj({{"connectionType", en("INTERNAL_NODE")},
                      {"transitionNodeID", guid(1, 20)},
                      {"transitionType", en("SLIDE_FROM_LEFT")},
                      {"transitionDuration", num(0.45f)},
                      {"easingType", en("IN_CUBIC")}});
    auto link = obj({{"connectionType", en("URL")}, {"connectionURL", str("https://example.org")}});
    // Three interactions in a fixed order, which the checks below rely on: a click, a key press
    // and a pointer entering.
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
    // The target of the slide above.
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
    // A scroll direction in the file becomes the frame's overflow in the model.
    EXPECT_EQ(start.overflow, model::Overflow::vertical);
    ASSERT_EQ(start.interactions.size(), 3u);
    const model::Interaction& click = start.interactions[0];
    EXPECT_TRUE(std::holds_alternative<model::OnClick>(click.trigger));
    ASSERT_EQ(click.actions.size(), 1u);
    // The destination is the model id of the second frame, so the guid 1:20 has been resolved.
    EXPECT_EQ(std::get<model::Navigate>(click.actions[0].kind).dest, second.id);
    // The file names the side a screen comes from and the model the direction it moves in, so from
    // the left becomes right.
    EXPECT_EQ(click.transition, model::Transition(model::SlideIn{model::Direction::right}));
    // Seconds in the file, whole milliseconds in the model: 0.45 becomes 450, and the 0.8 of the
    // third interaction becomes a delay of 800.
    EXPECT_EQ(click.duration_ms, 450u);
    EXPECT_EQ(click.easing, model::Easing(model::EaseIn{}));
    // Key codes 17, 16 and 75 become one readable shortcut, in the order given.
    EXPECT_EQ(std::get<model::KeyPress>(start.interactions[1].trigger).key, "Ctrl+Shift+K");
    EXPECT_EQ(std::get<model::OpenUrl>(start.interactions[1].actions[0].kind).url, "https://example.org");
    EXPECT_TRUE(std::holds_alternative<model::MouseEnter>(start.interactions[2].trigger));
    EXPECT_EQ(start.interactions[2].delay_ms, 800u);
    EXPECT_EQ(r->notes, std::vector<std::string>{});
}

// A component on an internal page that an ordinary page uses must stay reachable, so it goes to
// the library page, and the instance points there.
TEST(ReadFigFile, LibraryLayersLiveOnTheHiddenPage) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    // No name is given for this page.
    b.add(2, "CANVAS", 0, "b", {{"internalOnly", flag(true)}});
    b.add(30, "SYMBOL", 2, "a", {{"name", str("Library button")}});
    b.add(31, "RECTANGLE", 30, "a", {{"name", str("Shape")}});
    b.add(40, "INSTANCE", 1, "a", {{"symbolData", obj({{"symbolID", guid(1, 30)}})}});
    auto r = read_fig_file(b.file(), "lib");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    const auto library = model::existing_library_components_page(doc);
    // Asserted because the optional is dereferenced on the next line.
    ASSERT_TRUE(library);
    const model::Node& main = child(doc, *library, 0);
    // Inside the internal page's library frame.
    EXPECT_EQ(main.children.size(), 1u);
    const model::Node& button = child(doc, main.id, 0);
    EXPECT_EQ(button.name, "Library button");
    EXPECT_EQ(child(doc, button.id, 0).name, "Shape");
    const model::Node& instance = child(doc, doc.pages[0], 0);
    EXPECT_EQ(std::get<model::Instance>(instance.kind).component, button.id);
    // The instance has a child of its own, filled in from the component, although the file gives
    // the instance no layers.
    EXPECT_EQ(child(doc, instance.id, 0).name, "Shape");
}

// An image paint naming its picture by hash (no blob), as files with an `images/` folder do.
KiwiValue image_fill(const std::vector<std::uint8_t>& hash) {
    return arr({obj({{"type", en("IMAGE")}, {"image", obj({{"hash", KiwiValue{KiwiBytes{hash}}}})}})});
}

// Two lower-case digits a byte, high half first, so 0x01 0xab gives 01ab. The archive entry's name
// is images/ followed by this.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes)
        out += {kHex[b >> 4], kHex[b & 15]};
    return out;
}

// Gives an empty string both for an unknown key and for an image without bytes, so comparing with
// a real picture fails in either case.
std::string stored_bytes(const model::Document& doc, const std::string& key) {
    const model::StoredImage* image = doc.images.find(key);
    if (!image || !image->bytes) return {};
    const auto bytes = image->bytes.shared();
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

// Needs a layer whose first fill is an image; a layer without fills throws.
const model::ImagePaint& image_of(const model::Node& n) {
    return model::paint_get<model::ImagePaint>(n.fills.at(0).kind);
}

// Pictures kept as archive entries: a PNG, a JPEG used twice, one inside a component (so also in its
// instance), one present both in the archive and in the message's own table (the entry wins), one only
// in the table, and one nowhere (a placeholder).
TEST(ReadFigFile, ImagesComeFromTheArchiveFirst) {
    // The hashes are made-up names and not computed from the pictures: it is the name that links a
    // paint to its bytes.
    const std::vector<std::uint8_t> png_hash{0x01, 0xab}, jpeg_hash{0x02, 0xcd}, inner_hash{0x03, 0xef},
        both_hash{0x04, 0x11}, table_hash{0x05, 0x22}, gone_hash{0x06, 0x33};
    // Each picture is made with its own pair of numbers, so bytes taken from the wrong source show
    // up as a mismatch.
    const std::string png = testing_images::png(3, 2), jpeg = testing_images::jpeg(4, 5),
                      inner = testing_images::png(7, 7), both = testing_images::png(9, 1),
                      table = testing_images::png(2, 8), stale = testing_images::png(1, 1);
    FigBuilder b;
    // Returns the index under which the message holds the bytes.
    auto blob_of = [&](const std::string& bytes) {
        return b.blob(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    };
    // Unlike image_fill, this names the picture twice, by hash and by a blob inside the message.
    auto table_fill = [&](const std::vector<std::uint8_t>& hash, const std::string& bytes) {
        return arr({obj(
            {{"type", en("IMAGE")},
             {"image", obj({{"hash", KiwiValue{KiwiBytes{hash}}}, {"dataBlob", uint(blob_of(bytes))}})}})});
    };
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(10, "RECTANGLE", 1, "a",
          {{"name", str("Png")}, {"size", vec(10, 10)}, {"fillPaints", image_fill(png_hash)}});
    b.add(11, "RECTANGLE", 1, "b",
          {{"name", str("Jpeg")}, {"size", vec(10, 10)}, {"fillPaints", image_fill(jpeg_hash)}});
    b.add(12, "RECTANGLE", 1, "c",
          {{"name", str("Jpeg again")}, {"size", vec(10, 10)}, {"fillPaints", image_fill(jpeg_hash)}});
    // The message holds the stale picture under this hash and the archive the current one, so the
    // check below tells which source was used.
    b.add(13, "RECTANGLE", 1, "d",
          {{"name", str("Both")}, {"size", vec(10, 10)}, {"fillPaints", table_fill(both_hash, stale)}});
    b.add(14, "RECTANGLE", 1, "e",
          {{"name", str("Table")}, {"size", vec(10, 10)}, {"fillPaints", table_fill(table_hash, table)}});
    b.add(15, "RECTANGLE", 1, "f",
          {{"name", str("Gone")}, {"size", vec(10, 10)}, {"fillPaints", image_fill(gone_hash)}});
    b.add(20, "SYMBOL", 1, "g", {{"name", str("Card")}, {"size", vec(10, 10)}});
    b.add(21, "RECTANGLE", 20, "a",
          {{"name", str("Photo")}, {"size", vec(10, 10)}, {"fillPaints", image_fill(inner_hash)}});
    b.add(30, "INSTANCE", 1, "h", {{"size", vec(10, 10)}, {"symbolData", obj({{"symbolID", guid(1, 20)}})}});
    ZipWriter zip;
    ASSERT_TRUE(zip.add("canvas.fig", ZipEntryOptions{ZipMethod::stored}, b.file()));
    // The hashes of Table and Gone are left out here on purpose: one is found in the message, the
    // other nowhere.
    for (const auto& [hash, bytes] : std::vector<std::pair<std::vector<std::uint8_t>, std::string>>{
             {png_hash, png}, {jpeg_hash, jpeg}, {inner_hash, inner}, {both_hash, both}})
        ASSERT_TRUE(zip.add("images/" + hex(hash), ZipEntryOptions{}, bytes));
    auto r = read_fig_file(*zip.finish(), "images");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    const model::NodeId page = doc.pages[0];
    EXPECT_EQ(stored_bytes(doc, image_of(child(doc, page, 0)).image), png);
    EXPECT_EQ(stored_bytes(doc, image_of(child(doc, page, 1)).image), jpeg);
    // The same key, not just equal bytes: a picture used twice is stored once.
    EXPECT_EQ(image_of(child(doc, page, 2)).image, image_of(child(doc, page, 1)).image);
    EXPECT_EQ(stored_bytes(doc, image_of(child(doc, page, 3)).image), both);
    EXPECT_EQ(stored_bytes(doc, image_of(child(doc, page, 4)).image), table);
    const std::string placeholder = image_of(child(doc, page, 5)).image;
    // The placeholder is a stored image with bytes of its own, so the layer does not point to
    // nothing.
    EXPECT_NE(stored_bytes(doc, placeholder), "");
    const model::Node& card = child(doc, page, 6);
    const model::Node& instance = child(doc, page, 7);
    ASSERT_TRUE(model::is_kind<model::Instance>(instance.kind));
    EXPECT_EQ(stored_bytes(doc, image_of(child(doc, card.id, 0)).image), inner);
    // The instance's copy of the photo shares the component's key and adds no image.
    EXPECT_EQ(image_of(child(doc, instance.id, 0)).image, image_of(child(doc, card.id, 0)).image);
    // Six pictures and the placeholder, each stored once.
    EXPECT_EQ(doc.images.size(), 6u);
    EXPECT_EQ(r->notes, std::vector<std::string>{
                            "1 image fill(s) whose image isn't in the file show a grey placeholder"});
}

// A reference goes to the archive when it is made of hex digits and is at most 128 long;
// otherwise, or when the archive lacks it, the table is asked. An odd number of digits, as in abc,
// is fine.
TEST(ReadFigFile, ImageLookupTakesOnlyHexReferencesFromTheArchive) {
    // The two lengths lie on either side of the limit.
    const std::string hex129(129, 'a'), hex128(128, 'a');
    ZipWriter zip;
    // All four names exist in the archive, so an answer from the table means that the reference
    // was turned down and not that the entry was missing.
    for (const std::string& name :
         {"images/" + hex129, "images/" + hex128, std::string("images/ab/cd"), std::string("images/abc")})
        ASSERT_TRUE(zip.add(name, ZipEntryOptions{}, "archive"));
    const std::string data = *zip.finish();
    auto archive = ZipReader::open(data);
    ASSERT_TRUE(archive);
    // The table holds spans onto these bytes, so they have to outlive the lookups.
    const std::vector<std::uint8_t> in_table{'t'};
    std::map<std::string, std::span<const std::uint8_t>> table{
        {hex129, in_table}, {"ab/cd", in_table}, {"abc", in_table}};
    auto lookup = fig_image_lookup(&*archive, table);
    // Turns the answer into text that tells the sources apart: archive, t for the table, or none.
    auto text = [&](std::string_view ref) {
        auto bytes = lookup(ref);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("none");
    };
    EXPECT_EQ(text(hex129), "t");
    // This one is not in the table, so the bytes can come from the archive alone.
    EXPECT_EQ(text(hex128), "archive");
    EXPECT_EQ(text("ab/cd"), "t");
    // Present in both, and the archive wins.
    EXPECT_EQ(text("abc"), "archive");
    EXPECT_EQ(text("abc"), "archive");  // asked again: the same bytes
    EXPECT_EQ(text("abd"), "none");
    EXPECT_EQ(text(""), "none");
    // Without an archive the table alone answers.
    EXPECT_EQ(fig_image_lookup(nullptr, table)("abc").has_value(), true);
}

// The library scan keeps of an internal page only what the ordinary pages use: a component two frames
// deep (with the frames that lead to it), a component set a swap default names (with its variants), and
// a component that a used component shows; the rest of the page stays behind.
TEST(ReadFigFile, InternalPagesKeepOnlyTheUsedComponents) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(2, "CANVAS", 0, "b",
          {{
               "name",
               str("Library"),
           },
           {"internalOnly", flag(true)}});
    // The frames Outer and Inner hold nothing the page uses directly; they are kept because they
    // lead to Button.
    b.add(50, "FRAME", 2, "a", {{"name", str("Outer")}});
    b.add(51, "FRAME", 50, "a", {{"name", str("Inner")}});
    b.add(52, "SYMBOL", 51, "a", {{"name", str("Button")}, {"size", vec(40, 20)}});
    b.add(53, "RECTANGLE", 52, "a", {{"name", str("Face")}, {"size", vec(40, 20)}});
    // Button is used from the ordinary page, and through this instance Badge is used too, so the
    // scan has to go on into the components it finds.
    b.add(54, "INSTANCE", 52, "b",
          {{"name", str("Badge use")}, {"symbolData", obj({{"symbolID", guid(1, 60)}})}});
    // Sits in a frame that is kept, yet is dropped: keeping a frame does not keep the rest of its
    // content.
    b.add(55, "RECTANGLE", 51, "b", {{"name", str("Unused shape")}});
    b.add(56, "SYMBOL", 50, "b", {{"name", str("Unused component")}});
    b.add(60, "SYMBOL", 2, "b", {{"name", str("Badge")}, {"size", vec(8, 8)}});
    // isStateGroup makes this frame a component set. No instance refers to it; the swap default of
    // Card does.
    b.add(70, "FRAME", 2, "c", {{"name", str("Icons")}, {"isStateGroup", flag(true)}});
    b.add(71, "SYMBOL", 70, "a", {{"name", str("Kind=Star")}});
    b.add(72, "SYMBOL", 70, "b", {{"name", str("Kind=Dot")}});
    // The default value names the set 1:70 and not one of its variants, which is enough to keep
    // the set with both of them.
    b.add(10, "SYMBOL", 1, "a",
          {{"name", str("Card")},
           {"componentPropDefs", arr({obj({{"id", guid(5, 1)},
                                           {"name", str("Icon")},
                                           {"type", en("INSTANCE_SWAP")},
                                           {"initialValue", obj({{"guidValue", guid(1, 70)}})}})})}});
    // The one direct use of a component from the internal page.
    b.add(20, "INSTANCE", 1, "b",
          {{"name", str("Use")}, {"size", vec(40, 20)}, {"symbolData", obj({{"symbolID", guid(1, 52)}})}});
    auto r = read_fig_file(b.file(), "lib");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    const auto library = model::existing_library_components_page(doc);
    ASSERT_TRUE(library);
    const model::Node& page = *model::node_by_id(doc, *library);
    ASSERT_EQ(page.children.size(), 1u);
    const model::Node& frame = child(doc, *library, 0);
    EXPECT_EQ(frame.name, "Library");
    std::vector<std::string> names;
    // Lists the names depth first, with two spaces for each level, so a single comparison covers
    // order, nesting and what is left out. It is a std::function because the lambda calls itself.
    std::function<void(const model::Node&, int)> list = [&](const model::Node& n, int depth) {
        for (model::NodeId c : n.children) {
            const model::Node& k = *model::node_by_id(doc, c);
            names.push_back(std::string(depth * 2, ' ') + k.name);
            list(k, depth + 1);
        }
    };
    list(frame, 0);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Outer", "  Inner", "    Button", "      Face", "      Badge use",
                                        "Badge", "Icons", "  Kind=Star", "  Kind=Dot"}));
    // Card comes first on the page, so the instance is child 1.
    const model::Node& use = child(doc, doc.pages[0], 1);
    ASSERT_TRUE(model::is_kind<model::Instance>(use.kind));
    EXPECT_EQ(model::node_by_id(doc, std::get<model::Instance>(use.kind).component)->name, "Button");
    // The set is kept, but a swap property's default must be a component, not a set.
    EXPECT_EQ(r->notes,
              std::vector<std::string>{
                  "instance swap properties whose default component isn't in the file were skipped"});
}

// Without a used component the library page is not created at all, not even an empty one.
TEST(ReadFigFile, InternalPagesThatNobodyUsesAddNothing) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(2, "CANVAS", 0, "b", {{"internalOnly", flag(true)}});
    b.add(30, "SYMBOL", 2, "a", {{"name", str("Unused")}});
    b.add(10, "FRAME", 1, "a", {{"name", str("Plain")}});
    auto r = read_fig_file(b.file(), "lib");
    ASSERT_TRUE(r) << load_error_text(r.error());
    EXPECT_FALSE(model::existing_library_components_page(r->document));
}

// A reference 300 layers down the ordinary page is past the scan's depth.
TEST(ReadFigFile, DeepReferencesAreNoted) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(2, "CANVAS", 0, "b", {{"internalOnly", flag(true)}});
    b.add(30, "SYMBOL", 2, "a", {{"name", str("Deep main")}});
    // Each frame becomes the parent of the next, which gives a chain of 300 with local ids from
    // 100 to 399, clear of the others in the file.
    std::uint64_t parent = 1;
    for (std::uint64_t i = 0; i < 300; ++i) {
        b.add(100 + i, "FRAME", parent, "a", {{"name", str("Level")}});
        parent = 100 + i;
    }
    // The one use of the component sits at the very bottom of the chain.
    b.add(99, "INSTANCE", parent, "a", {{"symbolData", obj({{"symbolID", guid(1, 30)}})}});
    auto r = read_fig_file(b.file(), "deep");
    ASSERT_TRUE(r) << load_error_text(r.error());
    // Looks for the one note and leaves room for others in the list.
    EXPECT_NE(std::find(r->notes.begin(), r->notes.end(),
                        "component references below 256 layer levels were skipped"),
              r->notes.end());
    // The reference was not reached, so the component counts as unused and is left behind, while
    // the import itself still succeeds.
    EXPECT_FALSE(model::existing_library_components_page(r->document));
}

TEST(ReadFigFile, DeletedComponentPropertiesStayDeleted) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    // deleted has three states: true, false, and absent, in which case the field is not written at
    // all.
    auto def = [](std::uint64_t local, std::string name, std::optional<bool> deleted) {
        std::vector<Entry> e{{"id", guid(5, local)},
                             {"name", str(std::move(name))},
                             {"type", en("TEXT")},
                             {"initialValue", obj({{"textValue", obj({{"characters", str("x")}})}})}};
        if (deleted) e.push_back({"isDeleted", flag(*deleted)});
        return obj(std::move(e));
    };
    b.add(10, "SYMBOL", 1, "a",
          {{"name", str("Button")},
           {"componentPropDefs",
            arr({def(1, "Gone", true), def(2, "Kept", false), def(3, "Plain", std::nullopt)})}});
    auto r = read_fig_file(b.file(), "props");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const auto& props = std::get<model::Component>(child(r->document, r->document.pages[0], 0).kind).props;
    std::vector<std::string> names;
    for (const auto& [name, _] : props)
        names.push_back(name);
    // Gone is left out, and an isDeleted of false means the same as no field.
    EXPECT_EQ(names, (std::vector<std::string>{"Kept", "Plain"}));
}

// The text of a shape or sticky becomes a text layer inset from the frame, named after its text.
TEST(ReadFigFile, ShapesWithTextGetAnInsetCentredText) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Board")}});
    // The layer's name is the first 40 characters of this, which end after "characters, to"; the
    // text itself stays whole.
    const std::string long_text = "A note of more than forty characters, to be cut in its name";
    b.add(10, "SHAPE_WITH_TEXT", 1, "a",
          {{"size", vec(200, 100)}, {"textData", obj({{"characters", str(long_text)}})}});
    // A small sticky: the inset of 16 used for the larger shape would take 32 from a width of 20
    // and leave less than nothing.
    b.add(11, "STICKY", 1, "b", {{"size", vec(20, 8)}, {"textData", obj({{"characters", str("Hi")}})}});
    // White space alone, a line feed included, is no text, so this shape must get no text layer.
    b.add(12, "SHAPE_WITH_TEXT", 1, "c",
          {{"size", vec(50, 50)}, {"textData", obj({{"characters", str(" \n ")}})}});
    auto r = read_fig_file(b.file(), "board");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    // x serves as the inset on both axes.
    struct Want {
        std::string name;
        double x, w, h;
        model::TextAlignH align_h;
        model::TextAlignV align_v;
    };
    // The inset comes off both sides: 200 - 2 * 16 = 168 and 100 - 2 * 16 = 68 for the shape, 20 -
    // 2 * 2 = 16 and 8 - 2 * 2 = 4 for the sticky. A shape's text is centred both ways, a sticky's
    // starts at the top left.
    const Want wants[] = {
        {"A note of more than forty characters, to", 16, 168, 68, model::TextAlignH::center,
         model::TextAlignV::middle},
        {"Hi", 2, 16, 4, model::TextAlignH::left, model::TextAlignV::top},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const model::Node& frame = child(doc, doc.pages[0], i);
        ASSERT_FALSE(frame.children.empty());
        // The text is the last child, which puts it in front of whatever else the frame holds.
        const model::Node& text = *model::node_by_id(doc, frame.children.back());
        SCOPED_TRACE(wants[i].name);
        ASSERT_TRUE(model::is_kind<model::Text>(text.kind));
        const auto& data = *std::get<model::Text>(text.kind);
        EXPECT_EQ(text.name, wants[i].name);
        EXPECT_EQ(data.characters, i == 0 ? long_text : "Hi");
        EXPECT_EQ(text.transform, geom::Affine::translate(wants[i].x, wants[i].x));
        EXPECT_EQ(text.width, wants[i].w);
        EXPECT_EQ(text.height, wants[i].h);
        EXPECT_EQ(data.align_h, wants[i].align_h);
        EXPECT_EQ(data.align_v, wants[i].align_v);
        // The box keeps its size from the inset and does not shrink or grow with the text.
        EXPECT_EQ(data.auto_resize, model::TextAutoResize::none);
    }
    for (model::NodeId c : child(doc, doc.pages[0], 2).children)
        EXPECT_FALSE(model::is_kind<model::Text>(model::node_by_id(doc, c)->kind));
}

// Some damage may go unnoticed, so a successful read is allowed. What is checked is that a failure
// is reported as one of the fig file, and that no input brings the reader down.
TEST(ReadFigFile, DamagedFilesFailWithAFigTextOrImport) {
    const std::string good = design().file();
    std::vector<std::string> damaged;
    // Cuts around the first 12 bytes, where the chunks have not begun, and then in the middle and
    // one byte before the end.
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{12}, std::size_t{20},
                            good.size() / 2, good.size() - 1})
        damaged.push_back(good.substr(0, cut));
    // Flips one bit in every seventh byte from 12 on. As 7 and 8 share no factor, the bit moves on
    // each time: bit 4 at byte 12, bit 3 at 19, bit 2 at 26.
    for (std::size_t at = 12; at < good.size(); at += 7) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        damaged.push_back(std::move(flipped));
    }
    const std::string zip = fig_zip(good);
    // The same for the archive around the file: a cut in the contents, and one that takes the last
    // 10 bytes.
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
    // The first 12 bytes alone pass as a header with no chunk after them, so the message is known
    // exactly.
    auto r = read_fig_file(good.substr(0, 12), "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(load_error_text(r.error()),
              "not a valid Pelto file: .fig file: canvas.fig needs a schema and a message chunk");
}

}  // namespace
}  // namespace brendosta::format::fig

namespace brendosta::format::fig {
namespace {

using namespace testing;

// Past the layer budget, with an instance among the layers: both reading stages stop, one note says so.
TEST(ReadFigFile, TheLayerBudgetIsNotedOnce) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a", {{"name", str("Page")}});
    b.add(2, "SYMBOL", 1, "a", {{"name", str("Button")}, {"size", vec(10, 10)}});
    b.add(3, "RECTANGLE", 2, "a", {{"size", vec(10, 10)}});
    b.add(4, "INSTANCE", 1, "b", {{"size", vec(10, 10)}, {"symbolData", obj({{"symbolID", guid(1, 2)}})}});
    // These rectangles alone are one more than the budget of 200000, whatever the layers before
    // them add. They share a position, so their order is left to the ids.
    for (std::uint64_t i = 0; i < 200001; ++i)
        b.add(100 + i, "RECTANGLE", 1, "c", {{"size", vec(1, 1)}});
    auto r = read_fig_file(b.file(), "design");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const std::string budget = "the file has more than 200000 layers; the rest were skipped";
    // Going over the budget is no failure: the file still opens. The count must be exactly 1, as
    // two stages reach the limit and a second note would say nothing new.
    EXPECT_EQ(std::count(r->notes.begin(), r->notes.end(), budget), 1) << ::testing::PrintToString(r->notes);
}

}  // namespace
}  // namespace brendosta::format::fig
