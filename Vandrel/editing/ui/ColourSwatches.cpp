/*
 * A colour picker of round swatches laid out six to a row: the calendar's own swatch, with no
 * identifier, then eleven named identifiers in a fixed order, each drawn in the colour
 * CalendarService::palette gives it. A button's toggle stores its swatch's identifier in
 * m_selection. refresh then ticks only the matching button and rewrites the heading, and picked is
 * emitted. Buttons are made in allSwatches order, and refresh pairs them with that list by index.
 */
#include "Vandrel/editing/ui/ColourSwatches.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/google/GoogleTables.h"
#include "Vandrel/editing/ui/SheetIcons.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel {

namespace {

constexpr int swatchSize = 26;
// Space between the swatch and the selection ring; the focus ring sits 3 beyond that on each side.
constexpr int ringGap = 4;
constexpr qreal ringWidth = 2.5;
// The keyboard's ring, just around the selection's.
constexpr int focusRingSide = swatchSize + 2 * ringGap + 6;

// One round swatch: filled with its colour, ringed while selected.
class SwatchButton : public QAbstractButton
{
public:
    SwatchButton(std::optional<QColor> colour, QWidget *parent) : QAbstractButton(parent), m_colour(colour)
    {
        // At least a 42-pixel square, room for the 40-pixel focus ring; wide, to fill its grid
        // column.
        setMinimumSize(focusRingSide + 2, focusRingSide + 2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        // Only refresh decides which swatch is ticked, so Qt's own exclusivity stays off.
        setAutoExclusive(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Centred in the button, whatever width the grid gives it.
        const QRectF circle(centre.x() - swatchSize / 2.0, centre.y() - swatchSize / 2.0, swatchSize, swatchSize);
        const QColor secondary = palette().color(QPalette::PlaceholderText);
        p.setPen(Qt::NoPen);
        if (m_colour) {
            p.setBrush(*m_colour);
            p.drawEllipse(circle);
        } else {
            // No colour: the calendar swatch, or an identifier the palette lacks, is a faint
            // circle with a calendar mark.
            QColor faint = secondary;
            faint.setAlphaF(0.15);
            p.setBrush(faint);
            p.drawEllipse(circle);
            const QIcon icon = sheetIcon(QStringLiteral("calendar"));
            // The icon is as tall as a Caption2 line.
            const int side = QFontMetrics(textStyleFont(TextStyle::Caption2)).height();
            if (!icon.isNull()) {
                icon.paint(&p, QRect(int(centre.x() - side / 2.0), int(centre.y() - side / 2.0), side, side));
            } else {
                // Without a themed icon, a small calendar page drawn in the secondary colour.
                p.setPen(QPen(secondary, 1.2));
                p.setBrush(Qt::NoBrush);
                const QRectF page(centre.x() - 6, centre.y() - 5, 12, 11);
                p.drawRoundedRect(page, 2, 2);
                p.drawLine(QPointF(page.left(), page.top() + 3.5), QPointF(page.right(), page.top() + 3.5));
            }
        }
        if (isChecked()) {
            // The ring's outer edge is 26 + 2 × 4 = 34 across; it is inset by half the pen so the
            // stroke stays inside it.
            const qreal outer = swatchSize + 2 * ringGap;
            QRectF ring(centre.x() - outer / 2, centre.y() - outer / 2, outer, outer);
            ring.adjust(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
            p.setPen(QPen(palette().color(QPalette::WindowText), ringWidth));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(ring);
        }
        if (hasFocus()) {
            const QRectF focus(centre.x() - focusRingSide / 2.0, centre.y() - focusRingSide / 2.0, focusRingSide,
                               focusRingSide);
            drawFocusRing(p, focus, focusRingSide / 2.0, palette());
        }
    }

private:
    std::optional<QColor> m_colour;
};

} // namespace

const QList<ColourSwatches::Swatch> &ColourSwatches::swatchOrder()
{
    // The list's order, not the identifiers', sets the grid; each identifier is looked up in
    // CalendarService::palette.
    static const QList<Swatch> order = {
        {QStringLiteral("11"), QStringLiteral("Tomato")},   {QStringLiteral("4"), QStringLiteral("Flamingo")},
        {QStringLiteral("6"), QStringLiteral("Tangerine")}, {QStringLiteral("5"), QStringLiteral("Banana")},
        {QStringLiteral("2"), QStringLiteral("Sage")},      {QStringLiteral("10"), QStringLiteral("Basil")},
        {QStringLiteral("7"), QStringLiteral("Peacock")},   {QStringLiteral("9"), QStringLiteral("Blueberry")},
        {QStringLiteral("1"), QStringLiteral("Lavender")},  {QStringLiteral("3"), QStringLiteral("Grape")},
        {QStringLiteral("8"), QStringLiteral("Graphite")},
    };
    return order;
}

QList<ColourSwatches::Swatch> ColourSwatches::allSwatches()
{
    QList<Swatch> all{{std::nullopt, QStringLiteral("Calendar colour")}};
    all.append(swatchOrder());
    return all;
}

QString ColourSwatches::selectedName(const std::optional<QString> &selection)
{
    // Absent or unknown selections fall through to the calendar swatch's name.
    for (const Swatch &swatch : swatchOrder())
        if (selection && swatch.id == *selection)
            return swatch.name;
    return QStringLiteral("Calendar colour");
}

ColourSwatches::ColourSwatches(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    m_heading = new QLabel(this);
    m_heading->setFont(textStyleFont(TextStyle::Body));
    layout->addWidget(m_heading);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    layout->addLayout(grid);
    const QList<Swatch> all = allSwatches();
    for (int i = 0; i < all.size(); ++i) {
        const Swatch swatch = all[i];
        std::optional<QColor> colour;
        // An identifier the palette lacks leaves the swatch without colour, drawn like the
        // calendar one.
        if (swatch.id && CalendarService::palette().contains(*swatch.id))
            colour = colourFromHex(CalendarService::palette().value(*swatch.id));
        auto *button = new SwatchButton(colour, this);
        button->setAccessibleName(swatch.name);
        button->setToolTip(swatch.name);
        // Toggled, not clicked, so assistive technology's Toggle picks too. A
        // click on the selected swatch unticks it; the pick ticks it again.
        connect(button, &QAbstractButton::toggled, this, [this, swatch] {
            // The swatch is captured by value, so each button keeps its own identifier.
            m_selection = swatch.id;
            refresh();
            Q_EMIT picked(m_selection);
        });
        // Six columns: the twelve swatches fill two rows, and index 7 sits at row 1, column 1.
        grid->addWidget(button, i / 6, i % 6);
        m_buttons.append(button);
    }
    // m_selection starts absent, so the calendar swatch is ticked first.
    refresh();
}

void ColourSwatches::setSelection(const std::optional<QString> &selection)
{
    m_selection = selection;
    refresh();
}

QString ColourSwatches::heading() const
{
    // "Colour (Tomato)" for identifier "11"; "Colour (Calendar colour)" otherwise.
    return QStringLiteral("Colour (") + selectedName(m_selection) + QLatin1Char(')');
}

void ColourSwatches::refresh()
{
    m_heading->setText(heading());
    const QList<Swatch> all = allSwatches();
    for (int i = 0; i < m_buttons.size(); ++i) {
        // An unknown identifier selects no swatch but is named "Calendar colour".
        const QSignalBlocker blocker(m_buttons[i]);
        // Signals are blocked so ticking here never reaches the toggled handler and re-emits
        // picked; an absent selection matches the calendar swatch's absent identifier.
        m_buttons[i]->setChecked(all[i].id == m_selection);
        m_buttons[i]->update();
    }
}

} // namespace vandrel
