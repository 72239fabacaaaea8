#include "base/enum_names.h"

#include <array>

#include <gtest/gtest.h>

namespace brendosta::base {
// Not in an anonymous namespace: the hooks are only declared.
namespace enum_names_test {

enum class Fruit { apple, pear, plum };
inline constexpr std::array<std::string_view, 3> kFruitNames = {"apple", "pear", "plum"};
EnumNames<kFruitNames> enum_names(Fruit);

// A plain array serves as well, and the first of two equal names is the one found.
enum class Echo { first, second };
inline constexpr std::string_view kEchoNames[] = {"same", "same"};
EnumNames<kEchoNames> enum_names(Echo);

static_assert(name_of(Fruit::plum) == "plum");
static_assert(enum_from_name<Fruit>("pear") == Fruit::pear);
static_assert(!NamedEnum<int>);

}  // namespace enum_names_test

namespace {

using enum_names_test::Echo;
using enum_names_test::Fruit;

TEST(BaseEnumNames, ExactNamesOnly) {
    EXPECT_EQ(enum_from_name<Fruit>("apple"), Fruit::apple);
    EXPECT_EQ(enum_from_name<Fruit>("Apple"), std::nullopt);
    EXPECT_EQ(enum_from_name<Fruit>("app"), std::nullopt);
    EXPECT_EQ(enum_from_name<Fruit>("plums"), std::nullopt);
    EXPECT_EQ(enum_from_name<Fruit>(""), std::nullopt);
    EXPECT_EQ(enum_from_name<Echo>("same"), Echo::first);
    EXPECT_EQ(name_of(Echo::second), "same");
}

}  // namespace
}  // namespace brendosta::base
