#include "Vandrel/menubar/settings/SignOutCleanup.h"

#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/EventCache.h"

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
    // Taken at once: a fetch that began before this moment is older. The
    // clear asks the widgets to reload.
    const QFuture<bool> clearing = EventStore::clearAfterSignOut();
    co_await clearing;
    if (self)
        Q_EMIT self->cleared();
}

} // namespace vandrel::settings
