/*
 * Checks the REST import from raw text to finished document: which texts are recognised, how deep
 * nesting is read, what stands in for missing images, and one fixture compared as a whole. Most
 * tests go through detect_rest_json, whose result has two layers. An empty outer value means the
 * text is not taken for REST JSON, while a set one holds either the imported document or a load
 * error, so tests check the outer layer before the inner one. The image test also writes the
 * document to a native file and reads it back.
 */
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "format/document_json.h"
#include "format/image_intake.h"
#include "format/native_archive.h"
#include "format/rest/placeholder_image.h"
#include "format/rest/rest_file.h"
#include "format/tests/images_fixture.h"
#include "json/deep_value.h"
#include "json/text_reader.h"
#include "model/json/equality.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;

// The cases below put bytes in front of this text, so that just the prefix decides their outcome.
constexpr std::string_view kOnePage =
    R"({"document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "name": "P"}]}})";

TEST(RestDetection, ToldApartByContent) {
    const std::string native = document_json_text(model::new_document("Mine"));
    // Declined means the text was not recognised, failed that it was recognised but could not be
    // read.
    enum class Outcome { imported, declined, failed };
    struct Case {
        std::string text;
        Outcome outcome;
    };
    // The document's type has to be exactly DOCUMENT, and it has to sit under document at the top
    // or inside an entry of nodes. The two broken texts are cut off alike: the one with the right
    // type is claimed and then fails, the one with type x is declined without an error.
    const Case cases[] = {
        {std::string(kOnePage), Outcome::imported},
        {" \t\r\n" + std::string(kOnePage), Outcome::imported},
        {"\f" + std::string(kOnePage), Outcome::failed},  // skipped before the brace, yet no JSON space
        {"\xEF\xBB\xBF" + std::string(kOnePage), Outcome::declined},  // a byte-order mark
        {R"({"nodes": {"1:2": {"document": {"type": "FRAME"}}}})", Outcome::imported},
        {R"({"nodes": {"1:2": {"components": {}}}})", Outcome::declined},
        {R"({"document": {"type": "Document"}})", Outcome::declined},
        {R"({"name": "document", "doc": {"type": "DOCUMENT"}})", Outcome::declined},
        {R"({"doc": {"type": "DOCUMENT"}})", Outcome::declined},  // never parsed
        {R"({"document": {"type": "DOCUMENT"}, "broken": )", Outcome::failed},
        {R"({"document": {"type": "x"}, "broken": )", Outcome::declined},
        {R"([{"document": {"type": "DOCUMENT"}}])", Outcome::declined},
        {"{\"document\": \"\xFF\"}", Outcome::declined},  // not UTF-8
        {native, Outcome::declined},
    };
    for (const Case& c : cases) {
        auto r = detect_rest_json(c.text, nullptr, {});
        // The inner result may be looked at only once the outer one is known to be set.
        const Outcome got = !r ? Outcome::declined : *r ? Outcome::imported : Outcome::failed;
        EXPECT_EQ(got, c.outcome) << c.text;
        if (got == Outcome::failed) {
            EXPECT_TRUE(
                load_error_text(r->error()).starts_with("not a valid Pelto file: REST API file JSON: "))
                << load_error_text(r->error());
        }
    }
}

// A chain of `levels` frames under one page, as REST text.
std::string deep_file(int levels) {
    // A frame adds two levels of JSON nesting, its object and its children array, so 560 frames
    // come to more than 1,120 levels.
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"type": "FRAME", "relativeTransform": [[1,0,0],[0,1,0]], "children": [)";
        close += "]}";
    }
    return R"({"document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [)" + open +
           close + "]}]}}";
}

