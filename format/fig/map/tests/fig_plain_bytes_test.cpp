#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;

// Passes the decode on to a plain reader, its records read from their bytes or, with `bytes` false, only
// as the decode builds them; counts the records read from their bytes.
class Route final : public KiwiItemSink {
  public:
    // Holds the reader by reference, so the reader has to outlive the route; the tests declare the
    // readers first.
    Route(FigPlainReader& reader, bool bytes) : reader_(reader), bytes_(bytes) {}
    void source(const Source& s) override { reader_.source(s); }
    void begin(std::size_t items, std::size_t blocks, std::size_t block) override {
        reader_.begin(items, blocks, block);
        // Sizes the flags for this decode and clears earlier ones. This has to come before the
        // first read_bytes call, which writes by index without growing the vector.
        read.assign(items, 0);
    }
    std::optional<std::size_t> read_bytes(std::size_t block, std::size_t index, std::size_t offset,
                                          KiwiValue& stand_in, std::pmr::memory_resource& arena) override {
        // Declining here, before the reader is asked, leaves the record to the normal decode, so
        // with `bytes` false the reader gets records through keep alone.
        if (!bytes_) return std::nullopt;
        auto end = reader_.read_bytes(block, index, offset, stand_in, arena);
        // Set only when the reader gave an end offset. A record it turned down keeps 0, which is
        // how the test tells a fallback from a byte read.
        if (end) read[index] = 1;
        return end;
    }
    bool keep(std::size_t block, std::size_t index, const KiwiValue& item, std::size_t offset,
              std::size_t size, KiwiValue& stand_in, std::pmr::memory_resource& scratch) override {
        return reader_.keep(block, index, item, offset, size, stand_in, scratch);
    }
    // Elements are char and not bool because std::vector<bool> packs several flags into one byte,
    // and threads setting neighbouring flags would then race.
    std::vector<char> read;  // by item, each written by the thread that builds it

  private:
    FigPlainReader& reader_;
    bool bytes_;
};

// Compares numbers exactly, with no tolerance, since both routes start from the same encoded bits.
// The label names the case in a failure message.
void expect_same_layer(const rest::PlainLayer& a, const rest::PlainLayer& b, const std::string& label) {
    EXPECT_EQ(a.kind, b.kind) << label;
    EXPECT_EQ(a.visible, b.visible) << label;
    EXPECT_EQ(a.locked, b.locked) << label;
    EXPECT_EQ(a.clips, b.clips) << label;
    EXPECT_EQ(a.name, b.name) << label;
    EXPECT_EQ(a.opacity, b.opacity) << label;
    EXPECT_EQ(a.size.has_value(), b.size.has_value()) << label;
    // A size present on one side only has already failed the line above; this guard keeps the
    // comparison from reading an empty optional.
    if (a.size && b.size) EXPECT_TRUE(a.size->x == b.size->x && a.size->y == b.size->y) << label;
    EXPECT_TRUE(a.relative.a == b.relative.a && a.relative.b == b.relative.b &&
                a.relative.c == b.relative.c && a.relative.d == b.relative.d &&
                a.relative.e == b.relative.e && a.relative.f == b.relative.f)
        << label;
    // Compares where the fills start and how many there are, not their contents; those go through
    // expect_same_solid after the layers.
    EXPECT_EQ(a.first_fill, b.first_fill) << label;
    EXPECT_EQ(a.fill_count, b.fill_count) << label;
    const rest::PlainExtras &x = a.extras, &y = b.extras;
    EXPECT_EQ(x.blend, y.blend) << label;
    EXPECT_EQ(x.stroke_weight, y.stroke_weight) << label;
    EXPECT_EQ(x.miter_angle, y.miter_angle) << label;
    EXPECT_EQ(x.corner_radius, y.corner_radius) << label;
    EXPECT_EQ(x.stroke_align, y.stroke_align) << label;
    EXPECT_EQ(x.stroke_join, y.stroke_join) << label;
    EXPECT_EQ(x.stroke_cap, y.stroke_cap) << label;
    EXPECT_EQ(x.horizontal, y.horizontal) << label;
    EXPECT_EQ(x.vertical, y.vertical) << label;
    EXPECT_EQ(x.arc, y.arc) << label;
    EXPECT_EQ(x.arc_start, y.arc_start) << label;
    EXPECT_EQ(x.arc_end, y.arc_end) << label;
    EXPECT_EQ(x.arc_inner, y.arc_inner) << label;
    // An ASSERT leaves only this helper, so the calling test goes on to its next record. Past this
    // line both text pointers are null or neither is, which makes the check of a.text alone enough
    // for both.
    ASSERT_EQ(a.text == nullptr, b.text == nullptr) << label;
    if (a.text) {
        EXPECT_TRUE(a.text->data == b.text->data) << label;
        EXPECT_EQ(a.text->hug_width, b.text->hug_width) << label;
        EXPECT_EQ(a.text->hug_height, b.text->hug_height) << label;
    }
}

