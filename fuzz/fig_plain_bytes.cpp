// The plain layers of node changes read straight from a message's bytes against those read from the
// decoded records: the first byte chooses between a message of node changes built from the input (plain
// kinds with any of the members the plain reader knows, some it does not, repeated ones, texts with
// lines and style runs), then damaged at a few places, and the input itself as the message. Both
// routes decode alike or fail alike, and give the same layers, fills, stand-ins and kept records.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "format/fig/fig_file.h"
#include "format/fig/kiwi.h"
#include "format/fig/map/fig_map.h"
#include "format/rest/import_core.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;
using namespace brendosta::format::fig;
namespace rest = brendosta::format::rest;
using brendosta::fuzz::ByteSource;
using model::json::KiwiArray;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;
using model::json::KiwiValue;
using Entry = model::json::KiwiField;

namespace {

// Passes the decode on to a plain reader, its records read from their bytes or only as decoded.
class Route final : public KiwiItemSink {
  public:
    // Keeps a reference to the reader, which therefore has to outlive the route. The flag decides
    // whether records are offered to it as bytes first.
    Route(FigPlainReader& reader, bool bytes) : reader_(reader), bytes_(bytes) {}
    void source(const Source& s) override { reader_.source(s); }
    void begin(std::size_t items, std::size_t blocks, std::size_t block) override {
        reader_.begin(items, blocks, block);
    }
    // With the flag off nothing is read from the bytes, so the record takes the decoded way
    // through keep(). This is the one point where the two routes differ.
    std::optional<std::size_t> read_bytes(std::size_t block, std::size_t index, std::size_t offset,
                                          KiwiValue& stand_in, std::pmr::memory_resource& arena) override {
        if (!bytes_) return std::nullopt;
        return reader_.read_bytes(block, index, offset, stand_in, arena);
    }
    // Both routes come through here: the tree route with its records, the bytes route with those
    // that read_bytes() did not take.
    bool keep(std::size_t block, std::size_t index, const KiwiValue& item, std::size_t offset,
              std::size_t size, KiwiValue& stand_in, std::pmr::memory_resource& scratch) override {
        return reader_.keep(block, index, item, offset, size, stand_in, scratch);
    }

  private:
    FigPlainReader& reader_;
    bool bytes_;
};

KiwiValue object(std::vector<Entry> entries) {
    return KiwiValue{
        KiwiObject(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()))};
}
KiwiValue name(std::string s) {
    return KiwiValue{KiwiEnum{std::move(s)}};
}
KiwiValue text(std::string s) {
    return KiwiValue{KiwiStr{std::move(s)}};
}
KiwiValue number(ByteSource& in) {
    return KiwiValue{static_cast<float>(in.number(true))};
}
KiwiValue flag(ByteSource& in) {
    return KiwiValue{in.below(2) == 1};
}
// The changes themselves have the ids 1:10 to 1:21, while this draws from 3 sessions and 40
// locals. At most 12 of the 120 ids meet a change, so most possible parents are missing ones.
KiwiValue guid(ByteSource& in) {
    return object({{"sessionID", {std::uint64_t(in.below(3))}}, {"localID", {std::uint64_t(in.below(40))}}});
}
// The list must hold at least one name. Naming a value twice doubles its share: paint() lists
// SOLID twice among four names, so half of the draws give it.
KiwiValue pick(ByteSource& in, std::initializer_list<const char*> names) {
    return name(names.begin()[in.below(names.size())]);
}
// Covers the texts where two readers could part: empty, blank, with a line break, and two bytes
// that are not valid UTF-8.
std::string some_text(ByteSource& in) {
    static const char* const kTexts[] = {"",        " ", "Label", "a\nb", "Bold Italic", "https://x.org",
                                         "\xff\xfe"};
    return kTexts[in.below(std::size(kTexts))];
}
// Each member after the type is present or absent on its own draw. A solid can thus lack its
// colour, and any type can carry the image scale mode.
KiwiValue paint(ByteSource& in) {
    std::vector<Entry> e{{"type", pick(in, {"SOLID", "SOLID", "GRADIENT_LINEAR", "IMAGE"})}};
    if (in.below(4))
        e.push_back(
            {"color", object({{"r", number(in)}, {"g", number(in)}, {"b", number(in)}, {"a", number(in)}})});
    if (in.below(2)) e.push_back({"opacity", number(in)});
    if (in.below(2)) e.push_back({"visible", flag(in)});
    if (in.below(2)) e.push_back({"blendMode", pick(in, {"NORMAL", "MULTIPLY", "PASS_THROUGH"})});
    if (in.below(8) == 0) e.push_back({"imageScaleMode", name("FILL")});
    return object(std::move(e));
}
KiwiValue amount(ByteSource& in) {
    return object({{"value", number(in)}, {"units", pick(in, {"PERCENT", "PIXELS", "RAW"})}});
}
// The whole numbers are signed for the indentation and the start offset but unsigned for the style
// id. styleId is also one of the members that left_out() names to the decoder.
KiwiValue line(ByteSource& in) {
    return object({{"lineType", pick(in, {"PLAIN", "ORDERED_LIST", "UNORDERED_LIST"})},
                   {"styleId", {std::uint64_t(in.below(3))}},
                   {"indentationLevel", {std::int64_t(in.below(5))}},
                   {"listStartOffset", {std::int64_t(in.below(3))}}});
}

