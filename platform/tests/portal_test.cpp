/*
 * Tests the conversion between file URIs and paths, and the file dialogs that go through the
 * desktop portal over D-Bus. FakeBus starts a private bus daemon and serves the portal's name on a
 * thread: it records what a call asked for, replies with a request path, then signals the outcome
 * the test has set. The recorded fields are shared between that thread and the test, and a mutex
 * guards them. A test therefore sets the outcome, makes the blocking dialog call, and reads the
 * record under the lock.
 */
#include "platform/portal.h"

#include <dbus/dbus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

namespace brendosta::platform {
namespace {

TEST(Portal, FileUrisAndPaths) {
    EXPECT_EQ(file_uri_path("file:///home/me/My%20Plan.pelto"), "/home/me/My Plan.pelto");
    // The host "localhost" means this machine, like an empty host; any other is refused below
    // because its path would not be a local one. An escaped slash becomes a real separator.
    EXPECT_EQ(file_uri_path("file://localhost/a%2Fb"), "/a/b");
    EXPECT_FALSE(file_uri_path("file://host/a"));
    EXPECT_FALSE(file_uri_path("https://example/a"));
    // A decoded NUL would cut the path short in C calls, leaving "/a". The next two fail because
    // an escape needs two hex digits.
    EXPECT_FALSE(file_uri_path("file:///a%00b"));
    EXPECT_FALSE(file_uri_path("file:///a%4"));
    EXPECT_FALSE(file_uri_path("file:///a%zz"));
    // An unescaped "#" would start a fragment and lose the rest of the name, so it becomes %23.
    EXPECT_EQ(path_file_uri("/home/me/My Plan#1.pelto"), "file:///home/me/My%20Plan%231.pelto");
    // Covers what an encoder easily gets wrong: a character of several bytes, and the percent sign
    // itself, which must not read as an escape on the way back.
    EXPECT_EQ(file_uri_path(path_file_uri("/x/ä b%")), "/x/ä b%");
}

// A bus of the test's own with a stand-in portal: it answers FileChooser calls with the path the caller
// predicts and then sends the Response signal with the URIs it was given.
struct FakeBus {
    std::string address;
    pid_t daemon = 0;
    std::thread portal;
    // Held by answer() while it fills in the fields below and sends its messages, and by the test
    // while it checks them.
    std::mutex mutex;
    std::string title, token, method;
    bool multiple = false;
    std::vector<std::string> filter_labels;
    // The outcome the portal reports: 0 for a choice made, 1 for a cancelled dialog. Set it and
    // the URIs before the call, not during one.
    std::uint32_t response = 0;
    std::vector<std::string> uris;
    std::atomic<bool> stop = false;  // read by the serving thread

