/*
 * Tests the readers that turn JSON into effects, one for a single optional parameter and one for a
 * whole list. Both also look for members that the given kind of effect does not take and name them
 * in the error. The tests compare the wording of the errors in full or by its start, so a changed
 * message shows up here.
 */
#include "engine/cmd/node/effect_values.h"

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

using json::Json;

std::string error_of(const EngineError& e) {
    return e.text();
}

TEST(EffectParam, AbsentParameterIsNone) {
    // Parameters that are not an object at all count as lacking the key. The outer result reports
    // failure and the optional inside it reports absence, so both have to be checked.
    for (const Json& params : {Json(5), Json::object(), Json{{"other", 1}}}) {
        auto r = effect_param("effect.add", params, "effect");
        ASSERT_TRUE(r) << r.error().text();
        EXPECT_FALSE(r->has_value()) << params.dump();
    }
}

TEST(EffectParam, ReadsAndKeepsTheGivenFields) {
    auto r =
        effect_param("effect.add", Json{{"effect", {{"type", "dropShadow"}, {"radius", 9.0}}}}, "effect");
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_TRUE(r->has_value());
    const auto* shadow = std::get_if<model::DropShadow>(&(*r)->kind);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->radius, 9.0);
}

TEST(EffectParam, ValueThatDoesNotReadNamesTheKey) {
    auto r = effect_param("effect.add", Json{{"effect", 5}}, "effect");
    ASSERT_FALSE(r);
    const std::string text = error_of(r.error());
    // rfind with position 0 looks only at the start of the text, so this is a prefix check; the
    // rest of the message is left open.
    EXPECT_EQ(text.rfind("invalid parameters for `effect.add`: `effect`: ", 0), 0u) << text;
    EXPECT_NE(text.find("integer `5`"), std::string::npos) << text;
}

TEST(EffectParam, MisspeltMemberIsReportedWithTheKindsMembers) {
    // The stray member is rejected instead of being ignored, and the message lists the permitted
    // members in alphabetical order.
    auto r = effect_param("effect.set", Json{{"effect", {{"type", "dropShadow"}, {"radious", 8}}}}, "effect");
    ASSERT_FALSE(r);
    EXPECT_EQ(
        error_of(r.error()),
        "invalid parameters for `effect.set`: `effect`: unknown properties: radious (a dropShadow takes "
        "blend, color, offset, radius, show_behind, spread, type, visible)");
}

TEST(EffectParam, NullMembersAreNeverReported) {
    // The same misspelt name with a null value passes, because null counts as not given.
    auto r =
        effect_param("effect.add", Json{{"effect", {{"type", "layerBlur"}, {"radious", nullptr}}}}, "effect");
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_TRUE(r->has_value());
}

TEST(EffectParam, MemberOfAnotherKindIsUnknown) {
    // `density` belongs to noise; a blur skips it.
    auto r = effect_param(
        "effect.add", Json{{"effect", {{"type", "layerBlur"}, {"density", 0.5}, {"radius", 3.0}}}}, "effect");
    ASSERT_FALSE(r);
    const std::string text = error_of(r.error());
    // The radius in the same object belongs to a blur, so density must be the only name in the
    // list of unknown ones.
    EXPECT_NE(text.find("unknown properties: density (a layerBlur takes "), std::string::npos) << text;
}

TEST(EffectParam, RequiredMemberIsNotUnknownEvenAtItsDefault) {
    // Every member at the value the codec would assume: a null in any of them does not read, so none is
    // a stray key.
    auto r = effect_param(
        "effect.add",
        Json{{"effect", {{"type", "dropShadow"}, {"radius", 4.0}, {"spread", 0.0}, {"visible", true}}}},
        "effect");
    ASSERT_TRUE(r) << r.error().text();
}

TEST(EffectListValue, ReadsInOrder) {
    // Effects given by type alone are enough to show that the order of the list is kept.
    auto r = effect_list_value("node.set", Json::array({{{"type", "layerBlur"}}, {{"type", "noise"}}}));
    ASSERT_TRUE(r) << r.error().text();
    ASSERT_EQ(r->size(), 2u);
    EXPECT_TRUE(std::holds_alternative<model::LayerBlur>((*r)[0].kind));
    EXPECT_TRUE(std::holds_alternative<model::Noise>((*r)[1].kind));
}

TEST(EffectListValue, FirstElementWithAnUnknownMemberIsReported) {
    // The stray member sits in the second element, so the message must carry the zero-based index
    // 1.
    const Json second_only = Json::array({{{"type", "layerBlur"}}, {{"type", "layerBlur"}, {"foo", 1}}});
    auto r = effect_list_value("node.set", second_only);
    ASSERT_FALSE(r);
    EXPECT_EQ(
        error_of(r.error()).rfind("invalid parameters for `node.set`: effects[1]: unknown properties: foo "
                                  "(a layerBlur takes ",
                                  0),
        0u)
        << error_of(r.error());

    // With a stray member in both elements, the report is about the first one, effects[0].
    const Json both = Json::array({{{"type", "layerBlur"}, {"bar", 1}}, {{"type", "layerBlur"}, {"foo", 1}}});
    auto first = effect_list_value("node.set", both);
    ASSERT_FALSE(first);
    EXPECT_NE(error_of(first.error()).find("effects[0]: unknown properties: bar "), std::string::npos);
}

// A single effect object is not treated as a list of one; the error names what was found and what
// was expected.
TEST(EffectListValue, NotAListNamesTheMapAndTheSequence) {
    auto r = effect_list_value("node.set", Json{{"type", "layerBlur"}});
    ASSERT_FALSE(r);
    const std::string text = error_of(r.error());
    EXPECT_EQ(text.rfind("invalid parameters for `node.set`: effects: ", 0), 0u) << text;
    EXPECT_NE(text.find("map"), std::string::npos) << text;
    EXPECT_NE(text.find("a sequence"), std::string::npos) << text;
}

TEST(EffectListValue, ElementThatDoesNotReadFailsTheList) {
    // An unknown type makes the reading of the list fail as a whole, so the message starts with
    // "effects: " and has no index, unlike the one for stray members.
    auto r = effect_list_value("node.set", Json::array({{{"type", "layerBlur"}}, {{"type", "sparkle"}}}));
    ASSERT_FALSE(r);
    EXPECT_EQ(error_of(r.error()).rfind("invalid parameters for `node.set`: effects: ", 0), 0u);
}

}  // namespace
}  // namespace brendosta::engine