// One member of a node change, of those the plain reader knows and a few it does not.
Entry member(ByteSource& in) {
    // Cases 0 to 32 are listed and the default takes 33. A new case needs a higher bound here, or
    // it is not drawn.
    switch (in.below(34)) {
        case 0:
            return {"name", text(some_text(in))};
        case 1:
            return {"visible", flag(in)};
        case 2:
            return {"locked", flag(in)};
        case 3:
            return {"opacity", number(in)};
        case 4:
            return {"blendMode", pick(in, {"NORMAL", "PASS_THROUGH", "UNSET"})};
        case 5:
            return {"size", object({{"x", number(in)}, {"y", number(in)}})};
        case 6:
            return {"transform", object({{"m00", number(in)},
                                         {"m01", number(in)},
                                         {"m02", number(in)},
                                         {"m10", number(in)},
                                         {"m11", number(in)},
                                         {"m12", number(in)}})};
        // Zero to two paints. An empty list is still a member that is present, which is not the
        // same as a change without fillPaints.
        case 7: {
            KiwiArray paints;
            for (std::size_t i = in.below(3); i > 0; --i)
                paints.push_back(paint(in));
            return {"fillPaints", {std::move(paints)}};
        }
        case 8: {
            KiwiArray paints;
            // One draw in three puts a paint into the list. The others leave it empty, so strokes
            // that are declared but not painted come up often.
            if (in.below(3) == 0) paints.push_back(paint(in));
            return {"strokePaints", {std::move(paints)}};
        }
        case 9:
            return {"strokeWeight", number(in)};
        case 10:
            return {"strokeAlign", pick(in, {"INSIDE", "CENTER", "OUTSIDE"})};
        case 11:
            return {"strokeJoin", pick(in, {"MITER", "BEVEL", "ROUND"})};
        case 12:
            return {"strokeCap", pick(in, {"NONE", "ARROW_LINES", "ARROW_EQUILATERAL", "ROUND"})};
        case 13:
            return {"miterLimit", number(in)};
        case 14:
            return {"cornerRadius", number(in)};
        case 15:
            return {"horizontalConstraint", pick(in, {"MIN", "MAX", "CENTER", "STRETCH", "SCALE"})};
        case 16:
            return {"verticalConstraint", pick(in, {"MIN", "MAX", "CENTER", "STRETCH", "SCALE"})};
        case 17:
            return {"frameMaskDisabled", flag(in)};
        case 18:
            return {"arcData", object({{"startingAngle", number(in)},
                                       {"endingAngle", number(in)},
                                       {"innerRadius", number(in)}})};
        case 19:
            return {"fontName", object({{"family", text(some_text(in))},
                                        {"style", text(some_text(in))},
                                        {"postscript", text("")}})};
        case 20:
            return {"fontSize", number(in)};
        case 21:
            return {"lineHeight", amount(in)};
        case 22:
            return {"letterSpacing", amount(in)};
        case 23:
            return {"textCase", pick(in, {"ORIGINAL", "UPPER", "TITLE"})};
        case 24:
            return {"textDecoration", pick(in, {"NONE", "UNDERLINE", "STRIKETHROUGH"})};
        case 25:
            return {"textAutoResize", pick(in, {"NONE", "HEIGHT", "WIDTH_AND_HEIGHT"})};
        case 26:
            return {"textTruncation", pick(in, {"DISABLED", "ENDING"})};
        case 27:
            return {"hyperlink", object({{"url", text(some_text(in))}})};
        case 28:
            return {"maxLines", {std::int64_t(in.below(4))}};
        case 29: {
            KiwiArray lines;
            // The number of line records, 0 to 3, does not follow the line breaks in the
            // characters, so there may be too few or too many.
            for (std::size_t i = in.below(4); i > 0; --i)
                lines.push_back(line(in));
            std::vector<Entry> data{{"characters", text(some_text(in))}, {"lines", {std::move(lines)}}};
            // The ids and the table they refer to come together. The two ids are fixed whatever
            // the text, so an empty text can have style runs too.
            if (in.below(2)) {
                data.push_back({"characterStyleIDs", {KiwiArray{{std::uint64_t(0)}, {std::uint64_t(1)}}}});
                data.push_back(
                    {"styleOverrideTable",
                     {KiwiArray{object({{"styleID", {std::uint64_t(1)}}, {"fontSize", number(in)}})}}});
            }
            return {"textData", object(std::move(data))};
        }
        case 30:
            return {"fontVersion", text("1")};
        case 31:
            return {"exportSettings", {KiwiArray{}}};
        case 32:
            return {"phase", pick(in, {"CREATED", "REMOVED"})};
        default:
            return {"textAlignHorizontal", pick(in, {"LEFT", "CENTER", "JUSTIFIED"})};
    }
}