void expect_same_solid(const rest::PlainSolid& a, const rest::PlainSolid& b, const std::string& label) {
    EXPECT_EQ(a.has_color, b.has_color) << label;
    EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a) << label;
    EXPECT_EQ(a.opacity, b.opacity) << label;
    EXPECT_EQ(a.hidden, b.hidden) << label;
    EXPECT_EQ(a.blend, b.blend) << label;
}

// Stores a signed 64-bit value, for members such as maxLines and indentationLevel, where the other
// number helpers are not used.
KiwiValue number(std::int64_t i) {
    return KiwiValue{i};
}

struct Case {
    std::string label;
    std::string type;
    std::vector<Entry> members;
    bool from_bytes;  // read from its bytes; else decoded as before
};

// A frame that still counts as plain with many members set. Its second fill has no color but sets
// opacity, visible and blendMode, so absent and present paint members are both covered. The empty
// strokePaints list is allowed here, while the "strokes" case shows that one stroke paint makes a
// record not plain.
std::vector<Entry> frame_members() {
    return {{"name", str("Card")},
            {"visible", flag(true)},
            {"locked", flag(false)},
            {"opacity", num(0.5f)},
            {"blendMode", en("PASS_THROUGH")},
            {"size", vec(210, 170)},
            {"transform", translate(40, 120)},
            {"fillPaints", arr({solid(1, 0.5f, 0.25f), obj({{"type", en("SOLID")},
                                                            {"opacity", num(0.25f)},
                                                            {"visible", flag(false)},
                                                            {"blendMode", en("MULTIPLY")}})})},
            {"strokePaints", arr({})},
            {"strokeWeight", num(1)},
            {"strokeAlign", en("INSIDE")},
            {"strokeJoin", en("MITER")},
            {"strokeCap", en("ARROW_LINES")},
            {"miterLimit", num(4)},
            {"cornerRadius", num(6)},
            {"horizontalConstraint", en("STRETCH")},
            {"verticalConstraint", en("MAX")},
            {"frameMaskDisabled", flag(true)},
            {"fillGeometry",
             arr({obj({{"windingRule", en("NONZERO")}, {"commandsBlob", uint(0)}, {"styleID", uint(0)}})})}};
}

// Sets the text style members once and leaves the characters, lines and style runs to the caller
// through `data`.
std::vector<Entry> text_members(KiwiValue data) {
    return {
        {"name", str("Label")},
        {"size", vec(186, 24)},
        {"fillPaints", arr({solid(0, 0, 0)})},
        {"fontName", obj({{"family", str("Inter")}, {"style", str("Bold Italic")}, {"postscript", str("")}})},
        {"fontSize", num(14)},
        {"lineHeight", obj({{"value", num(20)}, {"units", en("PIXELS")}})},
        {"letterSpacing", obj({{"value", num(5)}, {"units", en("PERCENT")}})},
        {"textCase", en("UPPER")},
        {"textDecoration", en("UNDERLINE")},
        {"textDecorationSkipInk", flag(false)},
        {"hyperlink", obj({{"url", str("https://example.com/a")}})},
        {"textAlignHorizontal", en("CENTER")},
        {"textAlignVertical", en("BOTTOM")},
        {"textAutoResize", en("HEIGHT")},
        {"textTruncation", en("ENDING")},
        {"paragraphSpacing", num(4)},
        {"paragraphIndent", num(2)},
        {"maxLines", number(3)},
        // Left out by the decode.
        {"fontVersion", str("1")},
        {"textData", std::move(data)}};
}

