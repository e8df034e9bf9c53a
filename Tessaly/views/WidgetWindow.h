#pragma once

#include "Tessaly/views/FamilyView.h"

#include <QPoint>
#include <QWidget>

namespace tessaly {

// One family on the desktop: a frameless window off the taskbar, kept below
// other windows where the window system allows it (X11; under Wayland the
// compositor places it). Dragging moves it; a right click offers the families.
class WidgetWindow : public QWidget
{
    Q_OBJECT
public:
    WidgetWindow(WidgetFamily family, QWidget *parent = nullptr);

    FamilyView *view() const { return m_view; }
    WidgetFamily family() const { return m_view->family(); }

    // Brings the window back inside the nearest screen's available area when
    // any of it lies off the screens (a place saved on a larger or a detached
    // screen, or dragged past an edge).
    void keepOnScreen();

Q_SIGNALS:
    // A drag ended here (already kept on screen).
    void moved(tessaly::WidgetFamily family, const QPoint &position);
    void menuRequested(const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    FamilyView *m_view;
    std::optional<QPoint> m_dragOffset;
    bool m_dragged = false;
};

} // namespace tessaly
