#include "base/same_text.h"

#include <string>

#include <gtest/gtest.h>

namespace brendosta::base {
namespace {

// Every length from none to past two words, with one byte changed at every place in turn: the texts are
// told apart wherever the difference is, and a text is never taken for a longer one that starts with it.
TEST(BaseSameText, TellsTextsApartAtAnyByteOfAnyLength) {
    for (std::size_t n = 0; n <= 20; ++n) {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
            text += static_cast<char>('a' + i % 26);
        EXPECT_TRUE(same_text(text, std::string(text))) << n;
        EXPECT_FALSE(same_text(text, text + "a")) << n;
        for (std::size_t i = 0; i < n; ++i) {
            std::string other = text;
            other[i] = '#';
            EXPECT_FALSE(same_text(text, other)) << n << " at " << i;
            EXPECT_FALSE(same_text(other, text)) << n << " at " << i;
        }
    }
}

}  // namespace
}  // namespace brendosta::base
