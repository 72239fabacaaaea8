/*
 * Checks, without a session, how copied design data is dug out of clipboard text: base64 is
 * decoded with blanks allowed, and the HTML reader decodes what stands between an opening and a
 * closing marker. Anything unusable gives nullopt.
 */
#include <gtest/gtest.h>

#include "base/base64.h"
#include "engine/cmd/edit/design_clipboard.h"

namespace brendosta::engine {
namespace {

TEST(DesignClipboard, Base64WithBlanksPaddedOrNot) {
    EXPECT_EQ(decode_clipboard_base64("ZmlnL Wtp\r\nd2k\t="), "fig-kiwi");
    EXPECT_EQ(decode_clipboard_base64("ZmlnLW\ntpd2k"), "fig-kiwi");
    EXPECT_EQ(decode_clipboard_base64("Zm!n"), std::nullopt);
    // A single base64 character carries six bits, too few for one byte.
    EXPECT_EQ(decode_clipboard_base64("Z"), std::nullopt);
}

TEST(DesignClipboard, TheMarkersAreTheirBytes) {
    EXPECT_EQ(kClipboardOpenMarker.size(), 7u);
    EXPECT_EQ(kClipboardCloseMarker.size(), 8u);
    EXPECT_EQ(kClipboardOpenMarker.front(), '(');
    EXPECT_EQ(kClipboardCloseMarker.substr(0, 2), "(/");
    EXPECT_EQ(kClipboardOpenMarker.substr(1), kClipboardCloseMarker.substr(2));
}

TEST(DesignClipboard, TheFirstMarkedBlockOnly) {
    const std::string open(kClipboardOpenMarker), close(kClipboardCloseMarker);
    const std::string fig = base::base64_encode("fig-kiwi\x01\x02");
    // The closing marker at the front must not end a block that has not opened yet, and the second
    // complete block must be ignored.
    EXPECT_EQ(design_data_from_html(close + "<p>" + open + fig + close + open + "QUJD" + close),
              "fig-kiwi\x01\x02");
    EXPECT_EQ(design_data_from_html(open + fig), std::nullopt);
    EXPECT_EQ(design_data_from_html("no markers"), std::nullopt);
    // A PNG is no design data.
    EXPECT_EQ(design_data_from_html(open + base::base64_encode("\x89PNG\r\n\x1a\n") + close), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
