#include "Vandrel/editing/ui/SheetScroll.h"

#include <QApplication>
#include <QInputMethod>
#include <QScrollArea>

namespace vandrel {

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
    // Whole where it fits; else its top.
    const int xMargin = std::min(spot.width(), area->viewport()->width()) / 2;
    const int yMargin = std::min(spot.height(), area->viewport()->height()) / 2;
    area->ensureVisible(spot.left() + xMargin, spot.top() + yMargin, xMargin, yMargin);
}

} // namespace

QScrollArea *scrollingBody(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content's own controls take the focus, never the area around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    followKeyboard(scroll);
    return scroll;
}

void followKeyboard(QScrollArea *area)
{
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget *, QWidget *now) { reveal(area, now); });
    QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, area,
                     [area] { reveal(area, QApplication::focusWidget()); });
}

} // namespace vandrel
