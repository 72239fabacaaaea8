// REST API file JSON through the whole import: bytes that read as a REST file go through detection and
// the deep reader; any other bytes build a REST-shaped tree (pages, nested layers of every type, image
// paints, instances and components, interactions, variables with alias chains) for the import core.
// Every run ends, every layer is finite, and the document saves.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/json_type.h"

#include "format/native_archive.h"
#include "format/rest/rest_file.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/imported_document_checks.h"
#include "model/document.h"

using namespace brendosta;
using namespace brendosta::format;
using brendosta::fuzz::ByteSource;
using Json = brendosta::json::Json;

namespace {

// One budget for the whole tree: page layers and nested layers draw on the same count, so an input
// builds at most 96 layers however they are arranged.
constexpr std::size_t kMaxLayers = 96;
constexpr std::string_view kTypes[] = {
    "FRAME",          "GROUP",    "TEXT",      "RECTANGLE",     "ELLIPSE",
    "VECTOR",         "INSTANCE", "COMPONENT", "STAR",          "STICKY",
    "SECTION",        "LINE",     "SLOT",      "COMPONENT_SET", "BOOLEAN_OPERATION",
    "REGULAR_POLYGON"};
// Only "present" is answered by the image source in the entry point. The other references lead to
// an image that cannot be had.
constexpr std::string_view kRefs[] = {
    "", "rest-image-missing", "0123456789abcdef0123456789abcdef01234567", "img_1", "a/b", "present"};

// The twelve ids "1:0" to "1:11" serve for layers, component references, destinations and flow
// starts alike. With so small a pool, references often hit a layer, two layers may share an id,
// and a layer may refer to itself.
std::string id_text(ByteSource& in) {
    return "1:" + std::to_string(in.below(12));
}

// Besides an image and a solid, this gives two awkward paints: a gradient with no stops and a type
// that is not a paint type the others use.
Json paint(ByteSource& in) {
    switch (in.below(4)) {
        case 0:
            return {{"type", "IMAGE"}, {"imageRef", kRefs[in.below(std::size(kRefs))]}};
        case 1:
            return {{"type", "SOLID"}, {"color", {{"r", in.number()}, {"g", 0.5}, {"b", 1}}}};
        case 2:
            return {{"type", "GRADIENT_LINEAR"}, {"gradientStops", Json::array()}};
        default:
            return {{"type", "EMOJI"}};
    }
}

Json layer(ByteSource& in, std::size_t& budget, int depth) {
    // Braced lists evaluate from left to right, so the type is drawn before the id and the same
    // bytes rebuild the same tree. Keep that when editing: two draws as arguments of an ordinary
    // call would have no fixed order.
    Json l = {{"type", kTypes[in.below(std::size(kTypes))]}, {"id", id_text(in)}};
    // Each optional field below has its own draw, so a layer can have a transform without a box, a
    // rotation without either, or fields that do not suit its type.
    if (in.below(2))
        l["relativeTransform"] = {{in.number(), in.number(), in.number()}, {0, 1, in.number(true)}};
    if (in.below(2))
        l["absoluteBoundingBox"] = {
            {"x", in.number()}, {"y", in.number()}, {"width", in.number()}, {"height", 2}};
    if (in.below(2)) l["rotation"] = in.number(true);
    if (in.below(3) == 0) l["fills"] = {paint(in), paint(in)};
    if (in.below(3) == 0) l["componentId"] = id_text(in);
    if (in.below(4) == 0)
        l["interactions"] = {{{"trigger", {{"type", "ON_KEY_DOWN"}, {"keyCodes", {in.number(), 16}}}},
                              {"actions", {{{"type", "NODE"}, {"destinationId", id_text(in)}}}}}};
    // The alias names V1 whether or not it exists: `variables` makes V0 upwards, so V1 is there
    // only when it draws a count of at least 2.
    if (in.below(4) == 0) l["boundVariables"] = {{"opacity", {{"type", "VARIABLE_ALIAS"}, {"id", "V1"}}}};
    if (in.below(5) == 0) l["characters"] = "text";
    if (in.below(6) == 0) {
        // A stroke our export outlined, of a kind that may or may not be restored.
        static constexpr std::string_view kKinds[] = {"star", "vector", "text", "rectangle"};
        Json kind = {{"type", kKinds[in.below(4)]}, {"count", in.below(20)}, {"inner_ratio", in.number()}};
        // The network has two vertices, indices 0 and 1, while `b` is drawn from 0 to 2. So b = 1
        // is a proper segment, b = 0 starts and ends on one vertex, and b = 2 points past the end.
        if (kind["type"] == "vector")
            kind["network"] = {{"vertices", {{{"x", in.number()}, {"y", in.number()}}, {{"x", 1}, {"y", 2}}}},
                               {"segments", {{{"a", 0}, {"b", in.below(3)}}}}};
        l["outlinedStroke"] = {
            {"kind", std::move(kind)},
            {"fills", Json::array()},
            {"strokes", {paint(in)}},
            {"stroke",
             {{"weight", in.number()},
              {"width_profile", {{in.number(), in.number(), in.number()}}},
              {"brush", {{"preset", "dots"}, {"spacing", in.number()}, {"scatter", in.number()}}}}}};
    }
    Json children = Json::array();
    // Mostly narrow and sometimes very deep, so the depth limit is reached.
    const std::size_t n = depth > 300 ? 0 : in.below(3);
    // The budget is tested again before each child because the previous child's subtree may have
    // spent it. With budget 1 and n = 2, the first child takes the last unit, its own loop stops
    // at once, and the second child is not built.
    for (std::size_t i = 0; i < n && budget > 0; ++i) {
        --budget;
        children.push_back(layer(in, budget, depth + 1));
    }
    if (!children.empty()) l["children"] = std::move(children);
    return l;
}

// Makes V0 to V6 at most, while an alias may name V0 to V8. An alias can therefore point forwards,
// back, at itself or at nothing: with three variables, V1 naming V1 is a loop and V2 naming V8
// dangles. A COLOR variable may also hold a plain number.
Json variables(ByteSource& in) {
    Json vars = Json::object();
    for (std::size_t i = 0, n = in.below(8); i < n; ++i) {
        Json value = in.below(2) ? Json{{"type", "VARIABLE_ALIAS"}, {"id", "V" + std::to_string(in.below(9))}}
                                 : Json(in.number());
        vars["V" + std::to_string(i)] = {{"resolvedType", in.below(4) ? "FLOAT" : "COLOR"},
                                         {"variableCollectionId", "C"},
                                         {"valuesByMode", {{"M", value}}}};
    }
    // The collection id and the mode id here have to match the ones written into each variable
    // above, or no value would belong to a known mode.
    return {{"meta",
             {{"variableCollections", {{"C", {{"modes", {{{"modeId", "M"}}}}}}}},
              {"variables", std::move(vars)}}}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The length is given because the bytes contain NULs, at the first of which a plain C string
    // would end. The string is static because the image source hands out spans into it, which have
    // to stay valid throughout the import.
    static const std::string present(
        "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x03\x08\x06\0\0\0\0\0\0\0", 33);
    rest::ImageSource images = [](std::string_view ref) -> std::optional<std::span<const std::uint8_t>> {
        if (ref != "present") return std::nullopt;
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(present.data()),
                                             present.size());
    };
    // The outer result tells whether the bytes were taken as a REST file, the inner one whether
    // that file imported. A failed import is an acceptable end, so only bytes that were not taken
    // go on to the tree builder.
    if (auto r = rest::detect_rest_json(bytes, nullptr, images)) {
        if (*r) {
            FUZZ_CHECK((*r)->notes.size() <= 200, "notes are capped");
            fuzz::check_imported_document((*r)->document);
        }
        return 0;
    }
    // Reads the same bytes again from the first one, now as choices instead of JSON text.
    ByteSource in(data, size);
    std::size_t budget = kMaxLayers;
    Json page_layers = Json::array();
    while (!in.empty() && budget > 0) {
        --budget;
        page_layers.push_back(layer(in, budget, 0));
    }
    // The loop above stops on an empty source or a spent budget, so bytes remain for these ids and
    // for the variables only in the second case.
    Json tree = {
        {"name", "fuzz"},
        {"document",
         {{"type", "DOCUMENT"},
          {"children",
           {{{"type", "CANVAS"},
             {"flowStartingPoints", {{{"nodeId", id_text(in)}}, {{"nodeId", id_text(in)}, {"name", "f"}}}},
             {"prototypeStartNodeID", id_text(in)},
             {"children", std::move(page_layers)}}}}}}};
    const Json vars = variables(in);
    auto r = rest::import_rest_api_json(tree, &vars, images);
    // Unlike the detection path, no refusal is accepted here: the tree built above has its
    // document whatever the bytes were, so a failed import is a finding.
    FUZZ_CHECK(r.has_value(), "a tree with a document imports");
    FUZZ_CHECK(r->notes.size() <= 200, "notes are capped");
    fuzz::check_imported_document(r->document);
    return 0;
}
