#include "Vandrel/main/ChipBarArea.h"

#include "platform/KeyboardScroll.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace vandrel {

ChipBarArea::ChipBarArea(QWidget *bar, QWidget *parent) : QScrollArea(parent)
{
    setWidget(bar);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    bar->setAutoFillBackground(false);
    // The chips are the stops; a chip the keyboard reaches from outside
    // (Shift+Tab from below) scrolls into view.
    setFocusPolicy(Qt::NoFocus);
    platform::followKeyboard(this);
}

int ChipBarArea::maxHeight() const
{
    const QWidget *first = widget()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!first)
        return 0;
    return maxLines * first->sizeHint().height() + (maxLines - 1) * lineSpacing;
}

int ChipBarArea::shownHeight() const
{
    int width = viewport()->width();
    const int full = widget()->heightForWidth(width);
    if (full <= maxHeight())
        return full;
    // Scrolling: the bar lays out beside the scroll bar.
    width -= verticalScrollBar()->sizeHint().width();
    return std::min(widget()->heightForWidth(width), maxHeight());
}

QSize ChipBarArea::sizeHint() const
{
    return {QScrollArea::sizeHint().width(), shownHeight()};
}

QSize ChipBarArea::minimumSizeHint() const
{
    return {QScrollArea::minimumSizeHint().width(), shownHeight()};
}

void ChipBarArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Another width may take another number of lines.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

} // namespace vandrel
