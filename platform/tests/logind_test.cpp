/*
 * Follows a shutdown delay lock through its life against a private D-Bus daemon: taken at start,
 * kept through the announcement, let go on release and taken again when the shutdown is called
 * off. FakeLogin plays the login manager on a thread of its own and passes a pipe's write end as
 * the lock, so the test sees the release as a hang-up on the read end. The inhibitor works in the
 * background, so the tests poll for its states. The fake has to be started first, because its bus
 * address goes into the inhibitor's constructor.
 */
#include "platform/logind.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace brendosta::platform {
namespace {

using namespace std::chrono_literals;

// A bus of the test's own with a stand-in login manager: Inhibit hands out the write end of a pipe (the
// test watches the read end close), and the test announces shutdowns.
struct FakeLogin {
    std::string address;
    pid_t daemon = 0;
    DBusConnection* c = nullptr;
    int lock_read = -1;
    std::atomic<int> inhibits{0};
    std::atomic<bool> stop{false};
    std::thread serve;

    bool start() {
        // With --fork the command ends once the daemon runs in the background, so pclose doesn't
        // wait for the daemon's whole life. The address is read from the first line and the
        // process id from the second.
        FILE* p = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!p) return false;
        char line[512];
        if (std::fgets(line, sizeof line, p)) address = line;
        if (std::fgets(line, sizeof line, p)) daemon = static_cast<pid_t>(std::atoi(line));
        ::pclose(p);
        while (!address.empty() && (address.back() == '\n' || address.back() == '\r'))
            address.pop_back();
        DBusError err;
        dbus_error_init(&err);
        // A private connection isn't shared with other libdbus users in this process, so the
        // destructor may close it.
        c = dbus_connection_open_private(address.c_str(), &err);
        if (!c || !dbus_bus_register(c, &err)) return false;
        // Keeps libdbus from ending the whole test process when the bus goes away.
        dbus_connection_set_exit_on_disconnect(c, FALSE);
        // The name is owned before the thread starts and start() returns, so an inhibitor created
        // afterwards finds a login manager.
        if (dbus_bus_request_name(c, "org.freedesktop.login1", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err) !=
            DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
            return false;
        serve = std::thread([this] {
            // Waits at most 50 ms for traffic, so a stop is noticed soon; a lost connection ends
            // the loop as well.
            while (!stop && dbus_connection_read_write(c, 50)) {
                while (DBusMessage* m = dbus_connection_pop_message(c)) {
                    if (dbus_message_is_method_call(m, "org.freedesktop.login1.Manager", "Inhibit")) {
                        int fds[2];
                        if (::pipe(fds) == 0) {
                            lock_read = fds[0];
                            DBusMessage* reply = dbus_message_new_method_return(m);
                            // The message takes a duplicate of the descriptor. Once the reply is
                            // sent and freed and fds[1] is closed, the caller has the last write
                            // end, and the read end hangs up exactly when the caller closes it.
                            dbus_message_append_args(reply, DBUS_TYPE_UNIX_FD, &fds[1], DBUS_TYPE_INVALID);
                            dbus_connection_send(c, reply, nullptr);
                            dbus_connection_flush(c);
                            dbus_message_unref(reply);
                            ::close(fds[1]);
                            // Counted after the reply is out, so a test that sees the number knows
                            // the lock was handed over.
                            ++inhibits;
                        }
                    }
                    dbus_message_unref(m);
                }
            }
        });
        return true;
    }
    void announce(bool starting) {
        DBusMessage* s = dbus_message_new_signal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                 "PrepareForShutdown");
        dbus_bool_t b = starting ? TRUE : FALSE;
        dbus_message_append_args(s, DBUS_TYPE_BOOLEAN, &b, DBUS_TYPE_INVALID);
        dbus_connection_send(c, s, nullptr);
        dbus_connection_flush(c);
        dbus_message_unref(s);
    }
    // The holder closed its end of the lock.
    bool lock_closed() const {
        // Looks without waiting. Nothing is ever written to the pipe, so an event means that the
        // write end is closed. Before the first Inhibit the descriptor is -1, which poll ignores,
        // and the answer is false.
        pollfd p{lock_read, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLIN));
    }
    // The thread uses the connection, so it is joined before the connection is closed. The forked
    // daemon would outlive the test and has to be killed by its id.
    ~FakeLogin() {
        stop = true;
        if (serve.joinable()) serve.join();
        if (c) {
            dbus_connection_close(c);
            dbus_connection_unref(c);
        }
        if (daemon > 0) ::kill(daemon, SIGTERM);
    }
};

template <class F>
bool eventually(F done) {
    // Up to 200 naps of 10 ms, about two seconds. The condition is asked again at the end, so it
    // must be repeatable: take(), which gives true once, would not do.
    for (int i = 0; i < 200 && !done(); ++i)
        std::this_thread::sleep_for(10ms);
    return done();
}

TEST(ShutdownInhibitor, HoldsADelayLockAndLetsGoAfterTheAnnouncedShutdown) {
    if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    FakeLogin login;
    ASSERT_TRUE(login.start());
    std::atomic<int> notified{0};
    ShutdownInhibitor inhibitor([&] { ++notified; }, login.address);
    ASSERT_TRUE(eventually([&] { return inhibitor.holding(); }));
    // No shutdown has been announced yet, so there is nothing to take, though the lock is held.
    EXPECT_FALSE(inhibitor.take());
    EXPECT_FALSE(login.lock_closed());
    login.announce(true);
    ASSERT_TRUE(eventually([&] { return notified.load() == 1; }));
    // One announcement can be taken once; the second call finds it used up.
    EXPECT_TRUE(inhibitor.take());
    EXPECT_FALSE(inhibitor.take());
    EXPECT_FALSE(login.lock_closed());  // held until the copies are written
    inhibitor.release();
    EXPECT_TRUE(eventually([&] { return !inhibitor.holding(); }));
    EXPECT_TRUE(eventually([&] { return login.lock_closed(); }));
    // The shutdown is called off: the lock is taken again.
    login.announce(false);
    // The count of 2 proves a second Inhibit call, not a first lock that was never let go.
    EXPECT_TRUE(eventually([&] { return login.inhibits.load() == 2 && inhibitor.holding(); }));
}

TEST(ShutdownInhibitor, WithoutALoginManagerNothingIsHeld) {
    ShutdownInhibitor inhibitor([] {}, std::string("unix:path=/nonexistent/bus"));
    // Leaves a background attempt time to fail before the state is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(inhibitor.holding());
    EXPECT_FALSE(inhibitor.take());
}

}  // namespace
}  // namespace brendosta::platform
