// The user's D-Bus session bus, shared by the launcher entry and the notifications.
#pragma once

typedef struct _GDBusConnection GDBusConnection;

namespace platform {

// Whether a session bus is announced (DBUS_SESSION_BUS_ADDRESS, or the bus socket in
// XDG_RUNTIME_DIR). Without one we never connect: GLib would otherwise try to start a bus of its
// own through dbus-launch.
bool session_bus_announced();

// The shared connection, or null when there is no bus or it cannot be reached. Connecting is
// tried once per announced address, and again after the bus went away; the connection is GLib's
// shared one and is never closed by us.
GDBusConnection* session_bus();

}  // namespace platform
