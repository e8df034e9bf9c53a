// keyring_control lock | unlock PASSWORD: locks the default collection of the
// session's Secret Service, or unlocks it with its password and no prompt,
// through GNOME Keyring's own interface for that. For tests only.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

namespace {

// Bus name, object path and interface of the freedesktop Secret Service API, used for every call
// except the unlock itself.
const char *const service = "org.freedesktop.secrets";
const char *const servicePath = "/org/freedesktop/secrets";
const char *const serviceInterface = "org.freedesktop.Secret.Service";

// The reply, or nullptr after printing why there is none.
GVariant *call(GDBusConnection *bus, const char *interface, const char *method, GVariant *arguments,
               const char *replyType)
{
    // Blocks for at most 10000 ms. Passing replyType makes GDBus reject a reply of any other
    // signature, which also ends in nullptr. A floating arguments value is consumed by the call.
    GError *error = nullptr;
    GVariant *reply = g_dbus_connection_call_sync(bus, service, servicePath, interface, method, arguments,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                                                  &error);
    if (!reply) {
        // GLib fills error whenever the call returns nullptr, so it is printed and freed here;
        // callers see only nullptr.
        std::fprintf(stderr, "keyring_control: %s: %s\n", method, error->message);
        g_error_free(error);
    }
    return reply;
}

bool lock(GDBusConnection *bus, const char *collection)
{
    GVariantBuilder objects;
    g_variant_builder_init(&objects, G_VARIANT_TYPE("ao"));
    g_variant_builder_add(&objects, "o", collection);
    // Lock replies with the locked objects and a prompt path. Neither is read; only whether the
    // call succeeded matters.
    GVariant *reply = call(bus, serviceInterface, "Lock", g_variant_new("(ao)", &objects), "(aoo)");
    if (reply)
        g_variant_unref(reply);
    // The pointer is only tested for null after its unref, never dereferenced.
    return reply;
}

bool unlock(GDBusConnection *bus, const char *collection, const char *password)
{
    // A plain session: the password travels as it is, over the private bus.
    GVariant *opened = call(bus, serviceInterface, "OpenSession",
                            g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
    if (!opened)
        return false;
    const char *session = nullptr;
    // &o borrows the session path from opened without copying it, so opened is released only after
    // the unlock call that uses it. The nullptr skips the v output.
    g_variant_get(opened, "(v&o)", nullptr, &session);
    // Builds an (o ay ay s) secret: session path, empty parameters, the password bytes without
    // their terminating NUL, and the content type. @ inserts the prebuilt byte arrays.
    GVariant *secret = g_variant_new(
        "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1), "text/plain");
    GVariant *reply = call(bus, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                           "UnlockWithMasterPassword", g_variant_new("(o@(oayays))", collection, secret), "()");
    g_variant_unref(opened);
    if (reply)
        g_variant_unref(reply);
    return reply;
}

} // namespace

int main(int argc, char **argv)
{
    // Argument counts must match exactly. Bad usage exits 2, a failed call exits 1, success exits
    // 0.
    const bool locks = argc == 2 && std::strcmp(argv[1], "lock") == 0;
    const bool unlocks = argc == 3 && std::strcmp(argv[1], "unlock") == 0;
    if (!locks && !unlocks) {
        std::fputs("usage: keyring_control lock | unlock PASSWORD\n", stderr);
        return 2;
    }
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        std::fprintf(stderr, "keyring_control: %s\n", error->message);
        g_error_free(error);
        return 1;
    }
    // ReadAlias resolves the alias default to the collection's object path. If it fails, nothing
    // is locked or unlocked.
    GVariant *alias = call(bus, serviceInterface, "ReadAlias", g_variant_new("(s)", "default"), "(o)");
    bool done = false;
    if (alias) {
        const char *collection = nullptr;
        // collection is borrowed from alias, so it is used before alias is released.
        g_variant_get(alias, "(&o)", &collection);
        done = locks ? lock(bus, collection) : unlock(bus, collection, argv[2]);
        g_variant_unref(alias);
    }
    // Drops the reference g_bus_get_sync returned.
    g_object_unref(bus);
    return done ? 0 : 1;
}
