/*
 * Opens an unshared D-Bus connection, by address or by bus type, and gives it to the caller, who
 * must close and unref it.
 */
#include "platform/dbus_bus.h"

#include <mutex>

namespace brendosta::platform {

DBusConnection* open_private_bus(const std::optional<std::string>& address, DBusBusType bus, DBusError& err) {
    static std::once_flag threads;
    std::call_once(threads, [] { dbus_threads_init_default(); });
    DBusConnection* c = nullptr;
    if (address) {
        c = dbus_connection_open_private(address->c_str(), &err);
        if (c && !dbus_bus_register(c, &err)) {
            // A private connection has to be closed before its last reference is dropped.
            dbus_connection_close(c);
            dbus_connection_unref(c);
            c = nullptr;
        }
    } else {
        c = dbus_bus_get_private(bus, &err);
    }
    if (c) dbus_connection_set_exit_on_disconnect(c, FALSE);
    return c;
}

}  // namespace brendosta::platform