TEST(RestDetection, DeepTreesReadWithoutRecursion) {
    auto r = detect_rest_json(deep_file(258), nullptr, {});
    ASSERT_TRUE(r && *r);
    // The 258 frames have depths 0 to 257, so just the innermost one is skipped.
    EXPECT_EQ((*r)->notes, (std::vector<std::string>{"layers nested deeper than 256 levels were skipped"}));
    EXPECT_EQ((*r)->document.nodes.size(), 257u + 1u);  // depths 0 to 256 and the page

    // Past the reader's budget the text fails as a whole, with the reader's own message.
    auto deeper = detect_rest_json(deep_file(560), nullptr, {});
    // The outer value is set even here: the text was recognised before its depth made it
    // unreadable.
    ASSERT_TRUE(deeper);
    ASSERT_FALSE(*deeper);
    EXPECT_NE(load_error_text(deeper->error()).find("recursion limit exceeded"), std::string::npos);
}

TEST(DeepValue, ReadsAsTheGeneralReaderDoes) {
    // The first text names the key b twice with different kinds of value, so both readers must
    // settle duplicates alike.
    for (std::string_view text : {R"({"b": [1, -2, 2.5, "x\u00e9", true, null, {}], "a": {"k": []}, "b": 3})",
                                  R"([[], [[]], {"": {"": 0}}])", "7", R"("s")"}) {
        auto deep = brendosta::json::json_value_from_deep_text(text, 1100);
        auto flat = brendosta::json::json_value_from_text(text);
        ASSERT_TRUE(deep && flat) << text;
        EXPECT_TRUE(model::json::value_tree_eq(*deep, *flat)) << text;
    }
    for (std::string_view bad : {"{", "[1,]", R"({"a" 1})", "[1] 2", ""}) {
        auto deep = brendosta::json::json_value_from_deep_text(bad, 1100);
        auto flat = brendosta::json::json_value_from_text(bad);
        ASSERT_FALSE(deep) << bad;
        ASSERT_FALSE(flat) << bad;
        // The error texts must match too, so a message does not depend on which reader met the bad
        // text.
        EXPECT_EQ(deep.error(), flat.error()) << bad;
    }
    // The limit itself is already too deep: with 1100 given, 1099 open brackets are read and 1100
    // are refused.
    EXPECT_TRUE(
        brendosta::json::json_value_from_deep_text(std::string(1099, '[') + std::string(1099, ']'), 1100));
    EXPECT_FALSE(
        brendosta::json::json_value_from_deep_text(std::string(1100, '[') + std::string(1100, ']'), 1100));
}

std::string image_file(std::string_view refs) {
    // Doubled braces are fmt's escape for literal ones. The single empty pair takes the refs,
    // which must be comma-separated paint objects as they land inside the fills array.
    return fmt::format(
        R"({{"name": "Pictures", "document": {{"type": "DOCUMENT", "children": [{{"type": "CANVAS",
        "children": [{{"type": "RECTANGLE", "id": "1:1", "size": {{"x": 10, "y": 10}},
        "absoluteBoundingBox": {{"x": 0, "y": 0, "width": 10, "height": 10}},
        "fills": [{}]}}]}}]}}}})",
        refs);
}

