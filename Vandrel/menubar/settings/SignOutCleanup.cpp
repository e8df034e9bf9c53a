#include "Vandrel/menubar/settings/SignOutCleanup.h"

#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TimelineReload.h"

#include <QCoroFuture>
#include <QPointer>

namespace vandrel::settings {

SignOutCleanup::SignOutCleanup(QObject *parent) : QObject(parent)
{
    connect(&NotificationHub::instance(), &NotificationHub::signedOut, this,
            [this] { [[maybe_unused]] QCoro::Task<> clearing = signedOut(); });
}

QCoro::Task<> SignOutCleanup::signedOut()
{
    const QPointer<SignOutCleanup> self(this);
    // Taken at once: a fetch that began before this moment is older.
    const QFuture<bool> clearing = EventStore::clearAfterSignOut();
    co_await clearing;
    reloadAllTimelines();
    if (self)
        Q_EMIT self->cleared();
}

} // namespace vandrel::settings
