#include "platform/session_bus.h"

#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
    // One attempt per announced address: a bus that refuses us is not retried every second, one
    // that went away (a new login, a test's private bus) is.
    static GDBusConnection* bus = nullptr;
    static std::string tried;
    if (bus && !g_dbus_connection_is_closed(bus)) return bus;
    if (bus) {
        g_object_unref(bus);
        bus = nullptr;
        tried.clear();
    }
    if (!session_bus_announced()) return nullptr;
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string key = address && *address ? address : "runtime-dir";
    if (key == tried) return nullptr;
    tried = key;
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error) g_error_free(error);
    if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);  // a lost bus must not end the program
    return bus;
}

}  // namespace platform
