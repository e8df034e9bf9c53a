#pragma once

#include <QScrollArea>

namespace vandrel {

// Holds the chip bar: as tall as its lines of chips, up to `maxLines` of
// them; the rest scroll, so that many calendars leave room for the items.
class ChipBarArea : public QScrollArea
{
public:
    static constexpr int maxLines = 3;
    static constexpr int lineSpacing = 6;

    // `bar` lays its chips out for a width (height for width).
    explicit ChipBarArea(QWidget *bar, QWidget *parent = nullptr);

    // The height shown: the bar's height for the width, at most the bound.
    int shownHeight() const;
    // `maxLines` lines of chips as tall as the bar's first one; none without chips.
    int maxHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace vandrel
