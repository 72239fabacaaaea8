#include <gtest/gtest.h>

#include "base/base64.h"
#include "engine/cmd/edit/design_clipboard.h"

namespace brendosta::engine {
namespace {

TEST(DesignClipboard, Base64WithBlanksPaddedOrNot) {
    EXPECT_EQ(decode_clipboard_base64("ZmlnL Wtp\r\nd2k\t="), "fig-kiwi");
    EXPECT_EQ(decode_clipboard_base64("ZmlnLW\ntpd2k"), "fig-kiwi");
    EXPECT_EQ(decode_clipboard_base64("Zm!n"), std::nullopt);
    EXPECT_EQ(decode_clipboard_base64("Z"), std::nullopt);
}

TEST(DesignClipboard, TheFirstMarkedBlockOnly) {
    const std::string fig = base::base64_encode("fig-kiwi\x01\x02");
    EXPECT_EQ(design_data_from_html("(/figma)<p>(figma)" + fig + "(/figma)(figma)QUJD(/figma)"),
              "fig-kiwi\x01\x02");
    EXPECT_EQ(design_data_from_html("(figma)" + fig), std::nullopt);
    EXPECT_EQ(design_data_from_html("no markers"), std::nullopt);
    // A PNG is no design data.
    EXPECT_EQ(design_data_from_html("(figma)" + base::base64_encode("\x89PNG\r\n\x1a\n") + "(/figma)"),
              std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
