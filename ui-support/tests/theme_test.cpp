#include "ui-support/theme.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace brendosta::ui_support {
namespace {

TEST(Theme, PaletteByPreference) {
    const ThemeTokens& none = tokens_for("system", SystemTheme::unknown);
    EXPECT_FALSE(none.dark);
    EXPECT_EQ(none[14], (Colour{0x02, 0xDA, 0x96, 255}));
    EXPECT_EQ(none[5], (Colour{0x1E, 0x1E, 0x1E, 255}));
    EXPECT_TRUE(tokens_for("system", SystemTheme::dark).dark);
    EXPECT_TRUE(tokens_for("dark", SystemTheme::light).dark);
    EXPECT_FALSE(tokens_for("Dark", SystemTheme::dark).dark);  // another case is another word
    EXPECT_EQ(dark_tokens()[33], (Colour{0x02, 0xDA, 0x96, 255}));
    EXPECT_EQ(light_tokens()[28], (Colour{0, 0, 0, 40}));
    EXPECT_EQ(dark_tokens()[28], (Colour{0, 0, 0, 90}));
    EXPECT_EQ(&tokens_or_light(std::nullopt), &light_tokens());
}

TEST(Theme, InterfaceZoomKeepsRoomFor800By500Points) {
    struct Case {
        double scale, native, w, h;
        InterfaceZoom want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {2, 1, 1200, 800, {1.5, 1.5, true}}, {0.8, 1, 1200, 800, {0.8, 0.8, false}},
        {2, 1, 600, 400, {1, 1, true}},      {0, 1, 1200, 800, {1, 1, false}},
        {-1, 1, 1200, 800, {1, 1, false}},   {nan, 1, 1200, 800, {1, 1, false}},
        {2, 2, 4000, 2400, {2, 4, false}},   {2, 1, nan, 800, {2, 2, false}},
        {50, 1, 1e9, 1e9, {10, 10, true}},
    };
    for (const Case& c : cases) {
        const InterfaceZoom z = interface_zoom(c.scale, c.native, c.w, c.h);
        EXPECT_DOUBLE_EQ(z.zoom, c.want.zoom) << c.scale << " " << c.w;
        EXPECT_DOUBLE_EQ(z.pixels_per_point, c.want.pixels_per_point);
        EXPECT_EQ(z.limited, c.want.limited) << c.scale << " " << c.w;
    }
}

}  // namespace
}  // namespace brendosta::ui_support

namespace brendosta::ui_support {
namespace {

TEST(Theme, TheFrameRecordLivesInTheWidgetMemory) {
    WidgetMemory memory;
    EXPECT_FALSE(theme_tokens(memory));
    store_theme_tokens(memory, tokens_for("dark", SystemTheme::unknown));
    ASSERT_TRUE(theme_tokens(memory));
    EXPECT_TRUE(theme_tokens(memory)->dark);
    EXPECT_EQ(tokens_or_light(theme_tokens(memory))[5], (Colour{255, 255, 255, 255}));
}

}  // namespace
}  // namespace brendosta::ui_support
