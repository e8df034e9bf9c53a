#include "platform/KeyboardScroll.h"

#include <QApplication>
#include <QInputMethod>
#include <QScrollArea>
#include <QScrollBar>

namespace platform {

namespace {

// The part of `focused` the keyboard is on, in `content`'s coordinates: its
// cursor rectangle (kept inside it), else the whole control.
QRect keyboardSpot(QWidget *focused, QWidget *content)
{
    // An item view reports its rows in its viewport's coordinates.
    const auto *view = qobject_cast<QAbstractScrollArea *>(focused);
    QWidget *origin = view ? view->viewport() : focused;
    QRect spot = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    spot = QRect(origin->mapTo(focused, spot.topLeft()), spot.size()).intersected(focused->rect());
    if (spot.isEmpty())
        spot = focused->rect();
    return QRect(focused->mapTo(content, spot.topLeft()), spot.size());
}

void reveal(QScrollArea *area, QWidget *focused)
{
    QWidget *content = area->widget();
    if (!focused || !content || !content->isAncestorOf(focused))
        return;
    const QRect spot = keyboardSpot(focused, content);
    // Whole where it fits, else its top; the areas scroll up and down only.
    QScrollBar *bar = area->verticalScrollBar();
    const int shown = area->viewport()->height();
    if (spot.top() < bar->value() || spot.height() > shown)
        bar->setValue(spot.top());
    else if (spot.bottom() >= bar->value() + shown)
        bar->setValue(spot.bottom() + 1 - shown);
}

} // namespace

void followKeyboard(QScrollArea *area)
{
    // Kept as a QObject: the focus also moves while the area's children are
    // destroyed, when the area has already stopped being a scroll area.
    QObject *const watched = area;
    const auto revealFocus = [watched](QWidget *focused) {
        if (auto *alive = qobject_cast<QScrollArea *>(watched))
            reveal(alive, focused);
    };
    QObject::connect(qApp, &QApplication::focusChanged, area,
                     [revealFocus](QWidget *, QWidget *now) { revealFocus(now); });
    QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, area,
                     [revealFocus] { revealFocus(QApplication::focusWidget()); });
}

} // namespace platform
