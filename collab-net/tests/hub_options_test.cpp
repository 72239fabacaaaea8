/*
 * Checks how new_guest_config puts a guest's configuration together: defaults first, then the
 * caller's arguments, then the guest hook, and the options' limits last. What the hook returns is
 * kept except for settings, which the limits replace, and they are applied just the same when
 * there is no hook.
 */
#include "collab-net/hub_options.h"

#include <gtest/gtest.h>

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;

// Fields are filled in by hand so that a hook returning a fresh default config can't be mistaken
// for one returning its input.
GuestConfig unusual_config() {
    GuestConfig c;
    c.initial_resume = Resume{4, 5, 6};
    c.server = ServerAddress{"h:1", "/s/", true};
    c.file = "f";
    c.token = "t";
    c.code = "ABCDEFGHJ";
    c.connect_timeout = 7s;
    c.reconnect_attempts = 2;
    c.settings.max_connections = 3;
    c.settings.trusted_proxy = platform::parse_ip_address("10.0.0.1");
    return c;
}

TEST(LiveOptions, TheDefaultHookReturnsItsInputUnchanged) {
    const LiveOptions o = new_live_options([] {});
    const GuestConfig c = unusual_config();
    EXPECT_EQ(o.guest_hook(c), c);
    EXPECT_EQ(o.guest_hook(GuestConfig{}), GuestConfig{});
}

TEST(LiveOptions, AGuestConfigIsTheCallersThenTheHooksWithTheOptionsLimits) {
    LiveOptions o = new_live_options([] {});
    o.limits.read_timeout = 3s;
    o.limits.max_message_bytes = 1000;
    std::optional<GuestConfig> seen;
    o.guest_hook = [&](GuestConfig c) {
        // Copied before the changes below, so seen holds what the hook was given and not what it
        // gave back.
        seen = c;
        c.connect_timeout = 2s;
        c.reconnect_attempts = 1;
        c.settings.read_timeout = 1s;  // the options' limits win over these
        c.settings.max_message_bytes = 5;
        return c;
    };
    const GuestConfig made =
        new_guest_config(o, ServerAddress{"h:1", "/s/", true}, "f", "t", "ABCDEFGHJ", "Ann", Resume{4, 5, 6});

    ASSERT_TRUE(seen);
    // Only the caller's fields are filled in, so the comparison also shows that the hook sees
    // default settings and not yet the limits set above.
    GuestConfig expected_seen;
    expected_seen.initial_resume = Resume{4, 5, 6};
    expected_seen.server = ServerAddress{"h:1", "/s/", true};
    expected_seen.file = "f";
    expected_seen.token = "t";
    expected_seen.display_name = "Ann";
    expected_seen.code = "ABCDEFGHJ";
    EXPECT_EQ(*seen, expected_seen) << "the hook sees the caller's fields over the defaults";

    GuestConfig expected = expected_seen;
    expected.connect_timeout = 2s;
    expected.reconnect_attempts = 1;
    expected.settings = o.limits;
    EXPECT_EQ(made, expected);
}

TEST(LiveOptions, WithoutAHookTheConfigStillTakesTheOptionsLimits) {
    LiveOptions o = new_live_options([] {});
    // An empty std::function throws when it is called, so new_guest_config has to look before it
    // uses the hook.
    o.guest_hook = nullptr;
    o.limits.ping_interval = 1s;
    const GuestConfig made =
        new_guest_config(o, ServerAddress{"h:1"}, "f", "t", std::nullopt, "", std::nullopt);
    EXPECT_EQ(made.settings.ping_interval, 1s);
    EXPECT_EQ(made.connect_timeout, GuestConfig{}.connect_timeout);
}

}  // namespace
}  // namespace brendosta::collab_net