    bool start() {
        FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!p) return false;
        char line[512];
        if (std::fgets(line, sizeof line, p)) address = line;
        if (std::fgets(line, sizeof line, p)) daemon = static_cast<pid_t>(std::atoi(line));
        ::pclose(p);
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
            address.pop_back();
        // Without both lines there is no bus to connect to or no process to stop later.
        if (address.empty() || daemon <= 0) return false;
        DBusError err;
        dbus_error_init(&err);
        DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
        if (!c || !dbus_bus_register(c, &err)) return false;
        dbus_connection_set_exit_on_disconnect(c, FALSE);
        if (dbus_bus_request_name(c, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            return false;
        // The connection belongs to the thread from here on: serve() closes and frees it when its
        // loop ends, which is why it isn't a member.
        portal = std::thread([this, c] { serve(c); });
        return true;
    }
    void serve(DBusConnection* c) {
        // Wakes at least every 100 ms or so to look at stop, which bounds how long the destructor
        // waits for the thread.
        while (!stop && dbus_connection_read_write(c, 100)) {
            while (DBusMessage* m = dbus_connection_pop_message(c)) {
                // The interface is optional in a D-Bus method call, and a string_view must not be
                // built from a null pointer. Messages that aren't for the file chooser are dropped
                // without a reply.
                if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
                    std::string_view(dbus_message_get_interface(m) ? dbus_message_get_interface(m) : "") ==
                        "org.freedesktop.portal.FileChooser")
                    answer(c, m);
                dbus_message_unref(m);
            }
        }
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
    // Reads the arguments in order: parent window, title, then a dictionary of options. Strings
    // from the message point into it, so they are copied into the fields before it is freed. The
    // reply and the signal follow.
    void answer(DBusConnection* c, DBusMessage* m) {
        DBusMessageIter it, dict;
        dbus_message_iter_init(m, &it);
        const char* s = nullptr;
        dbus_message_iter_next(&it);  // parent window
        dbus_message_iter_get_basic(&it, &s);
        std::lock_guard lock(mutex);
        method = dbus_message_get_member(m);
        title = s;
        dbus_message_iter_next(&it);
        dbus_message_iter_recurse(&it, &dict);
        // A dictionary entry holds a key and a variant, so the value is reached by stepping into
        // the entry and then into the variant. Options that the tests don't look at are passed
        // over.
        for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
            DBusMessageIter entry, v;
            dbus_message_iter_recurse(&dict, &entry);
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &v);
            const std::string_view k = key;
            if (k == "handle_token") {
                dbus_message_iter_get_basic(&v, &s);
                token = s;
            } else if (k == "multiple") {
                dbus_bool_t b = FALSE;
                dbus_message_iter_get_basic(&v, &b);
                multiple = b;
            } else if (k == "filters") {
                // A filter is a structure that starts with its label; the patterns after it are
                // not read. Labels are appended and never cleared, so they add up over the calls
                // on one bus.
                DBusMessageIter list, filter;
                dbus_message_iter_recurse(&v, &list);
                for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT;
                     dbus_message_iter_next(&list)) {
                    dbus_message_iter_recurse(&list, &filter);
                    dbus_message_iter_get_basic(&filter, &s);
                    filter_labels.emplace_back(s);
                }
            }
        }
        // The request path is built from the caller's bus name without its colon and with dots as
        // underscores: ":1.5" with token "t" gives ".../request/1_5/t". The caller can work this
        // out beforehand and listen there before it calls, so a signal right behind the reply
        // isn't missed.
        std::string sender = dbus_message_get_sender(m) + 1;
        for (char& ch : sender)
            if (ch == '.') ch = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* reply = dbus_message_new_method_return(m);
        const char* p = path.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
        dbus_connection_send(c, reply, nullptr);
        dbus_message_unref(reply);
        DBusMessage* signal =
            dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        // The signal carries the response code and a dictionary with one entry, "uris", whose
        // variant holds a list of strings. It is filled in even for a cancelled dialog.
        DBusMessageIter args, results, entry, variant, list;
        dbus_message_iter_init_append(signal, &args);
        dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &response);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &results);
        dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        const char* key = "uris";
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &list);
        for (const std::string& u : uris) {
            const char* up = u.c_str();
            dbus_message_iter_append_basic(&list, DBUS_TYPE_STRING, &up);
        }
        // Containers close in the reverse order of opening, since libdbus completes the inner one
        // into its parent.
        dbus_message_iter_close_container(&variant, &list);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&results, &entry);
        dbus_message_iter_close_container(&args, &results);
        dbus_connection_send(c, signal, nullptr);
        // Writes out the queued reply and signal, in that order, before the function returns.
        dbus_connection_flush(c);
        dbus_message_unref(signal);
    }
    // The thread works on this object's fields, so it is joined before they go; the daemon is
    // stopped after its client has left.
    ~FakeBus() {
        stop = true;
        if (portal.joinable()) portal.join();
        if (daemon > 0) ::kill(daemon, SIGTERM);
    }
};

TEST(Portal, TheFileChooserAnswersThroughItsRequest) {
    if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    FakeBus bus;
    ASSERT_TRUE(bus.start());
    bus.uris = {"file:///home/me/My%20Plan.pelto", "file:///home/me/b.svg"};
    PortalDialog open;
    open.kind = PortalDialog::Kind::open_many;
    open.title = "Open";
    open.filters = {{"Supported files", {"pelto", "svg"}}};
    auto chosen = portal_file_dialog(open, bus.address);
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(*chosen, (std::vector<std::string>{"/home/me/My Plan.pelto", "/home/me/b.svg"}));
    {
        // The lock has a scope of its own because answer() needs the same mutex: kept over the
        // next dialog call, it would leave that call without a reply.
        std::lock_guard lock(bus.mutex);
        EXPECT_EQ(bus.method, "OpenFile");
        EXPECT_EQ(bus.title, "Open");
        EXPECT_TRUE(bus.multiple);
        EXPECT_EQ(bus.filter_labels, std::vector<std::string>{"Supported files"});
    }
    // Cancelled: no path.
    bus.response = 1;
    // The URIs of the first call are still set, so an empty result below shows that the response
    // code decides.
    PortalDialog save;
    save.kind = PortalDialog::Kind::save;
    save.title = "Save as";
    save.current_name = "Plan.pelto";
    save.filters = {{"Pelto (.pelto)", {"pelto"}}, {".fig (experimental)", {"fig"}}};
    auto cancelled = portal_file_dialog(save, bus.address);
    // Cancelling is a success with no paths, so callers can tell it from a portal that failed.
    ASSERT_TRUE(cancelled) << cancelled.error();
    EXPECT_TRUE(cancelled->empty());
    std::lock_guard lock(bus.mutex);
    EXPECT_EQ(bus.method, "SaveFile");
    // One label from the open dialog and two from this one, as the list is not cleared between
    // calls.
    EXPECT_EQ(bus.filter_labels.size(), 3u);
}

TEST(Portal, NoBusOrNoPortalIsAnError) {
    // No socket exists at this address, so the call fails on connecting. This part needs no daemon
    // and therefore comes before the skip.
    EXPECT_FALSE(portal_file_dialog(PortalDialog{}, std::string("unix:path=/nonexistent/bus")));
    if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    FakeBus bus;
    ASSERT_TRUE(bus.start());
    EXPECT_FALSE(file_manager_show_items("/tmp/x", bus.address));  // nobody owns the file manager's name
}

}  // namespace
}  // namespace brendosta::platform
