#include "ui-support/widget_memory.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace brendosta::ui_support {
namespace {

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

TEST(WidgetMemory, KindsUnderOneIdCoexistAndReadsAreCopies) {
    WidgetMemory m;
    const WidgetId id = key_id("x");
    m.set<std::string>(id, "buffer");
    EXPECT_FALSE(m.get<bool>(id));
    m.set(id, true);
    EXPECT_EQ(m.get<std::string>(id), "buffer");
    EXPECT_EQ(m.get<bool>(id), true);
    std::string copy = *m.get<std::string>(id);
    copy += "!";
    EXPECT_EQ(m.get<std::string>(id), "buffer");
    m.remove<bool>(id);
    EXPECT_FALSE(m.get<bool>(id));
    EXPECT_TRUE(m.get<std::string>(id));
}

TEST(WidgetMemory, TakeTogglesAndSharedHandles) {
    WidgetMemory m;
    const WidgetId rename = key_id("page_rename_start");
    m.set(rename, true);
    EXPECT_EQ(m.take<bool>(rename), true);
    EXPECT_EQ(m.take<bool>(rename), std::nullopt);
    const WidgetId blend = key_id("blend_open");
    EXPECT_TRUE(m.toggle(blend));
    EXPECT_FALSE(m.toggle(blend));
    auto a = m.shared<std::vector<int>>(key_id("pending_shots"));
    a->push_back(3);
    EXPECT_EQ(m.shared<std::vector<int>>(key_id("pending_shots")).get(), a.get());
}

}  // namespace
}  // namespace brendosta::ui_support
