#include "base/base64.h"

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

TEST(BaseBase64, Rfc4648Vectors) {
    const std::pair<std::string_view, std::string_view> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(base64_encode(bytes), text);
        EXPECT_EQ(base64_decode(text), std::string(bytes)) << text;
    }
}

TEST(BaseBase64, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (std::size_t cut = 0; cut < 4; ++cut) {
        const std::string bytes = all.substr(cut);
        EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
    }
    EXPECT_EQ(base64_encode("\xFB\xFF"), "+/8=");
}

TEST(BaseBase64, AppendsAfterTheTextAlreadyThere) {
    for (std::string_view bytes : {"", "f", "fo", "foo", "foobar"}) {
        std::string text = "head:";
        base64_append(text, bytes);
        EXPECT_EQ(text, "head:" + base64_encode(bytes));
    }
}

TEST(BaseBase64, RejectsMalformedText) {
    const std::string_view bad_texts[] = {
        "Zg=",   "Zg",   "Z",    "Z===", "====", "=Zg=", "Zg==Zg==", "Zm9v\n",
        "Zm 9v", "Zm9-", "Zm9_", "Zg=a", "Z=g=", "Zh==", "Zm9=",     std::string_view("Zm\0v", 4)};
    for (std::string_view bad : bad_texts) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
    }
}

}  // namespace
}  // namespace brendosta::base
