/*
 * Opens REST API JSON files through `file.open` and checks what is gathered around them: images,
 * variables and warnings. The JSON constants below form one small design whose layer refers to one
 * image that exists, one that does not, and a variable defined in a second JSON text. The result
 * is saved as a native file and reopened in a fresh session, which shows that the missing image
 * does no harm there.
 */
#include "engine/cmd/file/tests/file_fixture.h"
#include "engine/session.h"
#include "format/image_intake.h"

namespace brendosta::engine::testing {
namespace {

// A PNG header the size probe reads as 2 x 3.
std::string tiny_png() {
    // The length is explicit because the literal contains zero bytes, and a plain conversion would
    // stop after the 8-byte signature. The 33 bytes are that signature plus one IHDR chunk: 4 for
    // its length, 4 for its type, 13 of data and 4 for the checksum.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x03\x08\x06\0\0\0\0\0\0\0", 33);
    return s;
}

constexpr std::string_view kFile = R"({"name": "Shop", "document": {"type": "DOCUMENT", "children": [
    {"type": "CANVAS", "name": "Cart", "children": [
      {"type": "RECTANGLE", "id": "1:1", "name": "Photo", "size": {"x": 10, "y": 10},
       "absoluteBoundingBox": {"x": 0, "y": 0, "width": 10, "height": 10},
       "fills": [{"type": "IMAGE", "imageRef": "here"}, {"type": "IMAGE", "imageRef": "gone-1"}],
       "boundVariables": {"opacity": {"type": "VARIABLE_ALIAS", "id": "V1"}}}]}]}})";

constexpr std::string_view kVariables = R"({"meta": {
    "variableCollections": {"C": {"name": "Base", "modes": [{"modeId": "M", "name": "One"}]}},
    "variables": {"V1": {"name": "fade", "resolvedType": "FLOAT", "variableCollectionId": "C",
                         "valuesByMode": {"M": 0.5}}}}})";

TEST(FileOpenRest, ImagesAndVariablesBesideTheFileAndAMissingImageStillSaves) {
    Scratch t;
    spill(t.at("shop.json"), kFile);
    spill(t.at("shop.variables.json"), kVariables);
    std::filesystem::create_directories(t.dir / "images");
    spill(t.at("images/here.png"), tiny_png());
    Session s;
    // Only `shop.json` is named; the variables file is found by its stem and the image by its
    // `imageRef` in the `images` folder. The summary counts 2 images because the missing one is
    // included.
    Json r = run_ok(s, "file.open", Json{{"path", t.at("shop.json")}});
    EXPECT_EQ(r["summary"], (Json{{"name", "Shop"}, {"pages", 1u}, {"layers", 1u}, {"images", 2u}}));
    ASSERT_EQ(r["warnings"].size(), 1u);
    EXPECT_TRUE(r["warnings"][0].get<std::string>().starts_with("1 image without image data shows"));
    const model::Document& doc = *s.tabs.back().document;
    // Images are stored under the SHA-256 of their bytes, not under the `imageRef` from the JSON.
    EXPECT_TRUE(doc.images.find(format::sha256_hex(tiny_png())));
    ASSERT_EQ(doc.variables.variables.size(), 1u);
    const auto page = model::node_by_id(doc, doc.pages[0]);
    EXPECT_EQ(model::node_by_id(doc, page->children[0])->bound->at("opacity"), "V1");

    run_ok(s, "file.saveAs", Json{{"path", t.at("shop.pelto")}});
    Session again;
    Json reopened = run_ok(again, "file.open", Json{{"path", t.at("shop.pelto")}});
    EXPECT_EQ(reopened["summary"]["images"], 2u);
    EXPECT_EQ(reopened["repairs"], Json::array());

    // Variables given by the caller win over the file beside it.
    Session given;
    // `shop.variables.json` is still there, yet the caller's empty set leaves no variables: it
    // replaces the file and is not merged with it.
    Json other = run_ok(given, "file.open",
                        Json{{"path", t.at("shop.json")},
                             {"variables", R"({"meta": {"variableCollections": {}, "variables": {}}})"}});
    EXPECT_TRUE(given.tabs.back().document->variables.variables.empty());
}

TEST(FileOpenRest, BrokenRestJsonFailsWithTheReadersMessage) {
    Scratch t;
    spill(t.at("bad.json"), R"({"document": {"type": "DOCUMENT", "children": [)");
    Session s;
    const std::string error = run_error(s, "file.open", Json{{"path", t.at("bad.json")}});
    EXPECT_TRUE(error.find("REST API file JSON: EOF") != std::string::npos) << error;
}

}  // namespace
}  // namespace brendosta::engine::testing
