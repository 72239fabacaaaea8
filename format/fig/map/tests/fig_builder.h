#pragma once
// Builds `.fig` messages layer by layer for the map's tests, in the kinds the built-in schema uses, so
// the same message can be mapped directly or written through our own encoder and container.

#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "format/fig/tests/fig_fixture.h"
#include "model/json/kiwi_value.h"

namespace brendosta::format::fig::testing {

using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;
using model::json::KiwiValue;
using Entry = model::json::KiwiField;

inline KiwiValue obj(std::vector<Entry> entries) {
    return KiwiValue{
        KiwiObject(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))};
}
inline KiwiValue str(std::string s) {
    return KiwiValue{KiwiStr{std::move(s)}};
}
inline KiwiValue en(std::string s) {
    return KiwiValue{KiwiEnum{std::move(s)}};
}
inline KiwiValue num(float f) {
    return KiwiValue{f};
}
inline KiwiValue uint(std::uint64_t u) {
    return KiwiValue{u};
}
inline KiwiValue flag(bool b) {
    return KiwiValue{b};
}
inline KiwiValue arr(KiwiArray items) {
    return KiwiValue{std::move(items)};
}
inline KiwiValue guid(std::uint64_t session, std::uint64_t local) {
    return obj({{"sessionID", uint(session)}, {"localID", uint(local)}});
}
inline KiwiValue vec(float x, float y) {
    return obj({{"x", num(x)}, {"y", num(y)}});
}
inline KiwiValue translate(float x, float y) {
    return obj({{"m00", num(1)},
                {"m01", num(0)},
                {"m02", num(x)},
                {"m10", num(0)},
                {"m11", num(1)},
                {"m12", num(y)}});
}
inline KiwiValue color(float r, float g, float b, float a = 1) {
    return obj({{"r", num(r)}, {"g", num(g)}, {"b", num(b)}, {"a", num(a)}});
}
inline KiwiValue solid(float r, float g, float b) {
    return obj(
        {{"type", en("SOLID")}, {"color", color(r, g, b)}, {"opacity", num(1)}, {"visible", flag(true)}});
}

struct FigBuilder {
    KiwiArray changes;
    KiwiArray blobs;

    // A node change of session 1 under `parent` (none for the document).
    KiwiValue& add(std::uint64_t local, std::string type, std::optional<std::uint64_t> parent,
                   std::string position = "a", std::vector<Entry> more = {}) {
        std::vector<Entry> e{{"guid", guid(1, local)}, {"type", en(std::move(type))}};
        if (parent)
            e.push_back(
                {"parentIndex", obj({{"guid", guid(1, *parent)}, {"position", str(std::move(position))}})});
        for (auto& m : more)
            e.push_back(std::move(m));
        changes.push_back(obj(std::move(e)));
        return changes.back();
    }
    std::uint64_t blob(std::vector<std::uint8_t> bytes) {
        blobs.push_back(obj({{"bytes", KiwiValue{KiwiBytes{std::move(bytes)}}}}));
        return blobs.size() - 1;
    }
    KiwiValue message() const {
        return obj({{"type", en("NODE_CHANGES")},
                    {"sessionID", uint(1)},
                    {"nodeChanges", arr(changes)},
                    {"blobs", arr(blobs)}});
    }
    // The canvas data written against the built-in schema, its images naming the blob of their bytes as
    // files do.
    std::string file() const {
        static const KiwiSchema schema = [] {
            std::string text(fig_schema_text());
            const std::string image = "message Image byte[] hash=1, string name=2";
            text.replace(text.find(image), image.size(), image + ", uint dataBlob=3");
            // Files carry their own schema; these tests write kinds the built-in one lacks.
            const std::string def = "ComponentPropType type=6";
            text.replace(text.find(def), def.size(), def + ", bool isDeleted=7");
            const std::string types = "VARIABLE_SET=31";
            text.replace(text.find(types), types.size(),
                         types + " TEXT_PATH=100 STICKY=101 SHAPE_WITH_TEXT=102");
            const std::string node = "message NodeChange ";
            text.replace(text.find(node), node.size(),
                         "message TextPathStart float tValue=1, bool forward=2\n" + node +
                             "TextPathStart textPathStart=900, ");
            return *parse_schema_text(text);
        }();
        return fig_canvas(message(), Packing::deflate, schema);
    }
};

// Little-endian f32 operands of a commands blob.
inline void put_f32(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

}  // namespace brendosta::format::fig::testing
