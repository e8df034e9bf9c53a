#include "Vandrel/menubar/settings/SignOutCleanup.h"

#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TimelineReload.h"

namespace vandrel::settings {

SignOutCleanup::SignOutCleanup(QObject *parent) : QObject(parent)
{
    connect(&NotificationHub::instance(), &NotificationHub::signedOut, this, &SignOutCleanup::signedOut);
}

void SignOutCleanup::signedOut()
{
    EventStore::clearAfterSignOut();
    reloadAllTimelines();
    Q_EMIT cleared();
}

} // namespace vandrel::settings
