/*
 * Lays out widgets in wrapped lines. flowGeometry is the one pure computation, and heightForWidth,
 * sizeHint and setGeometry each give it the sizeHints of the non-empty items, either with a width
 * or with none. idealSizes skips empty items, so the frames line up with the visible items in
 * m_items order; setGeometry relies on this when it walks the list with its own counter. The
 * layout owns its items and deletes them when it is destroyed.
 */
#include "Vandrel/main/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace vandrel {

FlowGeometry flowGeometry(const QList<QSize> &idealSizes, std::optional<int> width, int spacing, int lineSpacing)
{
    FlowGeometry result;
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int widest = 0;
    for (const QSize &ideal : idealSizes) {
        // With a width, a child wider than it is narrowed to it. Without one (the sizeHint case),
        // nothing wraps and every child sits on one line.
        const int w = width ? std::min(ideal.width(), *width) : ideal.width();
        const int h = ideal.height();
        // The x > 0 test keeps a child on an empty line, so every line holds at least one child.
        // Example with width 100 and spacing 10: widths 50 and 40 start at 0 and 60, and the
        // second ends at exactly 100, so it stays. x is then 110, so a third child of width 30
        // ends at 140 and wraps.
        if (width && x > 0 && x + w > *width) {
            y += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        result.frames.append(QRect(x, y, w, h));
        widest = std::max(widest, x + w);
        x += w + spacing;
        lineHeight = std::max(lineHeight, h);
    }
    // The height is the last line's top plus its tallest child. With no children the result is
    // (width or 0, 0).
    result.size = QSize(width.value_or(widest), y + lineHeight);
    return result;
}

FlowLayout::FlowLayout(int spacing, int lineSpacing, QWidget *parent)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    // No margins, so frames are placed straight from the given rect's top-left.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns nullptr past the end, which ends the loop, and each owned item is deleted.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // QList::value gives nullptr for an out-of-range index, as QLayout expects.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // The layout expands in neither direction; its height comes from heightForWidth instead.
    return {};
}

QList<QSize> FlowLayout::idealSizes() const
{
    QList<QSize> sizes;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            sizes.append(item->sizeHint());
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    return flowGeometry(idealSizes(), width, m_spacing, m_lineSpacing).size.height();
}

QSize FlowLayout::sizeHint() const
{
    return flowGeometry(idealSizes(), std::nullopt, m_spacing, m_lineSpacing).size;
}

QSize FlowLayout::minimumSize() const
{
    // Any width fits: a child wider than the line is narrowed to it.
    QSize smallest;
    // The width stays 0, and the height is the tallest child minimum; empty items are counted here
    // too.
    for (const QLayoutItem *item : m_items)
        smallest = smallest.expandedTo(QSize(0, item->minimumSize().height()));
    return smallest;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const FlowGeometry geometry = flowGeometry(idealSizes(), rect.width(), m_spacing, m_lineSpacing);
    qsizetype placed = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // placed indexes frames, which hold only non-empty items, so it advances only for those.
        item->setGeometry(geometry.frames.at(placed++).translated(rect.topLeft()));
    }
}

} // namespace vandrel
