// Interactions, triggers, transitions, easings and the scroll settings read from value trees, buffered
// content and text, and written back as value trees and compact text.

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/interaction_codec.h"
#include "model/json/tests/prototype_fixture.h"

namespace brendosta::model::json {
namespace {

using testing::read_three;
using testing::text_of;
using toys::expect_rows;
using toys::Golden;

// The codec does the reading and the serializer renders a successful result, so an outcome is
// either "ok " followed by the rewritten text or an error message. An "ok" row therefore checks
// the writer along with the readers. The other read_ helpers below pair a codec with its
// serializer in the same way.
toys::Outcomes read_trigger(std::string_view text) {
    return read_three<TriggerCodec>(text, serialize_trigger);
}
toys::Outcomes read_transition(std::string_view text) {
    return read_three<TransitionCodec>(text, serialize_transition);
}
toys::Outcomes read_easing(std::string_view text) {
    return read_three<EasingCodec>(text, serialize_easing);
}
toys::Outcomes read_interaction(std::string_view text) {
    return read_three<InteractionCodec>(text, serialize_interaction);
}
toys::Outcomes read_interactions(std::string_view text) {
    return read_three<InteractionListCodec>(text, serialize_interaction_list);
}
toys::Outcomes read_overflow(std::string_view text) {
    return read_three<OverflowCodec>(text, serialize_overflow);
}
toys::Outcomes read_scroll_position(std::string_view text) {
    return read_three<ScrollPositionCodec>(text, serialize_scroll_position);
}

// The names stand in declaration order, which is also the order of the numeric tags accepted in
// buffered content: counting from 0, `afterDelay` is 8. The text is compared as part of an error
// message, so a new or reordered trigger has to be matched here exactly.
constexpr std::string_view kTriggerList =
    "`onClick`, `onHover`, `onPress`, `onDrag`, `mouseEnter`, `mouseLeave`, `mouseDown`, `mouseUp`, "
    "`afterDelay`, `keyPress`";

// The tag may stand anywhere in the object: in {"ms":800,"type":"afterDelay"} the field comes
// first and is still found. That is why errors in a trigger's fields differ in position from
// errors in its tag, as the columns of the rows show.
TEST(TriggerCodec, ReadsEverySource) {
    const std::string unknown = "unknown variant `tap`, expected one of " + std::string(kTriggerList);
    // Column 13 is the closing quote of "tap" in {"type":"tap"}: the brace is 1, "type" takes 2 to
    // 7, the colon is 8 and "tap" takes 9 to 13. A bad tag is reported where the tag ends, before
    // the rest of the object is read.
    const std::string placed = unknown + " at line 1 column 13";
    // A row holds the input, then what is expected from the value tree, from buffered content and
    // from text; the text column carries the position. Field errors are placed at the object's
    // closing brace: for "ms":4294967296 the number ends at column 36 and the error says 37. That
    // number is 2^32, the first one too large for a u32. In the array form the reported length
    // leaves out the tag, so ["onClick",1] has length 1 and ["afterDelay"] has length 0.
    const Golden rows[] = {
        {R"({"type":"onClick"})", R"(ok {"type":"onClick"})"},
        // A variant without fields ignores the other keys.
        {R"({"type":"onClick","ms":5,"key":[{}]})", R"(ok {"type":"onClick"})"},
        {R"({"ms":800,"type":"afterDelay","note":1})", R"(ok {"type":"afterDelay","ms":800})"},
        {R"({"type":"keyPress","key":"Shift+K"})", R"(ok {"type":"keyPress","key":"Shift+K"})"},
        {R"({"type":"afterDelay"})", "missing field `ms`", {}, "missing field `ms` at line 1 column 21"},
        {R"({"type":"keyPress"})", "missing field `key`", {}, "missing field `key` at line 1 column 19"},
        {R"({"ms":100})", "missing field `type`", {}, "missing field `type` at line 1 column 10"},
        {R"({"type":"afterDelay","ms":1.5})",
         "invalid type: floating point `1.5`, expected u32",
         {},
         "invalid type: floating point `1.5`, expected u32 at line 1 column 30"},
        {R"({"type":"afterDelay","ms":4294967296})",
         "invalid value: integer `4294967296`, expected u32",
         {},
         "invalid value: integer `4294967296`, expected u32 at line 1 column 37"},
        {R"({"type":"afterDelay","ms":-5})",
         "invalid value: integer `-5`, expected u32",
         {},
         "invalid value: integer `-5`, expected u32 at line 1 column 29"},
        {R"({"type":"tap"})", unknown, {}, placed},
        // A numeric tag is the declaration index only in buffered content.
        {R"({"type":8,"ms":5})", "invalid type: integer `8`, expected variant identifier",
         R"(ok {"type":"afterDelay","ms":5})",
         "invalid type: integer `8`, expected variant identifier at line 1 column 9"},
        {R"("onClick")",
         R"(invalid type: string "onClick", expected internally tagged enum Trigger)",
         {},
         R"(invalid type: string "onClick", expected internally tagged enum Trigger at line 1 column 9)"},
        {"null",
         "invalid type: null, expected internally tagged enum Trigger",
         {},
         "invalid type: null, expected internally tagged enum Trigger at line 1 column 4"},
        // The array form: the name, then the fields in order.
        {R"(["afterDelay",800])", R"(ok {"type":"afterDelay","ms":800})"},
        {R"(["keyPress","Enter"])", R"(ok {"type":"keyPress","key":"Enter"})"},
        {R"(["onClick"])", R"(ok {"type":"onClick"})"},
        {R"(["onClick",1])",
         "invalid length 1, expected 0 elements in sequence",
         {},
         "invalid length 1, expected 0 elements in sequence at line 1 column 13"},
        {R"(["afterDelay"])",
         "invalid length 0, expected struct variant Trigger::AfterDelay with 1 element",
         {},
         "invalid length 0, expected struct variant Trigger::AfterDelay with 1 element at line 1 column 14"},
        {R"(["keyPress"])",
         "invalid length 0, expected struct variant Trigger::KeyPress with 1 element",
         {},
         "invalid length 0, expected struct variant Trigger::KeyPress with 1 element at line 1 column 12"},
        {R"(["afterDelay",800,1])",
         "invalid length 2, expected 1 element in sequence",
         {},
         "invalid length 2, expected 1 element in sequence at line 1 column 20"},
        {"[]", "missing field `type`", {}, "missing field `type` at line 1 column 2"},
    };
    expect_rows(rows, read_trigger);
}

TEST(TransitionCodec, ReadsEverySource) {
    // Leaving the direction out and giving a bad one are different cases: the first yields left,
    // while null, an unknown name or a map with two keys is an error. Direction errors in text are
    // placed at the end of the whole transition: in {"type":"push","direction":"up"} the value
    // ends at column 31 and the error says 32. Dissolve has no direction, so one given to it is
    // dropped and does not come back when written.
    const Golden rows[] = {
        {R"({"type":"instant"})", R"(ok {"type":"instant"})"},
        {R"({"type":"dissolve","direction":"left"})", R"(ok {"type":"dissolve"})"},
        // A sliding transition without a direction comes from the left, and says so when written.
        {R"({"type":"moveIn"})", R"(ok {"type":"moveIn","direction":"left"})"},
        {R"({"direction":"top","type":"slideIn"})", R"(ok {"type":"slideIn","direction":"top"})"},
        // The direction is read from the transition's buffered body in every source: {} is a unit there.
        {R"({"type":"slideOut","direction":{"bottom":null}})",
         R"(ok {"type":"slideOut","direction":"bottom"})"},
        {R"({"type":"slideOut","direction":{"bottom":{}}})",
         R"(ok {"type":"slideOut","direction":"bottom"})"},
        {R"({"type":"push","direction":"up"})",
         "unknown variant `up`, expected one of `left`, `right`, `top`, `bottom`",
         {},
         "unknown variant `up`, expected one of `left`, `right`, `top`, `bottom` at line 1 column 32"},
        // Present but wrong never falls back to the default.
        {R"({"type":"moveIn","direction":null})",
         "invalid type: null, expected string or map",
         {},
         "invalid type: null, expected string or map at line 1 column 34"},
        {R"({"type":"moveIn","direction":{"left":null,"top":null}})",
         "invalid value: map, expected map with a single key",
         {},
         "invalid value: map, expected map with a single key at line 1 column 54"},
        {R"(["moveOut"])", R"(ok {"type":"moveOut","direction":"left"})"},
        {R"(["moveOut","right"])", R"(ok {"type":"moveOut","direction":"right"})"},
        {R"(["moveOut","right",1])",
         "invalid length 2, expected 1 element in sequence",
         {},
         "invalid length 2, expected 1 element in sequence at line 1 column 21"},
        {R"("instant")",
         R"(invalid type: string "instant", expected internally tagged enum Transition)",
         {},
         R"(invalid type: string "instant", expected internally tagged enum Transition at line 1 column 9)"},
        {R"({"type":"fade"})",
         "unknown variant `fade`, expected one of `instant`, `dissolve`, `smartAnimate`, `moveIn`, "
         "`moveOut`, "
         "`push`, `slideIn`, `slideOut`",
         {},
         "unknown variant `fade`, expected one of `instant`, `dissolve`, `smartAnimate`, `moveIn`, "
         "`moveOut`, "
         "`push`, `slideIn`, `slideOut` at line 1 column 14"},
    };
    expect_rows(rows, read_transition);
}

// Only buffered content holds integer keys: the one key of a direction's object may then be its index.
TEST(TransitionCodec, DirectionIndexAsTheKeyInBufferedContent) {
    // Builds a map with the integer k as its one key and an empty map as the content. JSON text
    // has only string keys, so this shape is made by hand instead of being read from a row.
    auto keyed = [](std::uint64_t k) {
        BufferedValue::Map m;
        m.push_back({BufferedValue(k), BufferedValue(BufferedValue::Map{})});
        return BufferedValue(std::move(m));
    };
    // Indexes count from 0 in the order left, right, top, bottom, so 3 is bottom and 4 is the
    // first one out of range.
    EXPECT_EQ(DirectionCodec::from_buffered(keyed(3)), Direction::bottom);
    EXPECT_EQ(DirectionCodec::from_buffered(keyed(4)).error().message,
              "invalid value: integer `4`, expected variant index 0 <= i < 4");
    // The index counts only as the key of a map. A bare integer is refused for its type, even
    // though 1 would be in range as a key.
    EXPECT_EQ(DirectionCodec::from_buffered(BufferedValue(std::uint64_t{1})).error().message,
              "invalid type: integer `1`, expected string or map");
}

TEST(EasingCodec, ReadsEverySource) {
    // The sources differ most here. With {"easeIn":null,"slow":null} the value tree sees a map of
    // two keys, while the text reader wants the closing brace after one entry and stops at the
    // comma, column 15. Integers are accepted as curve parameters and written back with a
    // fraction, so "y1":0 becomes 0.0. Parameters are written in declaration order whatever order
    // they arrived in, and unknown ones such as "extra" are dropped.
    const Golden rows[] = {
        {R"("easeInOut")", R"(ok "easeInOut")"},
        {R"({"easeIn":null})", R"(ok "easeIn")"},
        {R"({"easeIn":{}})", "invalid type: map, expected unit", R"(ok "easeIn")",
         "invalid type: map, expected unit at line 1 column 10"},
        {R"({"linear":0})",
         "invalid type: integer `0`, expected unit",
         {},
         "invalid type: integer `0`, expected unit at line 1 column 11"},
        {R"({"easeIn":null,"slow":null})",
         "invalid value: map, expected map with a single key",
         {},
         "expected value at line 1 column 15"},
        {"3", "invalid type: integer `3`, expected string or map", {}, "expected value at line 1 column 1"},
        {R"("custom")",
         "unknown variant `custom`, expected one of `linear`, `easeIn`, `easeOut`, `easeInOut`, "
         "`easeInBack`, "
         "`easeOutBack`, `easeInOutBack`, `gentle`, `quick`, `bouncy`, `slow`, `customBezier`, "
         "`customSpring`",
         {},
         "unknown variant `custom`, expected one of `linear`, `easeIn`, `easeOut`, `easeInOut`, "
         "`easeInBack`, "
         "`easeOutBack`, `easeInOutBack`, `gentle`, `quick`, `bouncy`, `slow`, `customBezier`, "
         "`customSpring` "
         "at line 1 column 8"},
        // The two curves with parameters need them.
        {R"("customBezier")",
         "invalid type: unit variant, expected struct variant",
         {},
         "invalid type: unit variant, expected struct variant at line 1 column 14"},
        {R"({"customBezier":{"y2":1,"x1":0.2,"y1":0,"x2":0.4,"extra":[1]}})",
         R"(ok {"customBezier":{"x1":0.2,"y1":0.0,"x2":0.4,"y2":1.0}})"},
        {R"({"customBezier":{"x1":0.4,"y1":0,"x2":0.2}})",
         "missing field `y2`",
         {},
         "missing field `y2` at line 1 column 42"},
        {R"({"customBezier":{"x1":"a","y1":0,"x2":0.2,"y2":1}})",
         R"(invalid type: string "a", expected f64)",
         {},
         R"(invalid type: string "a", expected f64 at line 1 column 25)"},
        // Arrays of parameters only where a record takes its array form: buffered content and text.
        {R"({"customBezier":[0.1,0.2,0.3,0.4]})", "invalid type: sequence, expected struct variant",
         R"(ok {"customBezier":{"x1":0.1,"y1":0.2,"x2":0.3,"y2":0.4}})",
         R"(ok {"customBezier":{"x1":0.1,"y1":0.2,"x2":0.3,"y2":0.4}})"},
        {R"({"customSpring":[1,2]})", "invalid type: sequence, expected struct variant",
         "invalid length 2, expected struct variant Easing::CustomSpring with 3 elements",
         "invalid length 2, expected struct variant Easing::CustomSpring with 3 elements at line 1 column "
         "21"},
        {R"({"customSpring":{"mass":1,"stiffness":100}})",
         "missing field `damping`",
         {},
         "missing field `damping` at line 1 column 42"},
        {R"({"customSpring":{"mass":1,"stiffness":100,"damping":15}})",
         R"(ok {"customSpring":{"mass":1.0,"stiffness":100.0,"damping":15.0}})"},
        {R"({"customSpring":null})",
         "invalid type: null, expected struct variant",
         {},
         "invalid type: null, expected struct variant Easing::CustomSpring at line 1 column 20"},
    };
    expect_rows(rows, read_easing);
}

// There is no delay_ms in this text because a delay of zero is not written. The other fields are
// written even when they hold their defaults, so a change to any default in Interaction changes
// this string and the rows that use it.
constexpr std::string_view kDefaultInteraction =
    R"(ok {"trigger":{"type":"onClick"},"actions":[],"transition":{"type":"instant"},"duration_ms":300,)"
    R"("easing":"easeOut"})";

// Actions is the one key an object must have; the others fall back to defaults when absent. A key
// that is present has to be valid, so null is an error and not a request for the default.
TEST(InteractionCodec, ReadsEverySource) {
    // The default interaction with its trigger changed to onHover. Two rows share it: the buffered
    // reading of tag 1, which is onHover by declaration index, and the shortest array that is
    // accepted.
    const std::string hover =
        R"(ok {"trigger":{"type":"onHover"},"actions":[],"transition":{"type":"instant"},"duration_ms":300,)"
        R"("easing":"easeOut"})";
    // Fields read directly are reported where their value ends, unlike those inside a trigger:
    // duration_ms 4294967296 fails at column 38, its last digit. A duplicate is noticed at the
    // second key, before its value: "durationMs" ends at column 44. For a short array the reported
    // length is the index of the missing actions, so [] gives 1 just as a single trigger does.
    // With seven elements the text reader stops at the seventh itself, column 53, while the other
    // two readers report the length.
    const Golden rows[] = {
        {R"({"actions":[]})", kDefaultInteraction},
        // Unknown keys are skipped, "duration" among them.
        {R"({"actions":[],"speed":2,"duration":250})", kDefaultInteraction},
        {R"({})", "missing field `actions`", {}, "missing field `actions` at line 1 column 2"},
        {R"({"trigger":{"type":"onHover"},"duration_ms":10,"easing":"linear"})",
         "missing field `actions`",
         {},
         "missing field `actions` at line 1 column 65"},
        {R"({"actions":[],"durationMs":500,"delayMs":100})",
         R"(ok {"trigger":{"type":"onClick"},"actions":[],"transition":{"type":"instant"},"duration_ms":500,)"
         R"("easing":"easeOut","delay_ms":100})"},
        // A key and its alias are one field.
        {R"({"actions":[],"duration_ms":100,"durationMs":200})",
         "duplicate field `duration_ms`",
         {},
         "duplicate field `duration_ms` at line 1 column 44"},
        {R"({"actions":[],"delayMs":1,"delay_ms":2})",
         "duplicate field `delay_ms`",
         {},
         "duplicate field `delay_ms` at line 1 column 36"},
        {R"({"actions":[],"duration_ms":250.0})",
         "invalid type: floating point `250.0`, expected u32",
         {},
         "invalid type: floating point `250.0`, expected u32 at line 1 column 33"},
        {R"({"actions":[],"delay_ms":-5})",
         "invalid value: integer `-5`, expected u32",
         {},
         "invalid value: integer `-5`, expected u32 at line 1 column 27"},
        {R"({"actions":[],"duration_ms":4294967296})",
         "invalid value: integer `4294967296`, expected u32",
         {},
         "invalid value: integer `4294967296`, expected u32 at line 1 column 38"},
        {R"({"actions":[],"duration_ms":4294967295,"delay_ms":0})",
         R"(ok {"trigger":{"type":"onClick"},"actions":[],"transition":{"type":"instant"},)"
         R"("duration_ms":4294967295,"easing":"easeOut"})"},
        // Null is no way to ask for the default.
        {R"({"actions":[],"trigger":null})",
         "invalid type: null, expected internally tagged enum Trigger",
         {},
         "invalid type: null, expected internally tagged enum Trigger at line 1 column 28"},
        {R"({"actions":[],"easing":null})",
         "invalid type: null, expected string or map",
         {},
         "expected value at line 1 column 24"},
        {R"({"actions":null})",
         "invalid type: null, expected a sequence",
         {},
         "invalid type: null, expected a sequence at line 1 column 15"},
        // The trigger's tag is an index only where it is read from buffered content.
        {R"({"actions":[],"trigger":{"type":1}})", "invalid type: integer `1`, expected variant identifier",
         hover, "invalid type: integer `1`, expected variant identifier at line 1 column 33"},
        // The array form: trigger and actions are needed, the rest defaults.
        {"[]",
         "invalid length 1, expected struct Interaction with 6 elements",
         {},
         "invalid length 1, expected struct Interaction with 6 elements at line 1 column 2"},
        {R"([{"type":"onClick"}])",
         "invalid length 1, expected struct Interaction with 6 elements",
         {},
         "invalid length 1, expected struct Interaction with 6 elements at line 1 column 20"},
        {R"([{"type":"onHover"},[]])", hover},
        {R"([{"type":"onHover"},[{"type":"back"}],{"type":"push"},120,"slow",5])",
         R"(ok {"trigger":{"type":"onHover"},"actions":[{"type":"back"}],"transition":{"type":"push",)"
         R"("direction":"left"},"duration_ms":120,"easing":"slow","delay_ms":5})"},
        {R"([{"type":"onHover"},[],{"type":"push"},120,"slow",5,0])",
         "invalid length 7, expected fewer elements in array",
         "invalid length 7, expected 6 elements in sequence", "trailing characters at line 1 column 53"},
        {R"("x")",
         R"(invalid type: string "x", expected struct Interaction)",
         {},
         R"(invalid type: string "x", expected struct Interaction at line 1 column 3)"},
    };
    expect_rows(rows, read_interaction);
}

// Elements are read in order and the first failure becomes the result of the whole list, so the
// good elements before it are not returned either.
TEST(InteractionCodec, ListStopsAtTheFirstBadElement) {
    // In the first failing row the third element, {}, would give a missing `actions` error, so
    // getting the u32 error shows that reading ended at the second. Column 43 is the end of its
    // -1, counted from the start of the list and not of the element. An object given in place of
    // the list is refused before its brace is consumed, hence column 0.
    const Golden rows[] = {
        {"[]", "ok []"},
        // The second element's own error, not the third's.
        {R"([{"actions":[]},{"actions":[],"delay_ms":-1},{}])",
         "invalid value: integer `-1`, expected u32",
         {},
         "invalid value: integer `-1`, expected u32 at line 1 column 43"},
        {R"([{"actions":[{"type":"back"}]},{"actions":[{"type":"navigate"}]}])",
         "missing field `dest`",
         {},
         "missing field `dest` at line 1 column 62"},
        {"null",
         "invalid type: null, expected a sequence",
         {},
         "invalid type: null, expected a sequence at line 1 column 4"},
        {R"({"actions":[]})",
         "invalid type: map, expected a sequence",
         {},
         "invalid type: map, expected a sequence at line 1 column 0"},
    };
    expect_rows(rows, read_interactions);
}

// Both settings are plain names: a string, or a map whose single key is the name and whose content
// is a unit. They are written back as a string whichever form was read. Names are matched by case,
// so "Both" and "Sticky" are unknown.
TEST(InteractionCodec, ScrollSettings) {
    // In {"none":{}} the text reader rejects the inner map before consuming it, so the error
    // carries column 8, the colon, and not the brace at 9.
    const Golden overflow[] = {
        {R"("both")", R"(ok "both")"},
        {R"({"vertical":null})", R"(ok "vertical")"},
        // Only buffered content takes an empty map as a unit's content.
        {R"({"none":{}})", "invalid type: map, expected unit", R"(ok "none")",
         "invalid type: map, expected unit at line 1 column 8"},
        {R"("Both")",
         "unknown variant `Both`, expected one of `none`, `horizontal`, `vertical`, `both`",
         {},
         "unknown variant `Both`, expected one of `none`, `horizontal`, `vertical`, `both` at line 1 column "
         "6"},
        {"2", "invalid type: integer `2`, expected string or map", {}, "expected value at line 1 column 1"},
    };
    expect_rows(overflow, read_overflow);
    const Golden scroll[] = {
        {R"("sticky")", R"(ok "sticky")"},
        {R"({"sticky":null})", R"(ok "sticky")"},
        {R"("Sticky")",
         "unknown variant `Sticky`, expected one of `scrolls`, `fixed`, `sticky`",
         {},
         "unknown variant `Sticky`, expected one of `scrolls`, `fixed`, `sticky` at line 1 column 8"},
    };
    expect_rows(scroll, read_scroll_position);
}

// A value tree yields its keys sorted by bytes, while the text serializers follow declaration
// order, so the expected strings here differ in order from those of the text tests although they
// hold the same fields. The nested objects are sorted too: damping, mass, stiffness.
TEST(InteractionCodec, ValueTreesKeepKeysInByteOrder) {
    // A default interaction leaves out delay_ms in the tree as well, so both writers agree that a
    // zero delay is absent. The timed interaction below sets one, and the key then appears between
    // actions and duration_ms.
    Interaction plain;
    EXPECT_EQ(json_to_compact_text(interaction_to_value(plain)),
              R"({"actions":[],"duration_ms":300,"easing":"easeOut","transition":{"type":"instant"},)"
              R"("trigger":{"type":"onClick"}})");
    Interaction timed;
    timed.trigger = AfterDelay{800};
    // No direction is given, yet the expected text has "direction":"left": the default is written
    // out instead of being left for the reader to fill in.
    timed.transition = MoveIn{};
    timed.duration_ms = 120;
    timed.easing = CustomSpring{1, 200, 20};
    timed.delay_ms = 250;
    EXPECT_EQ(json_to_compact_text(interaction_to_value(timed)),
              R"({"actions":[],"delay_ms":250,"duration_ms":120,"easing":{"customSpring":{"damping":20.0,)"
              R"("mass":1.0,"stiffness":200.0}},"transition":{"direction":"left","type":"moveIn"},)"
              R"("trigger":{"ms":800,"type":"afterDelay"}})");
    EXPECT_EQ(json_to_compact_text(trigger_to_value(KeyPress{"Gamepad A"})),
              R"({"key":"Gamepad A","type":"keyPress"})");
    EXPECT_EQ(json_to_compact_text(overflow_to_value(Overflow::horizontal)), R"("horizontal")");
    EXPECT_EQ(json_to_compact_text(scroll_position_to_value(ScrollPosition::fixed)), R"("fixed")");
}

// Every trigger, transition and easing, through both writers and back through every reader.
std::vector<Interaction> interaction_fixture() {
    std::vector<Interaction> out;
    // One interaction for each trigger, with the trigger's index also choosing the easing. The
    // lines after the loop use indexes up to 9, so they rely on there being at least ten triggers.
    for (std::size_t i = 0; i < kTriggerNames.size(); ++i) {
        Interaction x;
        x.trigger = ::brendosta::json::detail::default_alternative<Trigger>(i);
        // There are fewer transitions than triggers, so the index wraps: with eight names, 8
        // becomes instant and 9 dissolve. Without the remainder the index would run past the last
        // alternative.
        x.transition =
            ::brendosta::json::detail::default_alternative<Transition>(i % kTransitionNames.size());
        x.easing = ::brendosta::json::detail::default_alternative<Easing>(i);
        // Gives 0, 7, 14 and so on up to 63, so the entries differ in their delay. The first one
        // is zero, which is not written, and comes back equal only because the reader supplies
        // zero for a missing delay.
        x.delay_ms = static_cast<std::uint32_t>(i * 7);
        out.push_back(x);
    }
    // The largest u32; the readers must take it whole, since one more is refused as out of range.
    out[8].trigger = AfterDelay{4294967295u};
    // The quotes and the line break have to be escaped in the text and restored on reading, or the
    // key would come back changed or the text would not parse.
    out[9].trigger = KeyPress{"Ctrl+Alt+\"Delete\"\n"};
    out[3].transition = MoveIn{Direction::bottom};
    out[4].transition = SlideOut{Direction::right};
    // The index in the loop ends at 9, while customBezier and customSpring stand at 11 and 12 in
    // the list of easings, so both are placed by hand. The y values lie outside 0 to 1 and must
    // come back unclamped.
    out[1].easing = CustomBezier{0.1, -0.5, 0.7, 1.5};
    // A very small and a very large parameter: the writer may choose an exponent or plain digits,
    // but the number read back has to be exactly the same double.
    out[2].easing = CustomSpring{2.5, 1e-7, 1e20};
    out[5].actions = {Action{Back{}}, Action{CloseOverlay{}}};
    return out;
}

// Compares the models and not the texts, so the two writers may order keys differently as long as
// each reader restores the same interactions.
TEST(InteractionCodec, RoundTripsThroughBothWriters) {
    const auto fixture = interaction_fixture();
    auto from_tree = interaction_list_from_value(interaction_list_to_value(fixture));
    // A failed read has no list to look at, so the test has to stop here before the result is
    // dereferenced; the streamed error says why it failed.
    ASSERT_TRUE(from_tree) << from_tree.error().to_string();
    EXPECT_EQ(*from_tree, fixture);

    const std::string text = text_of(fixture, serialize_interaction_list);
    TextReader reader(text);
    auto from_text = deserialize_interaction_list(reader);
    ASSERT_TRUE(from_text) << from_text.error().to_string();
    // The reader returns once the list is complete, so anything left over after it would go
    // unnoticed without this check.
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(*from_text, fixture);
}

TEST(InteractionCodec, CompactTextInDeclarationOrder) {
    Interaction i;
    // The second field of Navigate is false and does not show in the expected text; just the type
    // and dest are written for it.
    i.actions = {Action{Navigate{42, false}}};
    i.transition = SmartAnimate{};
    EXPECT_EQ(text_of(i, serialize_interaction),
              R"({"trigger":{"type":"onClick"},"actions":[{"type":"navigate","dest":42}],)"
              R"("transition":{"type":"smartAnimate"},"duration_ms":300,"easing":"easeOut"})");
    EXPECT_EQ(text_of(Transition{Push{Direction::top}}, serialize_transition),
              R"({"type":"push","direction":"top"})");
    EXPECT_EQ(text_of(Trigger{AfterDelay{800}}, serialize_trigger), R"({"type":"afterDelay","ms":800})");
}

// A parameter that is not finite would be written as null and refused on reading: its default is
// written instead, in both writers, so the document stays readable.
TEST(InteractionCodec, NonFiniteEasingParametersStayReadable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Easing bezier = CustomBezier{nan, 0.25, -inf, 0.75};
    const std::string text = text_of(bezier, serialize_easing);
    EXPECT_EQ(text, R"({"customBezier":{"x1":0.0,"y1":0.25,"x2":1.0,"y2":0.75}})");
    TextReader reader(text);
    auto back = EasingCodec::from_text(reader);
    ASSERT_TRUE(back) << back.error().to_string();
    // The result is compared with the replaced values and not with the original curve: NaN is not
    // equal even to itself, so a comparison with the original could not succeed.
    EXPECT_EQ(*back, (Easing{CustomBezier{0, 0.25, 1, 0.75}}));
    // The same rule through the value tree: infinite mass becomes 1 and NaN stiffness 100, while
    // the finite damping of 3 is kept.
    auto from_tree = easing_from_value(easing_to_value(Easing{CustomSpring{inf, nan, 3}}));
    ASSERT_TRUE(from_tree) << from_tree.error().to_string();
    EXPECT_EQ(*from_tree, (Easing{CustomSpring{1, 100, 3}}));
}

// A file of interactions in the writer's own form, one per line, covering every action: each line reads
// from text and from its value tree and is written back byte for byte.
TEST(InteractionCodec, FixtureWritesBackAsItWasRead) {
    // The model's data folder is model/tests/data; its codecs' fixtures sit in model/json/tests/data.
    std::string dir = PELTO_TEST_DATA;
    // Cuts the last ten characters, the length of "tests/data", without looking at what they are:
    // "model/tests/data" leaves "model/", slash included, to which the new path is added. The
    // define therefore has to end in exactly that, with no slash after it.
    dir.erase(dir.size() - std::string_view("tests/data").size());
    std::ifstream file(dir + "json/tests/data/interactions.jsonl");
    // Without the file the loop would not run at all; stopping here tells a missing file apart
    // from a wrong number of lines.
    ASSERT_TRUE(file);
    std::string line;
    int lines = 0;
    while (std::getline(file, line)) {
        // The same checks run for each line of the file, so a failure has to carry the line's text
        // to show which one it belongs to.
        SCOPED_TRACE(line);
        ++lines;
        TextReader reader(line);
        auto from_text = deserialize_interaction(reader);
        ASSERT_TRUE(from_text) << from_text.error().to_string();
        ASSERT_TRUE(reader.finish());
        // This is a comparison of bytes, so a line in the file must already have the writer's
        // form: keys in declaration order, no spaces, a zero delay left out, defaults written, and
        // curve parameters with a fraction, such as 1.0.
        EXPECT_EQ(text_of(*from_text, serialize_interaction), line);

        auto tree = json_value_from_text(line);
        ASSERT_TRUE(tree);
        auto from_tree = interaction_from_value(*tree);
        ASSERT_TRUE(from_tree) << from_tree.error().to_string();
        // The tree is compared through the model it gives, because its keys come out in byte order
        // and its text would not match the line.
        EXPECT_EQ(*from_tree, *from_text);
        // Sends the model through the tree writer too, which the text comparison above does not
        // touch.
        auto again = interaction_from_value(interaction_to_value(*from_tree));
        ASSERT_TRUE(again) << again.error().to_string();
        EXPECT_EQ(*again, *from_text);
    }
    // Makes sure the loop saw the whole file, since a truncated one would pass the checks inside
    // it. Adding or removing a line in the file means changing this number; an empty line counts
    // as well, and fails to parse.
    EXPECT_EQ(lines, 7);
}

}  // namespace
}  // namespace brendosta::model::json
