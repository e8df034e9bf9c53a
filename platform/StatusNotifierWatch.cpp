/*
 * Follows whether a tray host is registered by reading the StatusNotifierWatcher's
 * IsStatusNotifierHostRegistered property. The constructor asks once and blocks for the answer, so
 * the first value is ready at once. After that, each change of the watcher's owner and each of its
 * two host signals triggers an asynchronous ask. The counter m_asked ties each answer to the
 * newest question, and setHostRegistered emits only on a real change. Without a session bus
 * nothing is watched and the value stays false.
 */
#include "platform/StatusNotifierWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace platform {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
// A watcher that does not answer is as good as none.
constexpr int answerTimeoutMs = 2000;

QDBusMessage hostQuestion()
{
    QDBusMessage question = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
    // Properties.Get takes the interface name first, then the property name.
    question << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    question.setAutoStartService(false); // asking must not start a tray
    return question;
}

bool saysRegistered(const QDBusMessage &answer)
{
    // An error reply, a timeout or an empty reply all count as no host; the property arrives
    // wrapped in a variant.
    return answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()
        && answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

StatusNotifierWatch::StatusNotifierWatch(QObject *parent) : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *services = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(services, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // An empty new owner means the watcher left; bumping m_asked discards any answer
                // still on its way from it.
                if (newOwner.isEmpty()) {
                    ++m_asked;
                    setHostRegistered(false);
                } else {
                    ask();
                }
            });
    // ask is a private slot, so the string-based connect is used here.
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(watcherService, watcherPath, watcherInterface, QString::fromLatin1(signal), this, SLOT(ask()));
    m_hostRegistered = saysRegistered(bus.call(hostQuestion(), QDBus::Block, answerTimeoutMs));
}

void StatusNotifierWatch::ask()
{
    // E.g. with questions 3 and 4 both in flight, only the answer to 4 is applied, because m_asked
    // is 4 when either arrives.
    const quint64 question = ++m_asked;
    auto *pending = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(hostQuestion(), answerTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        if (question == m_asked)
            setHostRegistered(saysRegistered(call->reply()));
    });
}

void StatusNotifierWatch::setHostRegistered(bool registered)
{
    if (registered == m_hostRegistered)
        return;
    m_hostRegistered = registered;
    Q_EMIT hostRegisteredChanged(registered);
}

} // namespace platform
