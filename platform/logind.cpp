/*
 * Holds a file descriptor from the login manager for as long as a shutdown should wait; closing it
 * gives the lock back. The constructor starts a thread that alone talks to the bus: it subscribes
 * to the signal, takes the lock, then loops over release requests and messages. Other threads
 * reach it through the atomic flags, and fd_ is shared under mutex_. The destructor stops and
 * joins the thread before it closes what is left.
 */
#include "platform/logind.h"

#include <dbus/dbus.h>
#include <unistd.h>

#include "platform/dbus_bus.h"
#include "platform/threads.h"

namespace brendosta::platform {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

DBusConnection* connect_bus(const std::optional<std::string>& address) {
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = open_private_bus(address, DBUS_BUS_SYSTEM, err);
    dbus_error_free(&err);
    return c;
}

// The lock's file descriptor, or -1.
int take_delay_lock(DBusConnection* c) {
    DBusMessage* msg = dbus_message_new_method_call(kLogin, kManagerPath, kManager, "Inhibit");
    if (!msg) return -1;
    const char* what = "shutdown";
    const char* who = "Pelto";
    const char* why = "Writing recovery copies of unsaved documents";
    const char* mode = "delay";
    dbus_message_append_args(msg, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
                             DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
    DBusError err;
    dbus_error_init(&err);
    // Blocks for up to five seconds, so run() calls this function without holding mutex_;
    // holding() then does not wait for the bus.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(c, msg, 5000, &err);
    dbus_message_unref(msg);
    int fd = -1;
    if (reply) {
        // libdbus hands out a duplicate of the descriptor, which the caller must close and which
        // outlives the reply.
        if (!dbus_message_get_args(reply, &err, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID)) fd = -1;
        dbus_message_unref(reply);
    }
    dbus_error_free(&err);
    return fd;
}

}  // namespace

ShutdownInhibitor::ShutdownInhibitor(std::function<void()> notify, std::optional<std::string> bus)
    : notify_(std::move(notify)) {
    thread_ = std::thread([this, bus = std::move(bus)] { run(bus); });
}

ShutdownInhibitor::~ShutdownInhibitor() {
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
}

void ShutdownInhibitor::release() {
    // Only a request: the watcher closes the descriptor on its next turn, normally within the 200
    // ms it waits for the bus.
    release_.store(true);
}

bool ShutdownInhibitor::holding() const {
    std::lock_guard lock(mutex_);
    return fd_ >= 0;
}

void ShutdownInhibitor::run(std::optional<std::string> bus) {
    set_current_thread_name("shutdown-watch");
    DBusConnection* c = connect_bus(bus);
    if (!c) return;
    DBusError err;
    dbus_error_init(&err);
    // Subscribed before the lock is taken, so that a shutdown announced in between is still queued
    // for the loop.
    dbus_bus_add_match(
        c, "type='signal',interface='org.freedesktop.login1.Manager',member='PrepareForShutdown'", &err);
    dbus_error_free(&err);
    {
        const int fd = take_delay_lock(c);
        std::lock_guard lock(mutex_);
        fd_ = fd;
    }
    while (!stopping_.load() && dbus_connection_read_write(c, 200)) {
        if (release_.exchange(false)) {
            std::lock_guard lock(mutex_);
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
        }
        while (DBusMessage* m = dbus_connection_pop_message(c)) {
            if (dbus_message_is_signal(m, kManager, "PrepareForShutdown")) {
                dbus_bool_t starting = FALSE;
                if (dbus_message_get_args(m, nullptr, DBUS_TYPE_BOOLEAN, &starting, DBUS_TYPE_INVALID)) {
                    if (starting) {
                        // Set before the callback, so that a take() it leads to finds the flag.
                        pending_.store(true);
                        if (notify_) notify_();
                    } else {
                        // Called off: hold the lock again for the next one.
                        const int fd = take_delay_lock(c);
                        std::lock_guard lock(mutex_);
                        // If the old lock was not released, the new descriptor is closed at once,
                        // so that one at most is held.
                        if (fd_ < 0)
                            fd_ = fd;
                        else if (fd >= 0)
                            ::close(fd);
                    }
                }
            }
            dbus_message_unref(m);
        }
    }
    dbus_connection_close(c);
    dbus_connection_unref(c);
}

}  // namespace brendosta::platform
