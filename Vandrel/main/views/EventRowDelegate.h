#pragma once

#include "Vandrel/main/views/EventListModel.h"
#include "Vandrel/main/views/RowPainter.h"

#include <QStyledItemDelegate>

#include <optional>

namespace vandrel::views {

class CountdownTicker;

// What a list tells its delegate before each paint.
struct RowContext {
    QDateTime now;
    std::optional<QString> selectedID;
    ViewColours colours;
    std::function<double(int row)> hover; // 0..1
    CountdownTicker *ticker = nullptr;
};

// Insets of each kind of row inside the list's rectangle for it.
struct RowInsets {
    static QMarginsF item() { return {24, 2, 8, 2}; }
    static QMarginsF heading() { return {8, 0, 8, 0}; }
    static QMarginsF empty() { return {24, 2, 8, 2}; }
};

inline constexpr int minimumRowHeight = 18;
inline constexpr qreal headingTopPadding = 12;
inline constexpr qreal headingRuleGap = 4;

// Paints the rows of an EventListModel: headings, item rows, empty days.
class EventRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    EventRowDelegate(const EventListModel *model, const RowContext *context, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The geometry an item row is painted with inside `rect`, for hit tests.
    RowGeometry itemGeometry(int row, const QRect &rect) const;
    RowPresentation itemPresentation(int row) const;

    void refreshFonts();

private:
    const EventListModel *m_model;
    const RowContext *m_context;
    RowFonts m_fonts;
    QFont m_headingFont;
    QFont m_emptyFont;
};

} // namespace vandrel::views
