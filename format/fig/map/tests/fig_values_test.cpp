/*
 * Checks the small readers that turn decoded KiwiValue objects into sizes, colours, style
 * references, ordered ids, text and path data. Bad input leads either to a filled-in default, as
 * with colours, or to no value at all, as with sizes and path data. Readers that take a LayerStack
 * look at its later layers first, so a later layer's field hides the same field of an earlier one.
 */
#include <gtest/gtest.h>

#include "format/fig/map/fig_values.h"
#include "format/fig/map/tests/fig_builder.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;

// Zero is a valid side, as a flat line has one, but a single negative side refuses the whole size,
// here -0.5 by 10. A null pointer gives no value.
TEST(FigValues, SizesAreZeroOrPositiveNormal) {
    const KiwiValue zero = obj({{"x", num(0)}, {"y", num(10)}});
    const KiwiValue negative = obj({{"x", num(-0.5f)}, {"y", num(10)}});
    EXPECT_EQ(read_fig_size(&zero), (geom::Vec2{0, 10}));
    EXPECT_FALSE(read_fig_size(&negative));
    EXPECT_FALSE(read_fig_size(nullptr));
}

// Missing colour channels become 0, but alpha becomes 1, and a NaN counts as missing. Null
// therefore reads as opaque black, not as no colour.
TEST(FigValues, ColoursFillMissingChannels) {
    const KiwiValue c = obj({{"g", num(0.5f)}, {"b", num(1)}, {"a", num(std::nanf(""))}});
    EXPECT_EQ(read_fig_color(&c), (brendosta::json::Json{{"r", 0}, {"g", 0.5}, {"b", 1}, {"a", 1}}));
    EXPECT_EQ(read_fig_color(nullptr), (brendosta::json::Json{{"r", 0}, {"g", 0}, {"b", 0}, {"a", 1}}));
}

// A wrapper that is present decides alone: when its guid has the highest 32-bit number in both
// halves it means no style, and the older plain field 1:2 is not consulted. The plain field counts
// when there is no wrapper, and the same highest numbers there also mean no style.
TEST(FigValues, StyleRefsPreferTheWrapperEvenWhenEmpty) {
    const KiwiValue empty = obj({{"styleIdForFill", obj({{"guid", guid(4294967295u, 4294967295u)}})},
                                 {"inheritFillStyleID", guid(1, 2)}});
    const KiwiValue bare = obj({{"inheritFillStyleID", guid(1, 2)}});
    const KiwiValue none = obj({{"inheritFillStyleID", guid(4294967295u, 4294967295u)}});
    const KiwiValue top = obj({{"styleIdForFill", obj({{"guid", guid(3, 4)}})}});
    EXPECT_EQ(read_fig_style_ref(LayerStack{&empty}, "styleIdForFill", "inheritFillStyleID"), std::nullopt);
    EXPECT_EQ(read_fig_style_ref(LayerStack{&bare}, "styleIdForFill", "inheritFillStyleID"), "1:2");
    EXPECT_EQ(read_fig_style_ref(LayerStack{&none}, "styleIdForFill", "inheritFillStyleID"), std::nullopt);
    // The wrapper in the later layer beats the plain field of the earlier one.
    EXPECT_EQ(read_fig_style_ref(LayerStack{&bare, &top}, "styleIdForFill", "inheritFillStyleID"), "3:4");
}

// Entries 1:1 and 1:3 share position a, so the id settles their order, and 1:2 at b comes last
// whatever its place in the list. The entry without an id is dropped.
TEST(FigValues, OrderedIdsByPositionThenId) {
    const KiwiValue grid =
        obj({{"gridColumns", obj({{"entries", arr({obj({{"id", guid(1, 2)}, {"position", str("b")}}),
                                                   obj({{"id", guid(1, 3)}, {"position", str("a")}}),
                                                   obj({{"id", guid(1, 1)}, {"position", str("a")}}),
                                                   obj({{"position", str("a")}})})}})}});
    EXPECT_EQ(read_fig_ordered_ids(LayerStack{&grid}, "gridColumns"),
              (std::vector<std::string>{"1:1", "1:3", "1:2"}));
}

// Text of spaces alone counts as empty and gives way to the generated override, whose own outer
// spaces are kept.
TEST(FigValues, TextCharactersFallBackToTheGeneratedSublayer) {
    const KiwiValue layer =
        obj({{"textData", obj({{"characters", str("   ")}})},
             {"nodeGenerationData",
              obj({{"overrides", arr({obj({{"guidPath", obj({{"guids", arr({guid(40000000, 1)})}})},
                                           {"textData", obj({{"characters", str(" Hi ")}})}})})}})}});
    EXPECT_EQ(fig_text_characters(LayerStack{&layer}), " Hi ");
    const KiwiValue lower = obj({{"textData", obj({{"characters", str("below")}})}});
    const KiwiValue upper = obj({{"textData", obj({})}});
    // The later layer's textData has no characters, yet it still hides the text below it.
    EXPECT_EQ(fig_text_characters(LayerStack{&lower, &upper}), std::nullopt);
}

// Writes an opcode byte and then its floats. The number of floats is not checked, so a test can
// also build a wrong command.
std::vector<std::uint8_t> commands(std::initializer_list<std::pair<std::uint8_t, std::vector<float>>> cmds) {
    std::vector<std::uint8_t> out;
    for (const auto& [op, args] : cmds) {
        out.push_back(op);
        for (float f : args)
            put_f32(out, f);
    }
    return out;
}

// Opcodes 0, 1, 2 and 4 become Z, M, L and C and take 0, 2, 2 and 6 floats. Numbers are written
// without an exponent, as 1e-7 and 2e10 show. An empty blob is an empty path, while an unknown
// opcode or a NaN refuses the whole blob.
TEST(FigValues, CommandsBlobsAsPathData) {
    EXPECT_EQ(fig_commands_to_path_data(commands({{1, {0, 1}}, {0, {}}})), "M 0 1 Z");
    EXPECT_EQ(fig_commands_to_path_data(
                  commands({{1, {0, 0}}, {2, {10, 5.5f}}, {4, {1e-7f, 2e10f, 0.1f, 3, 4, 5}}})),
              "M 0 0 L 10 5.5 C 0.0000001 20000000000 0.1 3 4 5");
    EXPECT_EQ(fig_commands_to_path_data({}), "");
    EXPECT_FALSE(fig_commands_to_path_data(commands({{5, {}}})));
    EXPECT_FALSE(fig_commands_to_path_data(commands({{2, {std::nanf(""), 0}}})));
    // One opcode and two floats make 9 bytes; with 8 left, the second float is a byte short.
    auto cut = commands({{2, {1, 2}}});
    cut.pop_back();
    EXPECT_FALSE(fig_commands_to_path_data(cut));
    // A zero byte is a complete command without arguments, so the byte count equals the command
    // count. This hits the limit exactly, and then goes one over.
    EXPECT_TRUE(fig_commands_to_path_data(std::vector<std::uint8_t>(kMaxFigCommands, 0)));
    EXPECT_FALSE(fig_commands_to_path_data(std::vector<std::uint8_t>(kMaxFigCommands + 1, 0)));
}

}  // namespace
}  // namespace brendosta::format::fig