// The local id comes from the caller, so ids are unique before any damage. Up to 15 members
// follow, and since they are drawn independently a name may repeat; both routes must then settle
// on the same one.
KiwiValue node_change(ByteSource& in, std::uint64_t local) {
    std::vector<Entry> e{
        {"guid", object({{"sessionID", {std::uint64_t{1}}}, {"localID", {local}}})},
        {"type", pick(in, {"FRAME", "RECTANGLE", "ROUNDED_RECTANGLE", "ELLIPSE", "TEXT", "VECTOR"})},
        {"parentIndex", object({{"guid", guid(in)}, {"position", text(some_text(in))}})}};
    for (std::size_t i = in.below(16); i > 0; --i)
        e.push_back(member(in));
    return object(std::move(e));
}

bool same_layer(const rest::PlainLayer& a, const rest::PlainLayer& b) {
    // Two NaNs count as equal here, as == would call them different. A damaged transform can give
    // NaN on both routes, and that is agreement.
    auto same = [](double x, double y) { return x == y || (x != x && y != y); };
    const auto &x = a.extras, &y = b.extras;
    // Presence is compared before content, so the sizes and texts are read only when both layers
    // have them. Texts are compared by what they hold and not by address. first_fill and
    // fill_count are positions in the fill lists, whose content the entry point compares
    // afterwards.
    return a.kind == b.kind && a.visible == b.visible && a.locked == b.locked && a.clips == b.clips &&
           a.name == b.name && a.opacity == b.opacity && a.size.has_value() == b.size.has_value() &&
           (!a.size || (same(a.size->x, b.size->x) && same(a.size->y, b.size->y))) &&
           same(a.relative.a, b.relative.a) && same(a.relative.b, b.relative.b) &&
           same(a.relative.c, b.relative.c) && same(a.relative.d, b.relative.d) &&
           same(a.relative.e, b.relative.e) && same(a.relative.f, b.relative.f) &&
           a.first_fill == b.first_fill && a.fill_count == b.fill_count && x.blend == y.blend &&
           x.stroke_weight == y.stroke_weight && x.miter_angle == y.miter_angle &&
           x.corner_radius == y.corner_radius && x.stroke_align == y.stroke_align &&
           x.stroke_join == y.stroke_join && x.stroke_cap == y.stroke_cap && x.horizontal == y.horizontal &&
           x.vertical == y.vertical && x.arc == y.arc && x.arc_start == y.arc_start &&
           x.arc_end == y.arc_end && x.arc_inner == y.arc_inner &&
           (a.text == nullptr) == (b.text == nullptr) &&
           (!a.text || (a.text->data == b.text->data && a.text->hug_width == b.text->hug_width &&
                        a.text->hug_height == b.text->hug_height));
}

bool same_solid(const rest::PlainSolid& a, const rest::PlainSolid& b) {
    // has_color is compared beside the channels, so a fill without a colour does not pass for one
    // that has the same numbers.
    return a.has_color == b.has_color && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a &&
           a.opacity == b.opacity && a.hidden == b.hidden && a.blend == b.blend;
}

