#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QWindow;

namespace vandrel::settings {

// Whether `window` is `root` or stands on it: its chain of transient
// parents reaches `root`.
bool isInFamily(const QWindow *window, const QWindow *root);

// Whether a window of the family other than `root` itself is shown (a dialog
// or sheet on it).
bool hasOpenFamilyWindow(const QWindow *root);

// The rule: the focus went from the family of `root` to a window outside it
// or to none of ours, with no dialog of the family open and neither flag set.
bool shouldAutoDismiss(const QWindow *previousFocus, const QWindow *newFocus, const QWindow *root,
                       bool dialogOpen, bool flagSet);

// Closes a window when the focus leaves it and its dialogs for another
// window, or for no window of this application.
class AutoDismiss : public QObject
{
    Q_OBJECT

public:
    explicit AutoDismiss(QWidget *window);

private:
    void focusChanged(QWindow *focus);

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_lastFocus;
};

} // namespace vandrel::settings
