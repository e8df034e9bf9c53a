/*
 * Puts one FamilyView in a frameless tool window sized for its family and lets it be dragged by
 * hand. A left press records the cursor's offset from the window's corner, moves with the button
 * held reposition the window by that offset, and the release clamps it onto the screens and
 * reports the new place through moved; a press with no movement reports nothing.
 */
#include "Tessaly/views/WidgetWindow.h"

#include "Tessaly/core/WindowPlacement.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace tessaly {

WidgetWindow::WidgetWindow(WidgetFamily family, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnBottomHint)
    , m_view(new FamilyView(family, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString::fromLatin1(WidgetInfo::displayName));
    setToolTip(QString::fromLatin1(WidgetInfo::description));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // A fixed size keeps the layout from resizing the view away from the family's window.
    setFixedSize(familySize(family));
    // The view's clicks on items stay the view's; the window takes the rest.
}

void WidgetWindow::keepOnScreen()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    // Every screen's available area is passed, so placedOnScreen may move the window onto
    // whichever screen it chooses.
    move(placedOnScreen(QRect(pos(), size()), areas));
}

void WidgetWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The offset is in global coordinates, so the same point of the window stays under the
        // cursor for the whole drag.
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        m_dragged = false;
    }
    QWidget::mousePressEvent(event);
}

void WidgetWindow::mouseMoveEvent(QMouseEvent *event)
{
    // m_dragOffset exists only after a left press on this window, so movement without such a press
    // never moves it.
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        m_dragged = true;
        move(event->globalPosition().toPoint() - *m_dragOffset);
    }
    QWidget::mouseMoveEvent(event);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragged) {
        keepOnScreen();
        Q_EMIT moved(family(), pos());
    }
    // Cleared on every release, so a later move needs a new press before it drags.
    m_dragOffset.reset();
    m_dragged = false;
    QWidget::mouseReleaseEvent(event);
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT menuRequested(event->globalPos());
}

} // namespace tessaly