KiwiValue line(std::string type, std::int64_t level, std::int64_t start) {
    return obj({{"lineType", en(std::move(type))},
                {"styleId", uint(0)},
                {"indentationLevel", number(level)},
                {"listStartOffset", number(start)}});
}

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"frame", "FRAME", frame_members(), true});
    out.push_back(
        {"rounded rectangle",
         "ROUNDED_RECTANGLE",
         {{"size", vec(10, 20)}, {"fillPaints", arr({solid(0.85f, 0.85f, 0.85f)})}, {"cornerRadius", num(3)}},
         true});
    out.push_back(
        {"ellipse with arc",
         "ELLIPSE",
         {{"size", vec(24, 24)},
          {"arcData",
           obj({{"startingAngle", num(0)}, {"endingAngle", num(3.1f)}, {"innerRadius", num(0.5f)}})}},
         true});
    // The 13 characters form three lines, matched by three entries in `lines`: two list lines at
    // levels 1 and 2, then a plain one. characterStyleIDs has only three entries, so it is shorter
    // than the text; its id 1 refers to the override with fontSize 20.
    out.push_back(
        {"text with lists and style runs", "TEXT",
         text_members(obj(
             {{"characters", str("one\ntwo\nthree")},
              {"lines", arr({line("ORDERED_LIST", 1, 0), line("ORDERED_LIST", 2, 3), line("PLAIN", 0, 0)})},
              {"characterStyleIDs", arr({uint(0), uint(1), uint(1)})},
              {"styleOverrideTable", arr({obj({{"styleID", uint(1)}, {"fontSize", num(20)}})})}})),
         true});
    // Uses units the other text case lacks, PERCENT for line height and RAW for letter spacing, on
    // text made only of spaces.
    out.push_back({"blank text",
                   "TEXT",
                   {{"lineHeight", obj({{"value", num(100)}, {"units", en("PERCENT")}})},
                    {"letterSpacing", obj({{"value", num(0.1f)}, {"units", en("RAW")}})},
                    {"textData", obj({{"characters", str("  ")}})}},
                   true});
    // The first of a repeated member counts; the stand-in keeps each.
    out.push_back({"repeated members",
                   "RECTANGLE",
                   {{"name", str("first")},
                    {"name", str("second")},
                    {"phase", en("CREATED")},
                    {"phase", en("REMOVED")}},
                   true});
    out.push_back({"enum number without a variant", "RECTANGLE", {{"strokeCap", uint(999)}}, true});
    // Not plain layers: the decode builds them whole.
    out.push_back({"vector", "VECTOR", {{"size", vec(5, 5)}}, false});
    // Even an empty list counts here: the presence of a member outside the plain set is enough to
    // send the record to the full decode.
    out.push_back({"unknown member", "FRAME", {{"exportSettings", arr({})}}, false});
    // One paint that is not SOLID turns down the whole record, not just that fill.
    out.push_back(
        {"gradient", "RECTANGLE", {{"fillPaints", arr({obj({{"type", en("GRADIENT_LINEAR")}})})}}, false});
    out.push_back({"strokes", "RECTANGLE", {{"strokePaints", arr({solid(0, 0, 0)})}}, false});
    // The same member is accepted on a TEXT record, so what counts as plain depends on the
    // record's type.
    out.push_back({"text member of a rectangle", "RECTANGLE", {{"fontSize", num(12)}}, false});
    out.push_back({"paint with more members",
                   "RECTANGLE",
                   {{"fillPaints", arr({obj({{"type", en("SOLID")}, {"imageScaleMode", en("FILL")}})})}},
                   false});
    // A name that is not UTF-8 is mended by the decode: read as decoded.
    out.push_back({"name not UTF-8", "FRAME", {{"name", str("bad \xff name")}}, false});
    return out;
}

