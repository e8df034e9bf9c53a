#include "Vandrel/editing/ui/SheetKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

namespace vandrel {

namespace {

// Sees the Return a focused button left unanswered on its way up to the
// sheet, before the sheet hands it to its default button.
class ReturnPressesFocusedButton : public QObject
{
public:
    explicit ReturnPressesFocusedButton(QDialog *sheet) : QObject(sheet), m_sheet(sheet) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_sheet || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        if (!button || button->window() != m_sheet || !button->isVisible())
            return false;
        // A held key presses once, as Space does.
        if (button->isEnabled() && !key->isAutoRepeat())
            button->click();
        return true;
    }

private:
    QDialog *m_sheet;
};

} // namespace

void pressFocusedButtonOnReturn(QDialog *sheet)
{
    sheet->installEventFilter(new ReturnPressesFocusedButton(sheet));
}

} // namespace vandrel
