#include "Vandrel/main/QuitWait.h"

#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/store/UnfinishedChanges.h"
#include "Vandrel/main/QuitNotices.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <QtDebug>

#include <memory>

namespace vandrel {

QuitWait::QuitWait(QObject *parent) : QObject(parent) {}

void QuitWait::run(bool display)
{
    if (!m_begun) {
        m_begun = true;
        m_deadline = QDeadlineTimer(requestTimeout);
        Q_EMIT began();
    } else if (display) {
        return;
    }
    // Without a display this may come while the wait runs (a logout's signal,
    // then the X server gone): that wait cannot go on, this one does, to the
    // same end.
    waitForWork(display);
    keepWhatWasNotMade();
}

void QuitWait::waitForWork(bool display)
{
    if (WorkInFlight::count() == 0)
        return;
    std::unique_ptr<QWidget> notice;
    QTimer later;
    if (display) {
        notice.reset(quitting::createSavingNotice(WorkInFlight::titles()));
        // Made on the display now, while it is surely there: showing it
        // later asks the display less, should it go meanwhile.
        notice->winId();
        later.setSingleShot(true);
        connect(&later, &QTimer::timeout, notice.get(), [&notice] {
            if (auto *text = notice->findChild<QLabel *>(QStringLiteral("quitNoticeText")))
                text->setText(quitting::savingText(WorkInFlight::titles()));
            notice->show();
        });
        later.start(quitting::noticeDelay);
    }
    WorkInFlight::waitUntilDone(std::chrono::milliseconds(m_deadline.remainingTime()));
}

void QuitWait::keepWhatWasNotMade()
{
    if (m_kept)
        return;
    m_kept = true;
    const QStringList left = WorkInFlight::notMade();
    if (left.isEmpty())
        return;
    qWarning().noquote() << QStringLiteral("Not made at Google as Vandrel ends: %1").arg(left.join(QStringLiteral(", ")));
    UnfinishedChanges::keep(left);
}

} // namespace vandrel
