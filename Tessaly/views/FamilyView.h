#pragma once

#include "Tessaly/core/Timeline.h"
#include "Tessaly/views/WidgetStyle.h"

#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace tessaly {

// A text drawn, where it was drawn (for the layout tests).
struct PlacedText {
    QRectF rect;
    QString text;
};

// A place of the view that opens a link when clicked.
struct LinkArea {
    QRectF rect;
    QString url;
};

// The widget as drawn for one entry in one family: the sign-in prompt or the
// family's layout, the refresh button of the medium and large families, and
// the links of the items shown.
class FamilyView : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit FamilyView(WidgetFamily family, QWidget *parent = nullptr);

    WidgetFamily family() const { return m_family; }
    void setEntry(const CalendarEntry &entry);
    const CalendarEntry &entry() const { return m_entry; }
    void setRenderingMode(RenderingMode mode);
    // The wall clock the live timers count with; the real one by default.
    void setClock(Clock clock);

    // The item links of the last paint, in this view's coordinates.
    const QList<LinkArea> &linkAreas() const { return m_links; }
    // The link at a point of the view; empty outside every item.
    QString linkAt(const QPointF &position) const;
    // Null in the small family.
    QToolButton *refreshButton() const { return m_refresh; }

    // What the last paint placed (rows, texts), for the layout tests.
    const QList<QRectF> &placed() const { return m_placed; }
    // The titles and big countdowns the last paint drew, line by line.
    const QList<PlacedText> &placedTexts() const { return m_texts; }
    // The content rectangle inside the margins and the family's insets.
    QRectF contentRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void refreshRequested();
    void linkActivated(const QString &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintSignedOut(QPainter &painter, const QRectF &area, const WidgetColours &colours);
    void paintContent(QPainter &painter, const QRectF &area, const WidgetColours &colours);
    void updateRefreshButton();

    WidgetFamily m_family;
    CalendarEntry m_entry;
    RenderingMode m_mode = RenderingMode::FullColour;
    Clock m_clock;
    QList<LinkArea> m_links;
    QString m_pressedLink;
    QList<QRectF> m_placed;
    QList<PlacedText> m_texts;
    QToolButton *m_refresh = nullptr;
    QTimer m_tick;
};

// The family drawn off screen for `entry` at its window size, the live
// timers counting from `wall`.
QPixmap renderFamily(WidgetFamily family, const CalendarEntry &entry, RenderingMode mode, const QDateTime &wall);

} // namespace tessaly
