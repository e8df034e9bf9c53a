/*
 * Reads, stores and removes secrets in the Secret Service through libsecret's blocking calls, each
 * call first getting the service connection through connect(). Items are found through a schema of
 * two string attributes, service and account. The deleter types give every GLib object, error,
 * hash table and list a single owner, so every early return frees them. statusOf folds libsecret
 * and D-Bus errors into the SecretStore status codes. A read takes the first item found, a write
 * goes only into an existing, unlocked default collection, and a removal deletes every unlocked
 * match.
 */
#include "platform/SecretServiceStore.h"

#include "platform/LibSecret.h"

#include <memory>

namespace platform {

namespace {

// Items are matched on service and account alone, whichever program wrote them.
const SecretSchema &schema()
{
    // SECRET_SCHEMA_DONT_MATCH_NAME keeps the schema name out of searches. The entry with a null
    // name ends the attribute list, and the trailing zero and nulls fill the struct's remaining
    // reserved fields. Built once, on the first call.
    static const SecretSchema value = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return value;
}

// Release functors, so that each unique_ptr frees its GLib value with the matching call when it
// leaves scope.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct HashTableUnref {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

// Frees the list and unrefs each item in it; a null list, which is what an empty search gives, is
// an empty list.
struct ItemList {
    GList *items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// Maps a GError to a status by its domain and code, e.g. a D-Bus ServiceUnknown or NameHasNoOwner
// becomes ServiceUnavailable, and an error that no branch names becomes ServiceError.
qint32 statusOf(const GError *error)
{
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED))
        return SecretServiceStore::Locked;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED))
        return SecretServiceStore::AccessDenied;
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_FAILED))
        return SecretServiceStore::ServiceUnavailable;
    return SecretServiceStore::ServiceError;
}

AttributesPtr attributes(const QString &service, const QString &account)
{
    // Keys and values are copied with g_strdup and freed by the table, so the temporary buffers
    // from toUtf8 may end right after each insert.
    GHashTable *table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.toUtf8().constData()));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    return AttributesPtr(table);
}

// The shared connection to the service, or a failure status.
struct Connection {
    GObjectPtr<SecretService> service;
    qint32 status = SecretStore::Ok;
};

// Whatever keeps the service from being reached (no bus at the address, no
// address and a bus that cannot be started for the display, no keyring on
// the bus) means there is no Secret Service to ask.
Connection connect()
{
    GError *rawError = nullptr;
    // SECRET_SERVICE_OPEN_SESSION asks for the session that carries secret values to be opened
    // before the call returns.
    GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &rawError));
    // Owned at once so that it is freed on every path; its details are not used, since any failure
    // here counts as unavailable.
    ErrorPtr error(rawError);
    if (!service)
        return {nullptr, SecretServiceStore::ServiceUnavailable};
    return {std::move(service), SecretStore::Ok};
}

// Every matching item, unlocked ones first; locked ones are listed, never unlocked.
struct Search {
    ItemList found;
    qint32 status = SecretStore::Ok;
};

Search search(SecretService *service, const QString &serviceName, const QString &account)
{
    Search result;
    GError *rawError = nullptr;
    const AttributesPtr query = attributes(serviceName, account);
    // SEARCH_ALL returns every match rather than one, and LOAD_SECRETS fetches the values of
    // unlocked items in the same call, so readItem needs no further request; without an unlock
    // flag, locked items come back still locked.
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
    // The list belongs to result.found from here on, so it is freed even when an error came back
    // as well.
    result.found.items = secret_service_search_sync(service, &schema(), query.get(), flags, nullptr, &rawError);
    ErrorPtr error(rawError);
    if (error)
        result.status = statusOf(error.get());
    return result;
}

SecretRead readItem(SecretItem *item)
{
    // A locked item has no loaded value; it is reported as Locked, never unlocked.
    if (secret_item_get_locked(item))
        return SecretRead::failed(SecretServiceStore::Locked);
    const SecretValuePtr value(secret_item_get_secret(item));
    // An unlocked item whose value was not loaded counts as access denied.
    if (!value)
        return SecretRead::failed(SecretServiceStore::AccessDenied);
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    // Bytes that are not valid UTF-8 are refused instead of being decoded with replacement
    // characters.
    if (!g_utf8_validate(bytes, gssize(length), nullptr))
        return SecretRead::failed(SecretServiceStore::NotText);
    return SecretRead::found(QString::fromUtf8(bytes, qsizetype(length)));
}

} // namespace

SecretRead SecretServiceStore::read(const QString &service, const QString &account)
{
    const Connection connection = connect();
    if (connection.status != Ok)
        return SecretRead::failed(connection.status);
    const Search result = search(connection.service.get(), service, account);
    if (result.status != Ok)
        return SecretRead::failed(result.status);
    // A null list means the search found nothing: Missing, not a failure.
    if (!result.found.items)
        return SecretRead::missing();
    // Only the first item is read, even when several match.
    return readItem(SECRET_ITEM(result.found.items->data));
}

qint32 SecretServiceStore::write(const QString &service, const QString &account, const QString &secret)
{
    const Connection connection = connect();
    if (connection.status != Ok)
        return connection.status;

    // Look the default collection up without creating it: creating one asks
    // the user for a password.
    GError *rawError = nullptr;
    // SECRET_COLLECTION_NONE loads none of the collection's items; only its locked state is
    // needed.
    GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
        connection.service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &rawError));
    ErrorPtr error(rawError);
    if (error)
        return statusOf(error.get());
    // No error and still no collection means that no collection holds the default alias.
    if (!collection)
        return NoDefaultCollection;
    if (secret_collection_get_locked(collection.get()))
        return Locked;

    const AttributesPtr itemAttributes = attributes(service, account);
    const QByteArray bytes = secret.toUtf8();
    // The length is passed, so the stored value is the UTF-8 bytes without a terminator, e.g. "pä"
    // is stored as 3 bytes.
    const SecretValuePtr value(secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    const QByteArray label = QStringLiteral("%1 (%2)").arg(service, account).toUtf8();
    // SECRET_ITEM_CREATE_REPLACE overwrites an item with the same attributes in this collection
    // instead of adding a second one.
    GObjectPtr<SecretItem> item(secret_item_create_sync(collection.get(), &schema(), itemAttributes.get(),
                                                        label.constData(), value.get(),
                                                        SECRET_ITEM_CREATE_REPLACE, nullptr, &rawError));
    // rawError is reused: it is still null after the alias lookup, because any error there has
    // already returned.
    error.reset(rawError);
    if (error)
        return statusOf(error.get());
    // A call that reports no error yet gives no item still counts as a failure.
    return item ? Ok : ServiceError;
}

qint32 SecretServiceStore::remove(const QString &service, const QString &account)
{
    const Connection connection = connect();
    if (connection.status != Ok)
        return connection.status;
    const Search result = search(connection.service.get(), service, account);
    if (result.status != Ok)
        return result.status;
    // The last failing item decides the status, e.g. a locked item followed by a delete refused
    // with access denied returns AccessDenied; when nothing matches, the result is Ok.
    qint32 status = Ok;
    for (GList *node = result.found.items; node; node = node->next) {
        SecretItem *item = SECRET_ITEM(node->data);
        // A locked item stays: deleting it would first need an unlock.
        if (secret_item_get_locked(item)) {
            status = Locked;
            continue;
        }
        GError *rawError = nullptr;
        secret_item_delete_sync(item, nullptr, &rawError);
        ErrorPtr error(rawError);
        if (error)
            status = statusOf(error.get());
    }
    return status;
}

} // namespace platform
