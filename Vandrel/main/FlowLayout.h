#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace vandrel {

// Where a flow puts its children: left to right, a new line whenever the next
// child would cross the right edge (strictly), every child at its ideal size
// narrowed to the width, aligned at the top of its line.
struct FlowGeometry {
    QList<QRect> frames;
    // The proposed width (or the widest line without one) and the height of all lines.
    QSize size;
};
FlowGeometry flowGeometry(const QList<QSize> &idealSizes, std::optional<int> width, int spacing, int lineSpacing);

// A layout that wraps its items like words in a paragraph; it grows in height
// for the width it is given.
class FlowLayout : public QLayout
{
    Q_OBJECT
public:
    FlowLayout(int spacing, int lineSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSize> idealSizes() const;

    int m_spacing;
    int m_lineSpacing;
    QList<QLayoutItem *> m_items;
};

} // namespace vandrel