TEST(RestImages, MissingImagesGetAPlaceholderTheNativeFileCanName) {
    // This ref is kept as the image key although no data comes with it. The 129-character ref, the
    // one with hyphens and the missing one are not kept and give way to the placeholder's own
    // hash.
    const std::string hash_ref = "0123456789abcdef0123456789abcdef01234567";
    const std::string png(as_view(placeholder_png()));
    const auto size = read_image_size(png);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 64u);
    EXPECT_EQ(size->height, 64u);
    EXPECT_EQ(placeholder_hash(), sha256_hex(png));

    const std::string text = image_file(fmt::format(
        R"({{"type": "IMAGE", "imageRef": "{}"}}, {{"type": "IMAGE", "imageRef": "rest-image-missing"}},
           {{"type": "IMAGE", "imageRef": "{}"}}, {{"type": "IMAGE", "imageRef": "{}"}}, {{"type": "IMAGE"}})",
        hash_ref, std::string(129, 'a'), "present"));
    const std::string present = testing_images::png(2, 3);
    // The span points into present, which therefore has to outlive the import. An empty optional
    // means there is no data for the ref.
    ImageSource images = [&](std::string_view ref) -> std::optional<std::span<const std::uint8_t>> {
        if (ref != "present") return std::nullopt;
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(present.data()),
                                             present.size());
    };
    auto r = detect_rest_json(text, nullptr, images);
    ASSERT_TRUE(r && *r);
    const model::Document& doc = (*r)->document;
    const auto page = model::node_by_id(doc, doc.pages[0]);
    const auto& fills = model::node_by_id(doc, page->children[0])->fills;
    ASSERT_EQ(fills.size(), 5u);
    std::vector<std::string> keys;
    for (const model::Paint& p : fills)
        keys.push_back(model::paint_get<model::ImagePaint>(p.kind).image);
    EXPECT_EQ(keys, (std::vector<std::string>{hash_ref, placeholder_hash(), placeholder_hash(),
                                              sha256_hex(present), placeholder_hash()}));
    // Five fills need three entries: hash_ref, the placeholder's hash shared by three fills, and
    // the hash of the image that was found.
    EXPECT_EQ(doc.images.size(), 3u);
    EXPECT_EQ((*r)->notes.size(), 1u);
    EXPECT_TRUE((*r)->notes[0].starts_with("4 images without image data show a grey placeholder"))
        << (*r)->notes[0];

    // The round trip matters because one entry is stored under hash_ref, which is not the hash of
    // the placeholder bytes it holds. The reader must accept that without a note.
    auto saved = write_native_document(doc, std::nullopt);
    ASSERT_TRUE(saved) << load_error_text(saved.error());
    auto reopened = read_native_document(*saved);
    ASSERT_TRUE(reopened) << load_error_text(reopened.error());
    EXPECT_TRUE(reopened->notes.empty());
    EXPECT_EQ(reopened->document.images.size(), 3u);
    ASSERT_TRUE(reopened->document.images.find(hash_ref));
    EXPECT_EQ(*reopened->document.images.find(hash_ref)->bytes, placeholder_png());
}

// A file that cannot be opened gives an empty string, not an error; json_value_from_text refuses
// such a text, so the callers' checks catch it.
std::string read_data(std::string_view name) {
    std::ifstream in(std::string(PELTO_TEST_DATA) + "/" + std::string(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The document as its stored JSON, without the envelope's bookkeeping.
json stored_form(const model::Document& doc) {
    auto v = brendosta::json::json_value_from_text(document_json_text(doc));
    EXPECT_TRUE(v);
    json out = json::object();
    // Images are not among these keys, so the fixture test looks them up separately.
    for (const char* key : {"name", "nodes", "variables", "current_page"})
        if (v->contains(key)) out[key] = (*v)[key];
    return out;
}

TEST(RestFixture, SeveralKindsWithVariablesAndImages) {
    const std::string photo = testing_images::png(4, 3);
    ImageSource images = [&](std::string_view ref) -> std::optional<std::span<const std::uint8_t>> {
        if (ref != "abc123") return std::nullopt;
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(photo.data()),
                                             photo.size());
    };
    auto vars = brendosta::json::json_value_from_text(read_data("rest_kinds.variables.json"));
    ASSERT_TRUE(vars);
    auto r = detect_rest_json(read_data("rest_kinds.json"), &*vars, images);
    ASSERT_TRUE(r && *r);
    EXPECT_EQ((*r)->notes, (std::vector<std::string>{"STICKY layers are not supported and were skipped"}));
    auto expected = brendosta::json::json_value_from_text(read_data("rest_kinds.expected.json"));
    ASSERT_TRUE(expected);
    const json got = stored_form((*r)->document);
    EXPECT_TRUE(model::json::value_tree_eq(got, *expected)) << got.dump(1);
    // The image is stored under the hash of its bytes, not under the ref abc123 that the layer
    // names.
    EXPECT_TRUE((*r)->document.images.find(sha256_hex(photo)));
}

}  // namespace
}  // namespace brendosta::format::rest
