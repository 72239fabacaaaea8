/*
 * Checks that is_openable_link accepts http, https and mailto links, ignoring case and outer
 * spaces.
 */
#include <gtest/gtest.h>

#include "engine/values/text_checks.h"

namespace brendosta::engine {
namespace {

TEST(TextChecks, OpenableLinks) {
    for (const char* yes : {" HTTPS://EXAMPLE.COM ", "http://a", "mailto:x@y"})
        EXPECT_TRUE(is_openable_link(yes)) << yes;
    // Refused are other schemes, missing targets or hosts, and control characters.
    for (const char* no : {"mailto:", "ftp://a", "http:a", "https://", "https:///a", "",
                           "javascript:alert(1)", "http://a\x01", "1http://a"})
        EXPECT_FALSE(is_openable_link(no)) << no;
}

}  // namespace
}  // namespace brendosta::engine
