#include "platform/session_bus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

bool session_bus_announced() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    std::error_code ec;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
}

GDBusConnection* session_bus() {
    // Tried once, when a bus is first announced; GLib keeps the shared connection.
    static bool tried = false;
    static GDBusConnection* bus = nullptr;
    if (tried || !session_bus_announced()) return bus;
    tried = true;
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error) g_error_free(error);
    if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);  // a lost bus must not end the program
    return bus;
}

}  // namespace platform