const std::vector<model::json::KiwiName>& left_out() {
    // Built on the first call and kept for the life of the program, so the reference stays valid
    // for both decodes. It joins the text layout members of the format's own list with three
    // members of line records.
    static const std::vector<model::json::KiwiName> names = [] {
        std::vector<model::json::KiwiName> n(std::begin(kFigTextLayoutMembers),
                                             std::end(kFigTextLayoutMembers));
        for (const char* line : {"styleId", "sourceDirectionality", "isFirstLineOfList"})
            n.emplace_back(line);
        return n;
    }();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is read below without another check, so an empty input has to end here.
    if (size < 1) return 0;
    static const KiwiSchema schema = *parse_schema_text(fig_schema_text());
    static const std::uint32_t root = *find_kiwi_definition(schema, "Message");
    // Starts after the first byte, which is kept for choosing the message and the block size.
    ByteSource in(data + 1, size - 1);
    std::vector<std::uint8_t> message;
    // One value in four of the first byte makes the rest of the input the message as it stands.
    // The others build a message from it.
    if (data[0] % 4 == 0) {
        message.assign(data + 1, data + size);
    } else {
        KiwiArray changes;
        // One to twelve changes, with the current length setting the local id: the first is 10,
        // the second 11.
        for (std::size_t i = 1 + in.below(12); i > 0; --i)
            changes.push_back(node_change(in, 10 + changes.size()));
        auto bytes = encode_kiwi_message(schema, root,
                                         object({{"type", name("NODE_CHANGES")},
                                                 {"sessionID", {std::uint64_t{1}}},
                                                 {"nodeChanges", {changes}}}));
        // A message that does not encode gives the routes nothing to compare, so the run ends
        // without a failure.
        if (!bytes) return 0;
        message = std::move(*bytes);
        // A few bytes damaged, a few cut off.
        for (std::size_t i = in.below(3); i > 0 && !message.empty(); --i)
            message[in.below(256) * 7919 % message.size()] = in.byte();
        // Takes off at least one byte and at most all of them. A message of 10 bytes is left with
        // 0 to 9, so the subtraction cannot fall below zero.
        if (in.below(4) == 0 && !message.empty())
            message.resize(message.size() - 1 - in.below(message.size()));
    }
    static base::ThreadPool& pool = fig_workers();
    const model::json::KiwiName items("nodeChanges");
    // Each route has a reader of its own, as the results gathered in them are what gets compared
    // further down.
    FigPlainReader by_bytes, by_tree;
    Route bytes_route(by_bytes, true), tree_route(by_tree, false);
    // Declared ahead of the decoded values, so the arenas are destroyed after them. Values that
    // take their memory from an arena must not outlive it.
    KiwiArena arena_a(1 << 16), arena_b(1 << 16);
    KiwiSideBySide a_side{
        .pool = pool, .arena = arena_a, .left_out = left_out(), .items = &bytes_route, .items_field = items};
    KiwiSideBySide b_side{
        .pool = pool, .arena = arena_b, .left_out = left_out(), .items = &tree_route, .items_field = items};
    // Both sides get the same block size, 1 to 8 records, because fills are gathered by block.
    // Dividing by 4 drops the two bits that chose the message: a first byte of 9 builds a message,
    // and 9 / 4 % 8 = 2 gives blocks of 3.
    a_side.block = b_side.block = 1 + data[0] / 4 % 8;
    // The value budget is the same for both decodes, so a message that runs out of it has to do so
    // on either route.
    auto a = decode_kiwi_message(schema, root, message, 1u << 20, a_side);
    auto b = decode_kiwi_message(schema, root, message, 1u << 20, b_side);
    FUZZ_CHECK(a.has_value() == b.has_value(), "both routes decode, or neither");
    if (!a) {
        // Both have failed at this point, so both errors can be read. The same damage must give
        // the same error whichever way the records were read.
        FUZZ_CHECK(a.error() == b.error(), "both routes fail alike");
        return 0;
    }
    // As texts, so that a NaN the damage made compares equal to itself.
    FUZZ_CHECK(model::json::kiwi_debug_text(*a) == model::json::kiwi_debug_text(*b),
               "both routes keep the same records");
    // Equal lists also have equal lengths, which lets the loop below use one index for both
    // readers.
    FUZZ_CHECK(by_bytes.read == by_tree.read, "both routes read the same layers");
    for (std::size_t i = 0; i < by_bytes.read.size(); ++i) {
        FUZZ_CHECK(by_bytes.stand_in_bytes[i].offset == by_tree.stand_in_bytes[i].offset &&
                       by_bytes.stand_in_bytes[i].size == by_tree.stand_in_bytes[i].size,
                   "both routes note the same record bytes");
        if (by_bytes.read[i] != FigPlainRead::read) continue;
        FUZZ_CHECK(same_layer(by_bytes.plain[i], by_tree.plain[i]), "both routes read the same layer");
    }
    // The number of blocks has to agree before the loop can index both lists. Since the layers
    // refer to fills by position, the fills must also lie in the same block and order.
    FUZZ_CHECK(by_bytes.solids.size() == by_tree.solids.size(), "both routes read fills in the same blocks");
    for (std::size_t s = 0; s < by_bytes.solids.size(); ++s) {
        const auto &x = by_bytes.solids[s].list, &y = by_tree.solids[s].list;
        // The sizes are tested first because std::equal takes just the start of the second list
        // and would read past its end if that list were shorter.
        FUZZ_CHECK(x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), same_solid),
                   "both routes read the same fills");
    }
    return 0;
}
