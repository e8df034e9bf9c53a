#pragma once

// Every text a window shows a person, as Qt shows it: each label, button,
// check box, field, list row, menu entry and accessible name below a top
// widget, and each tooltip it has, shown for real (a tooltip Qt reads as
// HTML loads the pictures it names while it is laid out).

#include "common/ShownText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolTip>

namespace windowtexts {

// The tooltip `tip` as shown over `widget`.
inline QString shownToolTip(QWidget *widget, const QString &tip)
{
    if (tip.isEmpty())
        return QString();
    QToolTip::showText(widget->mapToGlobal(QPoint(1, 1)), tip, widget);
    QString text;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
            text = shown::labelText(*static_cast<QLabel *>(top));
    }
    QToolTip::hideText();
    return text;
}

inline void addAccessible(QAccessibleInterface *node, QStringList &texts, int depth = 0)
{
    if (!node || !node->isValid() || depth > 24)
        return;
    texts << node->text(QAccessible::Name) << node->text(QAccessible::Description);
    for (int i = 0; i < node->childCount(); ++i)
        addAccessible(node->child(i), texts, depth + 1);
}

inline void addRows(QAbstractItemView *view, const QModelIndex &parent, QStringList &texts)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; model && row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::AccessibleTextRole).toString()
                  << shownToolTip(view->viewport(), index.data(Qt::ToolTipRole).toString());
            if (column == 0)
                addRows(view, index, texts);
        }
    }
}

// A menu shows its entries' tooltips only when asked to.
inline void addActions(QWidget *widget, QStringList &texts)
{
    const auto *menu = qobject_cast<QMenu *>(widget);
    for (QAction *action : widget->actions()) {
        if (action->isSeparator())
            continue;
        texts << shown::withoutMnemonics(action->text());
        if (menu && menu->toolTipsVisible())
            texts << shownToolTip(widget, action->toolTip());
    }
}

// The texts of `top` and of every widget below it, empty ones left out.
inline QStringList windowTexts(QWidget *top)
{
    QStringList texts;
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *widget : std::as_const(widgets)) {
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << shown::labelText(*label);
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << shown::withoutMnemonics(button->text());
        if (auto *field = qobject_cast<QLineEdit *>(widget))
            texts << field->text() << field->placeholderText();
        if (auto *field = qobject_cast<QPlainTextEdit *>(widget))
            texts << field->toPlainText();
        if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            addRows(view, view->rootIndex(), texts);
        addActions(widget, texts);
        texts << shownToolTip(widget, widget->toolTip()) << widget->accessibleName() << widget->accessibleDescription();
    }
    addAccessible(QAccessible::queryAccessibleInterface(top), texts);
    texts.removeAll(QString());
    return texts;
}

} // namespace windowtexts
