/*
 * Checks how text typed into a number field becomes a value to set, a relative change or an
 * unreadable entry. Each test passes the text together with a description of the field, and that
 * description decides the reading: its current number, its unit and whether it takes "auto". The
 * parser is called directly, with no UI and no state between calls.
 */
#include "ui/widgets/number_entry.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

struct Case {
    const char* text;
    NumberEntry want;
};

TEST(NumberEntry, TypedTextOnAFieldHoldingTen) {
    // A leading +, * or / works on the current 10, but "-5" sets minus five. Percentages are taken
    // of the 10: "50%" is 5, "-10%" is 10 - 1 = 9 and "/50%" is 10 / 0.5 = 20.
    const NumberEntryField field{.accepts_auto = false, .unit = "", .current = 10.0};
    const Case cases[] = {
        {"+5", EntrySet{15}},         {"*2", EntrySet{20}},         {"/4", EntrySet{2.5}},
        {"/0", EntryUnreadable{}},    {"1,5", EntrySet{1.5}},       {"12px", EntrySet{12}},
        {"(2+3)*4", EntrySet{20}},    {"50%", EntrySet{5}},         {"+10%", EntrySet{11}},
        {"-10%", EntrySet{9}},        {"*50%", EntrySet{5}},        {"/50%", EntrySet{20}},
        {"-5", EntrySet{-5}},         {"  7  ", EntrySet{7}},       {"1e3", EntryUnreadable{}},
        {"45°", EntrySet{45}},        {"2 * (3 - 1)", EntrySet{4}}, {"--3", EntrySet{3}},
        {"", EntryUnreadable{}},      {"   ", EntryUnreadable{}},   {"abc", EntryUnreadable{}},
        {"1/0", EntryUnreadable{}},   {"(1", EntryUnreadable{}},    {"1)", EntryUnreadable{}},
        {"1.2.3", EntryUnreadable{}}, {"auto", EntryUnreadable{}},  {"+", EntryUnreadable{}},
        {"3 4", EntryUnreadable{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_number_entry(c.text, field), c.want) << c.text;
}

TEST(NumberEntry, PercentFieldReadsPercentSignsAsItsUnit) {
    // With % as the unit the sign adds nothing to the number: "+10%" is 10 + 10 = 20, and "-10%"
    // sets -10 just as "-5" sets -5 in a plain field.
    const NumberEntryField field{.accepts_auto = false, .unit = "%", .current = 10.0};
    EXPECT_EQ(parse_number_entry("50%", field), NumberEntry{EntrySet{50}});
    EXPECT_EQ(parse_number_entry("+10%", field), NumberEntry{EntrySet{20}});
    EXPECT_EQ(parse_number_entry("-10%", field), NumberEntry{EntrySet{-10}});
}

TEST(NumberEntry, MixedSelectionGetsRelativeChanges) {
    const NumberEntryField field{.accepts_auto = false, .unit = "", .current = std::nullopt};
    // With no current number the operation itself is returned. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(parse_number_entry("+5", field), NumberEntry{(EntryRelative{EntryOperation::add, 5})});
    EXPECT_EQ(parse_number_entry("5", field), NumberEntry{EntrySet{5}});
    EXPECT_EQ(parse_number_entry("/2", field), NumberEntry{(EntryRelative{EntryOperation::divide, 2})});
    EXPECT_EQ(parse_number_entry("/0", field), NumberEntry{EntryUnreadable{}});
    EXPECT_EQ(parse_number_entry("50%", field), NumberEntry{(EntryRelative{EntryOperation::multiply, 0.5})});
    // Adding ten percent becomes a factor, 1 + 0.1, so it can apply to differing values.
    EXPECT_EQ(parse_number_entry("+10%", field), NumberEntry{(EntryRelative{EntryOperation::multiply, 1.1})});
}

TEST(NumberEntry, AutoOnlyWhereTheFieldTakesIt) {
    // "auto" is read in any case and sets 0, while the field's own word has to match its capitals
    // exactly.
    NumberEntryField takes{.accepts_auto = true, .unit = "", .current = 10.0, .auto_word = "Automaattinen"};
    EXPECT_EQ(parse_number_entry(" auto ", takes), NumberEntry{EntrySet{0}});
    EXPECT_EQ(parse_number_entry("AUTO", takes), NumberEntry{EntrySet{0}});
    EXPECT_EQ(parse_number_entry("Automaattinen", takes), NumberEntry{EntrySet{0}});
    EXPECT_EQ(parse_number_entry("automaattinen", takes), NumberEntry{EntryUnreadable{}});
    const NumberEntryField plain{.accepts_auto = false, .unit = "", .current = 10.0};
    EXPECT_EQ(parse_number_entry(" auto ", plain), NumberEntry{EntryUnreadable{}});
}

TEST(NumberEntry, LimitsOnLengthDepthAndOverflow) {
    const NumberEntryField field{.accepts_auto = false, .unit = "", .current = 1e300};
    EXPECT_EQ(parse_number_entry(std::string(256, '1').substr(0, 256), {}),
              NumberEntry{EntrySet{std::stod(std::string(256, '1'))}});
    // 257 ones would still fit in a double, at about 1.1e256, so it is the length that refuses
    // them.
    EXPECT_EQ(parse_number_entry(std::string(257, '1'), {}), NumberEntry{EntryUnreadable{}});
    EXPECT_EQ(parse_number_entry(std::string(32, '(') + "1" + std::string(32, ')'), {}),
              NumberEntry{EntrySet{1}});
    // Only 67 characters, far below the length limit, so the 33rd nested parenthesis is what
    // refuses it.
    EXPECT_EQ(parse_number_entry(std::string(33, '(') + "1" + std::string(33, ')'), {}),
              NumberEntry{EntryUnreadable{}});
    EXPECT_EQ(parse_number_entry("*1e300", field), NumberEntry{EntryUnreadable{}});
    // 1e300 times 1e10 is beyond the largest double, about 1.8e308, and an infinite result is not
    // accepted as a value.
    EXPECT_EQ(parse_number_entry("*10000000000", field), NumberEntry{EntryUnreadable{}});
    const std::string huge = std::string(200, '9') + "*" + std::string(200, '9');
    EXPECT_EQ(parse_number_entry(huge, {}), NumberEntry{EntryUnreadable{}});
}

}  // namespace
}  // namespace brendosta::ui
