#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

namespace vandrel {

// The desktop's keys for Quit, Ctrl+Q where it names none.
QList<QKeySequence> quitKeys();

// Ctrl+Q in any window of the application (Settings, About, a sheet over
// the main window) asks to quit, as the main window's Quit does.
class QuitKey : public QObject
{
    Q_OBJECT
public:
    // Watches every window's keys while it lives.
    explicit QuitKey(QObject *parent = nullptr);

Q_SIGNALS:
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace vandrel
