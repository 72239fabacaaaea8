/*
 * Tests the accessibility answers without a bus for the most part: a small tree is built by hand,
 * a D-Bus method call is marshalled to bytes, atspi_answer turns those into reply bytes, and
 * libdbus parses them again for checking. Using libdbus on both sides holds the code to the real
 * wire format. Requested actions are collected in a list instead of being carried out. The last
 * test alone starts a private bus daemon, to see the provider stop when that daemon ends.
 */
#include <dbus/dbus.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/atspi.h"

namespace brendosta::platform {
namespace {

// An application holding a frame holding a button, at indices 0, 1 and 2. `parent` and `children`
// are indices into `nodes` and must agree with the order in which the nodes are stored at the end.
AtspiTree sample_tree() {
    AtspiTree t;
    // Node extents are relative to the window, so the origin matters only for screen coordinates:
    // the button at (700, 10) is at (800, 60) on the screen.
    t.window_origin = {100, 50};
    AtspiNode app;
    app.role = AtspiRole::application;
    app.name = "Pelto";
    app.children = {1};
    AtspiNode frame;
    frame.role = AtspiRole::frame;
    frame.name = "Demo";
    frame.parent = 0;
    frame.extents = {0, 0, 800, 600};
    frame.children = {2};
    AtspiNode button;
    button.role = AtspiRole::push_button;
    button.name = "Share";
    button.parent = 1;
    button.extents = {700, 10, 60, 32};
    // This number, not the node's index, is what the action callback receives.
    button.widget = 42;
    button.actionable = true;
    button.shortcut = "Ctrl+S";
    // One state lies below bit 32 and one above, so both words of the state reply are exercised.
    set_state(button, AtspiState::focusable);
    set_state(button, AtspiState::has_popup);
    t.nodes = {app, frame, button};
    return t;
}

// Builds a method call that never travels over a connection. It owns its message's reference and
// drops it in the destructor, so it is handed around by reference. Arguments are appended to
// `message` before bytes() is called.
struct Call {
    DBusMessage* message;
    explicit Call(const std::string& path, const char* iface, const char* member)
        : message(dbus_message_new_method_call(":1.5", path.c_str(), iface, member)) {
        // A connection would number the message on sending; here the number is set by hand, and
        // the reply must quote this 7.
        dbus_message_set_serial(message, 7);
    }
    ~Call() { dbus_message_unref(message); }
    std::vector<std::uint8_t> bytes() const {
        char* b = nullptr;
        int n = 0;
        dbus_message_marshal(message, &b, &n);
        std::vector<std::uint8_t> out(b, b + n);
        // The buffer was allocated by libdbus, so it is copied out and then released with the
        // library's own function.
        dbus_free(b);
        return out;
    }
};

// Parses reply bytes and owns the resulting message. Bytes that are no valid message leave
// `message` null, which is why the tests check it or the first iterator step before reading on.
struct Reply {
    DBusMessage* message = nullptr;
    explicit Reply(const std::vector<std::uint8_t>& bytes) {
        DBusError err;
        dbus_error_init(&err);
        message = dbus_message_demarshal(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<int>(bytes.size()), &err);
        dbus_error_free(&err);
    }
    ~Reply() {
        if (message) dbus_message_unref(message);
    }
    // Empty for an ordinary reply, so an empty string stands for success in the comparisons below.
    std::string error_name() const {
        const char* n = dbus_message_get_error_name(message);
        return n ? n : "";
    }
};

// Runs one call against the tree, with ":1.9" as the bus name that object references in the reply
// carry. Actions are recorded in `acts` as pairs of widget and action index, or dropped when it is
// null.
std::vector<std::uint8_t> ask(const AtspiTree& t, const Call& c,
                              std::vector<std::pair<std::uint64_t, int>>* acts = nullptr) {
    return atspi_answer(t, c.bytes(), ":1.9", [acts](std::uint64_t w, std::int32_t a) {
        if (acts) acts->emplace_back(w, a);
    });
}

TEST(Atspi, PathsAndIndices) {
    EXPECT_EQ(atspi_path(0), "/org/a11y/atspi/accessible/root");
    EXPECT_EQ(atspi_path(12), "/org/a11y/atspi/accessible/12");
    // The largest 64-bit number must survive the trip in both directions; one more, ending in 616,
    // must be refused instead of wrapping round to 0.
    EXPECT_EQ(atspi_path(18446744073709551615u), "/org/a11y/atspi/accessible/18446744073709551615");
    EXPECT_EQ(atspi_object("/org/a11y/atspi/accessible/12"), 12u);
    EXPECT_EQ(atspi_object("/org/a11y/atspi/accessible/18446744073709551615"), 18446744073709551615u);
    EXPECT_EQ(atspi_object("/org/a11y/atspi/accessible/root"), 0u);
    // Index 0 is spelled "root" only, so the root does not have a second path.
    EXPECT_EQ(atspi_object("/org/a11y/atspi/accessible/0"), std::nullopt);
    EXPECT_EQ(atspi_object("/org/a11y/atspi/accessible/1x"), std::nullopt);
    EXPECT_EQ(atspi_object("/org/a11y/atspi/accessible/18446744073709551616"), std::nullopt);
    EXPECT_EQ(atspi_object("/elsewhere/1"), std::nullopt);
    // A tree built by hand is numbered by index.
    const AtspiTree t = sample_tree();
    EXPECT_EQ(atspi_index(t, "/org/a11y/atspi/accessible/2"), 2u);
    // The tree has three nodes, so 2 is the last valid index.
    EXPECT_EQ(atspi_index(t, "/org/a11y/atspi/accessible/3"), std::nullopt);
}

// The button's path, kept from the first tree, names the same button after a node is put before it, and
// names nothing once it is gone: a DoAction on it never clicks another widget.
TEST(Atspi, PathsNameTheSameObjectAcrossTrees) {
    // Gives the nodes numbers that do not depend on their position: 900 for the frame and the
    // widget's number for the nodes after it. index_objects runs last because the lookup has to
    // reflect the numbers just assigned.
    const auto numbered = [](AtspiTree t) {
        t.nodes[1].object = 900;
        for (std::size_t i = 2; i < t.nodes.size(); ++i)
            t.nodes[i].object = t.nodes[i].widget;
        index_objects(t);
        return t;
    };
    const AtspiTree first = numbered(sample_tree());
    ASSERT_EQ(first.nodes[2].widget, 42u);
    // Asks a node for its child at a position and returns the path from the reply, or an empty
    // string when there is no reply to read.
    const auto path_of_child = [](const AtspiTree& t, std::uint32_t parent, int at) {
        Call c(atspi_path(parent == 0 ? 0 : t.nodes[parent].object), "org.a11y.atspi.Accessible",
               "GetChildAtIndex");
        dbus_int32_t i = at;
        dbus_message_append_args(c.message, DBUS_TYPE_INT32, &i, DBUS_TYPE_INVALID);
        Reply r(ask(t, c));
        DBusMessageIter it, st;
        if (!r.message || !dbus_message_iter_init(r.message, &it)) return std::string();
        dbus_message_iter_recurse(&it, &st);
        // The reference is a structure of bus name and path; this steps over the bus name.
        dbus_message_iter_next(&st);
        const char* path = nullptr;
        dbus_message_iter_get_basic(&st, &path);
        return std::string(path ? path : "");
    };
    const std::string share = path_of_child(first, 1, 0);
    EXPECT_EQ(share, "/org/a11y/atspi/accessible/42");
    EXPECT_EQ(path_of_child(first, 0, 0), "/org/a11y/atspi/accessible/900");

    // The new node takes index 2 and pushes the button to 3, so a path that stood for an index
    // would now hit the menu button.
    AtspiTree grown = sample_tree();
    AtspiNode before = grown.nodes[2];
    before.name = "Main menu";
    before.widget = 7;
    grown.nodes.insert(grown.nodes.begin() + 2, before);
    grown.nodes[1].children = {2, 3};
    const AtspiTree second = numbered(grown);
    // Sends DoAction to a path and returns the error name together with the recorded actions, so a
    // test can show both that a call failed and that nothing was clicked.
    const auto act = [](const AtspiTree& t, const std::string& path) {
        std::vector<std::pair<std::uint64_t, int>> acts;
        Call c(path, "org.a11y.atspi.Action", "DoAction");
        dbus_int32_t zero = 0;
        dbus_message_append_args(c.message, DBUS_TYPE_INT32, &zero, DBUS_TYPE_INVALID);
        const std::string error = Reply(ask(t, c, &acts)).error_name();
        return std::pair(error, acts);
    };
    // The old path still reaches widget 42, although it now sits at index 3.
    EXPECT_EQ(act(second, share),
              (std::pair(std::string(), std::vector<std::pair<std::uint64_t, int>>{{42, 0}})));
    EXPECT_EQ(path_of_child(second, 1, 0), "/org/a11y/atspi/accessible/7");

    // The button's place is taken by widget 7, so no node carries 42 any more; the old path has to
    // fail although index 2 still exists.
    AtspiTree shrunk = sample_tree();
    shrunk.nodes[2].widget = 7;
    const AtspiTree third = numbered(shrunk);
    EXPECT_EQ(act(third, share).first, DBUS_ERROR_UNKNOWN_OBJECT);
    EXPECT_TRUE(act(third, share).second.empty());

    // Two nodes sharing a number: neither is reached through it.
    AtspiTree twice = grown;
    twice.nodes[3].widget = 7;
    const AtspiTree fourth = numbered(twice);
    EXPECT_EQ(act(fourth, "/org/a11y/atspi/accessible/7").first, DBUS_ERROR_UNKNOWN_OBJECT);
    // A child whose number is ambiguous is still listed, but as the null reference, so a client
    // gets no path that could mean the wrong widget.
    EXPECT_EQ(path_of_child(fourth, 1, 0), "/org/a11y/atspi/null");
}

// Reads the answers field by field, since each member has its own reply shape: a plain number, an
// array of references, a variant and an array of two words.
TEST(Atspi, RoleChildrenAndName) {
    const AtspiTree t = sample_tree();
    {
        Reply r(ask(t, Call(atspi_path(2), "org.a11y.atspi.Accessible", "GetRole")));
        ASSERT_TRUE(r.message);
        dbus_uint32_t role = 0;
        ASSERT_TRUE(dbus_message_get_args(r.message, nullptr, DBUS_TYPE_UINT32, &role, DBUS_TYPE_INVALID));
        // The role travels as a number, and clients know 43 as a push button, so the value itself
        // is pinned here and not only the enumerator.
        EXPECT_EQ(role, 43u);
        EXPECT_EQ(dbus_message_get_reply_serial(r.message), 7u);
    }
    {
        Reply r(ask(t, Call(atspi_path(1), "org.a11y.atspi.Accessible", "GetChildren")));
        DBusMessageIter it, arr, st;
        ASSERT_TRUE(dbus_message_iter_init(r.message, &it));
        // The reply is an array of structures, hence two levels of recursion before the bus name
        // and the path can be read.
        dbus_message_iter_recurse(&it, &arr);
        dbus_message_iter_recurse(&arr, &st);
        const char* bus = nullptr;
        const char* path = nullptr;
        dbus_message_iter_get_basic(&st, &bus);
        dbus_message_iter_next(&st);
        dbus_message_iter_get_basic(&st, &path);
        EXPECT_STREQ(bus, ":1.9");
        EXPECT_EQ(std::string(path), atspi_path(2));
        // No second element follows, because the frame has the button as its only child.
        EXPECT_FALSE(dbus_message_iter_next(&arr));
    }
    {
        Call c(atspi_path(2), "org.freedesktop.DBus.Properties", "Get");
        const char* iface = "org.a11y.atspi.Accessible";
        const char* prop = "Name";
        dbus_message_append_args(c.message, DBUS_TYPE_STRING, &iface, DBUS_TYPE_STRING, &prop,
                                 DBUS_TYPE_INVALID);
        Reply r(ask(t, c));
        DBusMessageIter it, v;
        ASSERT_TRUE(dbus_message_iter_init(r.message, &it));
        // A property value comes wrapped in a variant, which has to be entered before the string
        // can be read.
        dbus_message_iter_recurse(&it, &v);
        const char* name = nullptr;
        dbus_message_iter_get_basic(&v, &name);
        EXPECT_STREQ(name, "Share");
    }
    {
        Reply r(ask(t, Call(atspi_path(2), "org.a11y.atspi.Accessible", "GetState")));
        DBusMessageIter it, arr;
        ASSERT_TRUE(dbus_message_iter_init(r.message, &it));
        dbus_message_iter_recurse(&it, &arr);
        dbus_uint32_t low = 0, high = 0;
        dbus_message_iter_get_basic(&arr, &low);
        dbus_message_iter_next(&arr);
        dbus_message_iter_get_basic(&arr, &high);
        // The 64 state bits are sent as two 32-bit words, the low one first. Bit 11 stays in the
        // low word; bit 42 becomes bit 42 - 32 = 10 of the high one. Comparing whole words also
        // proves that no further state is set.
        EXPECT_EQ(low, 1u << 11);
        EXPECT_EQ(high, 1u << (42 - 32));
    }
}

// GetRoleName names the role in English, GetLocalizedRoleName in the interface's language where the
// tree gives that role a name.
TEST(Atspi, RoleNamesInEnglishAndLocalized) {
    AtspiTree t = sample_tree();
    t.localized_roles = {{AtspiRole::push_button, "Schaltfläche"}};
    // Returns "?" when there is no reply or it holds no string, so a failure shows up as a wrong
    // name. The name is copied because it points into the message, which goes away with `r`.
    const auto role_name = [&](std::uint32_t node, const char* member) {
        Reply r(ask(t, Call(atspi_path(node), "org.a11y.atspi.Accessible", member)));
        const char* name = nullptr;
        if (!r.message ||
            !dbus_message_get_args(r.message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
            return std::string("?");
        return std::string(name);
    };
    EXPECT_EQ(role_name(2, "GetRoleName"), "push button");
    EXPECT_EQ(role_name(2, "GetLocalizedRoleName"), "Schaltfläche");
    // The table has no entry for the application role, so the English name is the fallback.
    EXPECT_EQ(role_name(0, "GetLocalizedRoleName"), "application");
}

// Covers both coordinate systems and an action that succeeds. The coordinate type in the calls is
// 0 for the screen and 1 for the window.
TEST(Atspi, ExtentsHitTestAndAction) {
    const AtspiTree t = sample_tree();
    {
        Call c(atspi_path(2), "org.a11y.atspi.Component", "GetExtents");
        dbus_uint32_t screen = 0;
        dbus_message_append_args(c.message, DBUS_TYPE_UINT32, &screen, DBUS_TYPE_INVALID);
        Reply r(ask(t, c));
        DBusMessageIter it, st;
        ASSERT_TRUE(dbus_message_iter_init(r.message, &it));
        dbus_message_iter_recurse(&it, &st);
        std::vector<dbus_int32_t> v;
        // Collects the numbers until the structure ends, so a missing or extra field fails the
        // comparison as well.
        do {
            dbus_int32_t x = 0;
            dbus_message_iter_get_basic(&st, &x);
            v.push_back(x);
        } while (dbus_message_iter_next(&st));
        // The window origin is added to the position only: 100 + 700 and 50 + 10, while the size
        // stays 60 by 32.
        EXPECT_EQ(v, (std::vector<dbus_int32_t>{800, 60, 60, 32}));
    }
    {
        Call c(atspi_path(1), "org.a11y.atspi.Component", "GetAccessibleAtPoint");
        // In window coordinates the button spans 700 to 760 across and 10 to 42 down, so this
        // point is inside it. The frame is asked, and the answer is the button within it, not the
        // frame itself.
        dbus_int32_t x = 710, y = 20;
        dbus_uint32_t window = 1;
        dbus_message_append_args(c.message, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_UINT32,
                                 &window, DBUS_TYPE_INVALID);
        Reply r(ask(t, c));
        DBusMessageIter it, st;
        ASSERT_TRUE(dbus_message_iter_init(r.message, &it));
        dbus_message_iter_recurse(&it, &st);
        dbus_message_iter_next(&st);
        const char* path = nullptr;
        dbus_message_iter_get_basic(&st, &path);
        EXPECT_EQ(std::string(path), atspi_path(2));
    }
    std::vector<std::pair<std::uint64_t, int>> acts;
    Call c(atspi_path(2), "org.a11y.atspi.Action", "DoAction");
    dbus_int32_t zero = 0;
    dbus_message_append_args(c.message, DBUS_TYPE_INT32, &zero, DBUS_TYPE_INVALID);
    Reply r(ask(t, c, &acts));
    dbus_bool_t ok = false;
    ASSERT_TRUE(dbus_message_get_args(r.message, nullptr, DBUS_TYPE_BOOLEAN, &ok, DBUS_TYPE_INVALID));
    EXPECT_TRUE(ok);
    // The callback must run exactly once, with the widget's number 42 and not the node index 2.
    EXPECT_EQ(acts, (std::vector<std::pair<std::uint64_t, int>>{{42, 0}}));
}

// Each kind of mistake has its own D-Bus error name, which lets a client tell a vanished object
// from a member that is not offered.
TEST(Atspi, ErrorsOfUnknownMembersObjectsAndArguments) {
    const AtspiTree t = sample_tree();
    EXPECT_EQ(Reply(ask(t, Call(atspi_path(2), "org.a11y.atspi.Accessible", "Frobnicate"))).error_name(),
              DBUS_ERROR_UNKNOWN_METHOD);
    EXPECT_EQ(Reply(ask(t, Call(atspi_path(1), "org.a11y.atspi.Action", "DoAction"))).error_name(),
              DBUS_ERROR_UNKNOWN_METHOD);  // a frame offers no action
    EXPECT_EQ(Reply(ask(t, Call(atspi_path(9), "org.a11y.atspi.Accessible", "GetRole"))).error_name(),
              DBUS_ERROR_UNKNOWN_OBJECT);
    // The member exists, but the call carries no index argument.
    EXPECT_EQ(Reply(ask(t, Call(atspi_path(2), "org.a11y.atspi.Accessible", "GetChildAtIndex"))).error_name(),
              DBUS_ERROR_INVALID_ARGS);
    // Bytes that are no D-Bus message have no sender or serial to reply to, so the answer is empty
    // rather than an error reply.
    EXPECT_TRUE(atspi_answer(t, std::vector<std::uint8_t>{1, 2, 3}, ":1.9", {}).empty());
}

// The accessibility bus going away (the session ends, the launcher is killed) stops the provider: its
// thread ends instead of polling a closed connection, which answers at once, at full speed.
TEST(AtspiProvider, StopsServingWhenItsBusGoesAway) {
    // Without the daemon there is nothing to connect to, so the test is skipped instead of
    // failing.
    if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    // With --fork the daemon runs on in the background while the started command ends, so pclose
    // below does not wait for the bus itself. Its standard output carries the address first and
    // the process id second.
    FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    ASSERT_NE(p, nullptr);
    char line[512];
    std::string address;
    pid_t daemon = 0;
    if (std::fgets(line, sizeof line, p)) address = line;
    if (std::fgets(line, sizeof line, p)) daemon = static_cast<pid_t>(std::atoi(line));
    ::pclose(p);
    // fgets keeps the line ending, which is not part of the address.
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
        address.pop_back();
    // Must come before the kill below: a process id of 0 would send the signal to the test's own
    // process group.
    ASSERT_GT(daemon, 0);
    AtspiProvider provider;
    ASSERT_TRUE(provider.start([](std::uint64_t, std::int32_t) {}, address));
    EXPECT_TRUE(provider.running());
    ::kill(daemon, SIGTERM);
    // The provider notices the loss on its own thread, so the test looks every 10 ms and gives up
    // after 30 s. The long limit costs time only when the provider fails to stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (provider.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(provider.running());
    // Calling stop after the provider has already ended by itself has to work too.
    provider.stop();
}

}  // namespace
}  // namespace brendosta::platform
