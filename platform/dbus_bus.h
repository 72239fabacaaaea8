#pragma once
// A private connection to a message bus, for the parts of platform that talk D-Bus. Private, so that
// closing it never touches a connection some other part of the process holds.

#include <dbus/dbus.h>

#include <optional>
#include <string>

namespace brendosta::platform {

// The bus at `address` (tests run their own) or else the system's or the session's (`bus`), registered
// and never ending the process when the bus goes away; null on failure, with `err` set.
DBusConnection* open_private_bus(const std::optional<std::string>& address, DBusBusType bus, DBusError& err);

}  // namespace brendosta::platform
