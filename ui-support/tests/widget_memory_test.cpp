/*
 * Checks the keys that widgets store their state under, then the store itself. Ids come from
 * names, parents, pairs, numbers and languages, and shape keys from a tag and a list of floats.
 * The key tests put results into a set, which drops duplicates, so the expected size proves that
 * no two inputs collided. The memory tests then use such ids to set, read, take, toggle and share
 * values.
 */
#include "ui-support/widget_memory.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ui-support/item_keys.h"

namespace brendosta::ui_support {
namespace {

// The tb_ pairs read the same when simply joined, "tb_lastshapes", so the border between the two
// parts has to count. A missing language also needs an id of its own, apart from any named one.
TEST(WidgetIds, FormsStayApartAndAreNeverZero) {
    const std::set<WidgetId> ids = {key_id("layer_drag"),
                                    key_id("layer_dra"),
                                    child_id(key_id("field"), "editing"),
                                    child_id(key_id("field"), "selectall"),
                                    keyed_pair("tb_last", "shapes"),
                                    keyed_pair("tb_las", "tshapes"),
                                    keyed_number("fx_open", 0),
                                    keyed_number("fx_open", 1),
                                    language_keyed(key_id("menus"), "en"),
                                    language_keyed(key_id("menus"), "fi"),
                                    language_keyed(key_id("menus"), std::nullopt)};
    EXPECT_EQ(ids.size(), 11u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(key_id("brendosta_tokens"), key_id("brendosta_tokens"));
}

// A list's items: apart from each other, from the list itself and from a neighbouring list's items,
// and the same every frame.
TEST(WidgetIds, IndexedItemsOfListsStayApart) {
    const WidgetId a = key_id("On this page"), b = key_id("Recent");
    std::set<WidgetId> ids = {a, b};
    for (std::uint64_t i = 0; i < 1000; ++i) {
        ids.insert(indexed_id(a, i));
        ids.insert(indexed_id(b, i));
    }
    // The two lists themselves and 1000 items of each: 2 + 2000.
    EXPECT_EQ(ids.size(), 2002u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(indexed_id(a, 7), indexed_id(key_id("On this page"), 7));
    // Neighbouring lists: list + 1's item 0 is not list's item 1.
    EXPECT_NE(indexed_id(a + 1, 0), indexed_id(a, 1));
}

// A kept image is found again only under the numbers it was made from: each number, its place and the
// tag change the key.
TEST(ShapeKeys, EveryInputChangesTheKey) {
    const std::uint64_t base = shape_key(0x5A7, {10, 14, 20, 1, 255});
    EXPECT_EQ(base, shape_key(0x5A7, {10, 14, 20, 1, 255}));
    // The base, another tag, five single changes, a swap of the first two numbers, a shorter list
    // and the two zeros make eleven. The zeros compare equal as floats, so the key must tell them
    // apart by their bits.
    const std::set<std::uint64_t> keys = {base,
                                          shape_key(0x5A8, {10, 14, 20, 1, 255}),
                                          shape_key(0x5A7, {11, 14, 20, 1, 255}),
                                          shape_key(0x5A7, {10, 15, 20, 1, 255}),
                                          shape_key(0x5A7, {10, 14, 21, 1, 255}),
                                          shape_key(0x5A7, {10, 14, 20, 2, 255}),
                                          shape_key(0x5A7, {10, 14, 20, 1, 254}),
                                          shape_key(0x5A7, {14, 10, 20, 1, 255}),
                                          shape_key(0x5A7, {10, 14, 20, 1}),
                                          shape_key(0x5A7, {-0.0f, 14, 20, 1, 255}),
                                          shape_key(0x5A7, {0.0f, 14, 20, 1, 255})};
    EXPECT_EQ(keys.size(), 11u);
}

TEST(WidgetMemory, KindsUnderOneIdCoexistAndReadsAreCopies) {
    WidgetMemory m;
    const WidgetId id = key_id("x");
    // The type is named because a bare literal would be deduced as a character pointer and stored
    // as another kind.
    m.set<std::string>(id, "buffer");
    // The kind is part of the lookup: a string under this id does not answer a request for a bool.
    EXPECT_FALSE(m.get<bool>(id));
    m.set(id, true);
    EXPECT_EQ(m.get<std::string>(id), "buffer");
    // Compares the value, as the optional alone would only tell that a bool is present.
    EXPECT_EQ(m.get<bool>(id), true);
    std::string copy = *m.get<std::string>(id);
    copy += "!";
    EXPECT_EQ(m.get<std::string>(id), "buffer");
    // Removes just the bool; the string under the same id has to survive.
    m.remove<bool>(id);
    EXPECT_FALSE(m.get<bool>(id));
    EXPECT_TRUE(m.get<std::string>(id));
}

TEST(WidgetMemory, TakeTogglesAndSharedHandles) {
    WidgetMemory m;
    const WidgetId rename = key_id("page_rename_start");
    m.set(rename, true);
    // Taking reads and clears in one step, so a request set once is acted on once.
    EXPECT_EQ(m.take<bool>(rename), true);
    EXPECT_EQ(m.take<bool>(rename), std::nullopt);
    const WidgetId blend = key_id("blend_open");
    // An unset flag counts as off, so the first toggle turns it on and returns the new state.
    EXPECT_TRUE(m.toggle(blend));
    EXPECT_FALSE(m.toggle(blend));
    auto a = m.shared<std::vector<int>>(key_id("pending_shots"));
    a->push_back(3);
    // The second request returns the same object, so what was pushed through the first handle is
    // seen by later callers.
    EXPECT_EQ(m.shared<std::vector<int>>(key_id("pending_shots")).get(), a.get());
}

}  // namespace
}  // namespace brendosta::ui_support
