#include "Vandrel/main/QuitKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace vandrel {

QList<QKeySequence> quitKeys()
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    return keys.isEmpty() ? QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Q)} : keys;
}

QuitKey::QuitKey(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuitKey::eventFilter(QObject *watched, QEvent *event)
{
    // A window's own Quit action takes the key first (as a shortcut); this
    // sees the key only where no action does.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (quitKeys().contains(QKeySequence(key->keyCombination()))) {
            Q_EMIT quitRequested();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vandrel