// Each record read from its bytes gives the layer, fills and stand-in the decoded record gives; the
// others fall back to the decoded record and give what it gives.
TEST(FigPlainBytes, ReadsWhatTheDecodedRecordGives) {
    // The document and canvas come first, so they take places 0 and 1 in nodeChanges and the cases
    // follow in order.
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    const std::vector<Case> all = cases();
    for (std::size_t i = 0; i < all.size(); ++i)
        b.add(10 + i, all[i].type, 1, "a" + std::to_string(i), all[i].members);
    const std::string file = b.file();

    // Each route needs a reader of its own, because a reader gathers the results of its decode and
    // the two sets are compared below.
    FigPlainReader by_bytes, by_tree;
    Route bytes_route(by_bytes, true), tree_route(by_tree, false);
    auto from_bytes = decode_fig_file(file, FigDecode::for_import, &bytes_route);
    auto from_tree = decode_fig_file(file, FigDecode::for_import, &tree_route);
    ASSERT_TRUE(from_bytes && from_tree);
    // Makes sure the second route is a true reference; had it read any record from bytes, the
    // comparison would test the byte path against itself.
    EXPECT_EQ(std::count(tree_route.read.begin(), tree_route.read.end(), 1), 0);
    const auto& changes = std::get<KiwiArray>(from_bytes->message.get("nodeChanges")->v);
    const auto& decoded = std::get<KiwiArray>(from_tree->message.get("nodeChanges")->v);
    ASSERT_EQ(changes.size(), all.size() + 2);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Skips the document and canvas: case 0, with id 10, is record 2.
        const std::size_t at = i + 2;
        const std::string& label = all[i].label;
        const bool read = bytes_route.read[at] != 0;
        EXPECT_EQ(read, all[i].from_bytes) << label;
        EXPECT_EQ(by_bytes.read[at], by_tree.read[at]) << label;
        // Being plain and being read from bytes are separate facts. The record whose name is not
        // UTF-8 is the one case where they differ: it is plain once decoded, yet its bytes are not
        // read directly.
        EXPECT_EQ(by_tree.read[at] == FigPlainRead::read, all[i].from_bytes || label == "name not UTF-8")
            << label;
        EXPECT_EQ(changes[at], decoded[at]) << label;
        EXPECT_EQ(by_bytes.stand_in_bytes[at].offset, by_tree.stand_in_bytes[at].offset) << label;
        EXPECT_EQ(by_bytes.stand_in_bytes[at].size, by_tree.stand_in_bytes[at].size) << label;
        // Runs on both readers before their layers are compared, and before the fills are compared
        // after the loop.
        by_bytes.make_plain_block(at);
        by_tree.make_plain_block(at);
        expect_same_layer(by_bytes.plain[at], by_tree.plain[at], label);
    }
    // Equal counts are asserted here and for each list inside, because the loops take their bounds
    // from by_bytes and index by_tree with them.
    ASSERT_EQ(by_bytes.solids.size(), by_tree.solids.size());
    for (std::size_t s = 0; s < by_bytes.solids.size(); ++s) {
        ASSERT_EQ(by_bytes.solids[s].list.size(), by_tree.solids[s].list.size());
        for (std::size_t k = 0; k < by_bytes.solids[s].list.size(); ++k)
            expect_same_solid(by_bytes.solids[s].list[k], by_tree.solids[s].list[k],
                              "fill " + std::to_string(k));
    }
}

// Damaged bytes are not read: the decode's walk fails the message as it did.
TEST(FigPlainBytes, ADamagedListFailsAsBefore) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    for (std::uint64_t i = 0; i < 40; ++i)
        b.add(10 + i, "FRAME", 1, "a", frame_members());
    const KiwiSchema schema = *parse_schema_text(fig_schema_text());
    // Encodes the bare message, without the file around it, so that a cut lands directly in the
    // record data.
    const auto message = *encode_kiwi_message(schema, *find_kiwi_definition(schema, "Message"), b.message());
    // Cut short at each place in the list: both routes fail alike, or both decode the same.
    for (std::size_t cut = message.size() / 2; cut < message.size(); cut += 97) {
        const std::span<const std::uint8_t> bytes(message.data(), cut);
        // Fresh arenas and readers for each cut keep one attempt from affecting the next. The
        // arenas are declared first, so they are destroyed after the decoded results that may use
        // their memory.
        KiwiArena arena_a(1 << 16), arena_b(1 << 16);
        FigPlainReader by_bytes, by_tree;
        Route bytes_route(by_bytes, true), tree_route(by_tree, false);
        const auto root = *find_kiwi_definition(schema, "Message");
        const KiwiName items("nodeChanges");
        KiwiSideBySide side_a{
            .pool = fig_workers(), .arena = arena_a, .items = &bytes_route, .items_field = items};
        KiwiSideBySide side_b{
            .pool = fig_workers(), .arena = arena_b, .items = &tree_route, .items_field = items};
        // Both sides get the same block value, so the byte route is the only difference between
        // the two decodes.
        side_a.block = side_b.block = 8;
        auto a = decode_kiwi_message(schema, root, bytes, 1u << 20, side_a);
        auto c = decode_kiwi_message(schema, root, bytes, 1u << 20, side_b);
        // The errors may be read only when both failed, which this assertion settles. When both
        // succeed, this test compares nothing further.
        ASSERT_EQ(a.has_value(), c.has_value()) << cut;
        if (!a) EXPECT_EQ(a.error(), c.error()) << cut;
    }
}

}  // namespace
}  // namespace brendosta::format::fig
