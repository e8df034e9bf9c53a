#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QLabel;
class QWidget;

// Text from outside (an item's title, place and notes, the name of a calendar
// or a course) shown as written wherever it is shown. Qt reads a label's or a
// tooltip's text as HTML when it looks like HTML, loading the pictures it
// names (a path to a FIFO or a device would hang the program or exhaust its
// memory), and takes "&" in a button's, check box's or menu entry's text for a
// shortcut mark. Every place that shows such a text goes through here.
namespace platform::plain {

// A tooltip that shows `text` as written, for a model's tooltip role.
QString toolTip(const QString &text);
// A button's, check box's or menu entry's text that shows `text` as written:
// each "&" doubled.
QString actionText(const QString &text);

// A label that shows `text` as written.
QLabel *label(const QString &text, QWidget *parent = nullptr);
void setText(QLabel *label, const QString &text);
void setText(QAbstractButton *button, const QString &text);
void setText(QAction *action, const QString &text);
// Where the tooltip had to be escaped, the widget's accessible description
// is `text` itself.
void setToolTip(QWidget *widget, const QString &text);
void setToolTip(QAction *action, const QString &text);

} // namespace platform::plain
