// `.fig` data through the whole import: bytes that look like a `.fig` file go through the reader; any
// other bytes build a message of node changes (pages, frames, texts, instances, vectors, styles) that
// the map and the import core read. Every run ends, every layer is finite, and the document saves.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map.h"
#include "format/fig/read_fig_file.h"
#include "format/native_archive.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/imported_document_checks.h"
#include "model/document.h"

using namespace brendosta;
using namespace brendosta::format;
using brendosta::fuzz::ByteSource;
using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;
using model::json::KiwiValue;

namespace {

constexpr std::size_t kMaxChanges = 64;
constexpr std::string_view kTypes[] = {
    "DOCUMENT", "CANVAS",   "FRAME", "GROUP",  "TEXT",     "RECTANGLE",         "ELLIPSE", "VECTOR",
    "SYMBOL",   "INSTANCE", "STAR",  "STICKY", "VARIABLE", "BOOLEAN_OPERATION", "LINE",    "SECTION"};

KiwiValue object(std::vector<model::json::KiwiField> entries) {
    return KiwiValue{KiwiObject(std::move(entries))};
}
KiwiValue guid(ByteSource& in) {
    return object({{"sessionID", {std::uint64_t(in.below(2))}}, {"localID", {std::uint64_t(in.below(24))}}});
}
KiwiValue number(ByteSource& in) {
    return KiwiValue{static_cast<float>(in.number(true))};
}

KiwiValue node_change(ByteSource& in, std::size_t blobs) {
    std::vector<model::json::KiwiField> e;
    e.push_back({"guid", guid(in)});
    e.push_back({"type", {KiwiEnum{std::string(kTypes[in.below(std::size(kTypes))])}}});
    if (in.below(4) != 0)
        e.push_back(
            {"parentIndex",
             object({{"guid", guid(in)}, {"position", {KiwiStr{std::string(1, char('a' + in.below(4)))}}}})});
    while (!in.empty() && in.below(3) != 0) {
        switch (in.below(19)) {
            case 12:
                e.push_back(
                    {"prototypeInteractions",
                     {KiwiArray{object({{"actions",
                                         {KiwiArray{object({{"transitionNodeID", guid(in)},
                                                            {"transitionType", {KiwiEnum{"PUSH_FROM_LEFT"}}},
                                                            {"transitionDuration", number(in)}})}}}})}}});
                break;
            case 13:
                e.push_back({"stackMode", {KiwiEnum{in.below(2) ? "GRID" : "VERTICAL"}}});
                e.push_back({"stackSpacing", number(in)});
                break;
            case 14:
                e.push_back(
                    {"effects",
                     {KiwiArray{object({{"type", {KiwiEnum{"DROP_SHADOW"}}},
                                        {"radius", number(in)},
                                        {"offset", object({{"x", number(in)}, {"y", number(in)}})}})}}});
                break;
            case 15:
                e.push_back(
                    {"variableSetModes", {KiwiArray{object({{"id", guid(in)}, {"name", {KiwiStr{"m"}}}})}}});
                e.push_back({"variableSetID", object({{"guid", guid(in)}})});
                e.push_back({"variableResolvedType", {KiwiEnum{in.below(2) ? "COLOR" : "FLOAT"}}});
                break;
            case 16:
                e.push_back(
                    {"variableDataValues",
                     object({{"entries",
                              {KiwiArray{object(
                                  {{"modeID", guid(in)},
                                   {"variableData",
                                    object({{"value", object({{"floatValue", number(in)}})}})}})}}}})});
                break;
            case 17:
                e.push_back({"componentPropDefs",
                             {KiwiArray{object({{"id", guid(in)},
                                                {"name", {KiwiStr{"P"}}},
                                                {"type", {KiwiEnum{in.below(2) ? "TEXT" : "BOOL"}}}})}}});
                break;
            case 18:
                e.push_back(
                    {"fillPaints",
                     {KiwiArray{object(
                         {{"type", {KiwiEnum{"SOLID"}}},
                          {"colorVar",
                           object({{"dataType", {KiwiEnum{"ALIAS"}}},
                                   {"value", object({{"alias", object({{"guid", guid(in)}})}})}})}})}}});
                break;
            case 0:
                e.push_back({"size", object({{"x", number(in)}, {"y", number(in)}})});
                break;
            case 1:
                e.push_back({"transform", object({{"m00", number(in)},
                                                  {"m01", number(in)},
                                                  {"m02", number(in)},
                                                  {"m10", number(in)},
                                                  {"m11", number(in)},
                                                  {"m12", number(in)}})});
                break;
            case 2:
                e.push_back(
                    {"fillPaints",
                     {KiwiArray{object({{"type", {KiwiEnum{in.below(2) ? "SOLID" : "GRADIENT_RADIAL"}}},
                                        {"opacity", number(in)}})}}});
                break;
            case 3:
                e.push_back(
                    {"textData", object({{"characters", {KiwiStr{"text"}}},
                                         {"characterStyleIDs", {KiwiArray{{std::uint64_t(in.below(3))}}}}})});
                break;
            case 4:
                e.push_back(
                    {"symbolData",
                     object({{"symbolID", guid(in)},
                             {"symbolOverrides",
                              {KiwiArray{object({{"guidPath", object({{"guids", {KiwiArray{guid(in)}}}})},
                                                 {"name", {KiwiStr{"o"}}}})}}}})});
                break;
            case 5:
                e.push_back({"vectorData",
                             object({{"vectorNetworkBlob", {std::uint64_t(in.below(blobs + 1))}},
                                     {"normalizedSize", object({{"x", number(in)}, {"y", number(in)}})}})});
                break;
            case 6:
                e.push_back({"fillGeometry",
                             {KiwiArray{object({{"commandsBlob", {std::uint64_t(in.below(blobs + 1))}}})}}});
                break;
            case 7:
                e.push_back({"styleType", {KiwiEnum{"FILL"}}});
                break;
            case 8:
                e.push_back({"styleIdForFill", object({{"guid", guid(in)}})});
                break;
            case 9:
                e.push_back({"phase", {KiwiEnum{"REMOVED"}}});
                break;
            case 10:
                e.push_back({"cornerRadius", number(in)});
                break;
            default:
                e.push_back({"resizeToFit", {in.below(2) == 0}});
                break;
        }
    }
    return object(std::move(e));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (fig::looks_like_fig_file(bytes)) {
        auto r = fig::read_fig_file(bytes, "fuzz");
        if (r) fuzz::check_imported_document(r->document);
        return 0;
    }
    ByteSource in(data, size);
    KiwiArray blobs;
    for (std::size_t n = in.below(4); n > 0; --n) {
        std::vector<std::uint8_t> b(in.below(64));
        for (auto& x : b)
            x = in.byte();
        blobs.push_back(object({{"bytes", {KiwiBytes{std::move(b)}}}}));
    }
    KiwiArray changes;
    while (!in.empty() && changes.size() < kMaxChanges)
        changes.push_back(node_change(in, blobs.size()));
    const KiwiValue message = object({{"nodeChanges", {std::move(changes)}}, {"blobs", {std::move(blobs)}}});
    auto mapped = fig::map_fig_document(message, "fuzz", 2000);
    FUZZ_CHECK(mapped.notes.size() <= 200, "notes are capped");
    auto imported = rest::import_rest_file(mapped.tree, nullptr, {}, std::move(mapped.networks), 2000, true);
    FUZZ_CHECK(imported.has_value(), "a mapped tree always has a document");
    FUZZ_CHECK(imported->document.nodes.size() <= 2000 + kMaxChanges + 2, "the layer budget holds");
    fuzz::check_imported_document(imported->document);
    return 0;
}
