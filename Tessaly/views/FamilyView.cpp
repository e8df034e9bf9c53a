/*
 * A QWidget showing one family of the calendar widget. paintEvent fills a rounded background, then
 * draws either a signed-out message or the family's painter output into contentRect, and keeps the
 * link areas it reports. A press and release over the same link emit linkActivated; presses
 * elsewhere are ignored so the window can take them for dragging. A one-second timer repaints only
 * while the last paint showed a live countdown, and renderFamily grabs an offscreen view at a
 * fixed clock into a pixmap.
 */
#include "Tessaly/views/FamilyView.h"

#include "Tessaly/core/RefreshIntent.h"
#include "Tessaly/views/FamilyPainter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace tessaly {

namespace {

constexpr int refreshButtonSize = 22;

QRectF textRect(const QFontMetricsF &metrics, const QString &text, const QRectF &area, int flags)
{
    return metrics.boundingRect(area, flags, text);
}

} // namespace

// The default clock reads the current UTC time; setClock replaces it, as renderFamily does.
FamilyView::FamilyView(WidgetFamily family, QWidget *parent)
    : QWidget(parent), m_family(family), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // The small family has no refresh button, so m_refresh stays null, which updateRefreshButton
    // and paintEvent check.
    if (family != WidgetFamily::Small) {
        m_refresh = new QToolButton(this);
        m_refresh->setAutoRaise(true);
        m_refresh->setFocusPolicy(Qt::NoFocus);
        m_refresh->setToolTip(QString::fromLatin1(RefreshCalendarIntent::title));
        m_refresh->setAccessibleName(QString::fromLatin1(RefreshCalendarIntent::title));
        m_refresh->setFixedSize(refreshButtonSize, refreshButtonSize);
        connect(m_refresh, &QToolButton::clicked, this, &FamilyView::refreshRequested);
        updateRefreshButton();
    }
    m_tick.setInterval(1000);
    // The timer only repaints; paintContent decides when it runs.
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    resize(familySize(family));
}

QSize FamilyView::sizeHint() const
{
    return familySize(m_family);
}

void FamilyView::setEntry(const CalendarEntry &entry)
{
    m_entry = entry;
    update();
}

void FamilyView::setRenderingMode(RenderingMode mode)
{
    m_mode = mode;
    update();
}

void FamilyView::setClock(Clock clock)
{
    m_clock = std::move(clock);
    update();
}

QRectF FamilyView::contentRect() const
{
    QRectF area = QRectF(rect()).adjusted(sideMargin, verticalMargin, -sideMargin, -verticalMargin);
    // The medium family gets 5 px more inset at top and bottom.
    if (m_family == WidgetFamily::Medium)
        area.adjust(0, 5, 0, -5);
    return area;
}

void FamilyView::updateRefreshButton()
{
    if (!m_refresh)
        return;
    // The symbol is tinted from the palette's secondary colour, which is why a palette change
    // rebuilds it.
    const WidgetColours colours = WidgetColours::from(palette());
    const QPixmap symbol = symbolPixmap(QStringLiteral("arrow.clockwise"), 14, colours.secondary);
    // Without a symbol pixmap the button shows a text glyph instead.
    if (symbol.isNull()) {
        m_refresh->setIcon({});
        m_refresh->setText(QStringLiteral("↻"));
        m_refresh->setFont(styleFont(Style::Footnote, QFont::DemiBold));
    } else {
        m_refresh->setIcon(QIcon(symbol));
        m_refresh->setIconSize(QSize(14, 14));
    }
    // Top trailing corner, 12 px down in the large family and 5 in the medium one.
    const int top = m_family == WidgetFamily::Large ? 12 : 5;
    // The button's right edge sits 4 px past the side margin.
    m_refresh->move(width() - sideMargin - refreshButtonSize + 4, top);
}

void FamilyView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        updateRefreshButton();
        update();
    }
    QWidget::changeEvent(event);
}

void FamilyView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const WidgetColours colours = WidgetColours::from(palette());
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(background, colours.background);

    // Links are cleared before painting, so a signed-out view has no clickable areas.
    m_links.clear();
    if (!m_entry.signedIn)
        paintSignedOut(painter, contentRect(), colours);
    else
        paintContent(painter, contentRect(), colours);
    // Moving the button on every paint keeps it in the corner as the width changes, at the same
    // spot updateRefreshButton uses.
    if (m_refresh)
        m_refresh->move(width() - sideMargin - refreshButtonSize + 4, m_family == WidgetFamily::Large ? 12 : 5);
}

void FamilyView::paintSignedOut(QPainter &painter, const QRectF &area, const WidgetColours &colours)
{
    const QString title = QStringLiteral("Vandrel");
    const QString heading = QStringLiteral("Not signed in");
    const QString sentence = QStringLiteral("Open the app and sign in with Google to see your timetable.");
    const QFont titleFont = styleFont(Style::Title3, QFont::DemiBold);
    const QFont headingFont = styleFont(Style::Caption, QFont::DemiBold);
    const QFont sentenceFont = styleFont(Style::Caption);
    const int symbolSize = QFontMetrics(styleFont(Style::Title2)).height();
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;

    const QRectF titleRect = textRect(QFontMetricsF(titleFont), title, area, flags);
    const QRectF headingRect = textRect(QFontMetricsF(headingFont), heading, area, flags);
    const QRectF sentenceRect = textRect(QFontMetricsF(sentenceFont), sentence, area, flags);
    constexpr double spacing = 6;
    // Title at the top; the symbol and texts centred in what is left.
    double y = area.top();
    painter.setFont(titleFont);
    painter.setPen(colours.green);
    painter.drawText(QRectF(area.left(), y, area.width(), titleRect.height()), flags, title);
    // The symbol, heading and sentence form one block, centred in the space left below the title
    // and never above it.
    const double block = symbolSize + spacing + headingRect.height() + spacing + sentenceRect.height();
    const double rest = area.bottom() - (y + titleRect.height() + spacing);
    y = y + titleRect.height() + spacing + std::max(0.0, (rest - block) / 2);

    const QPixmap symbol = symbolPixmap(QStringLiteral("person.crop.circle.badge.plus"), symbolSize, colours.secondary);
    const QRectF symbolRect(area.center().x() - symbolSize / 2.0, y, symbolSize, symbolSize);
    if (!symbol.isNull()) {
        painter.drawPixmap(symbolRect.toRect(), symbol);
    } else {
        painter.setPen(QPen(colours.secondary, 1.5));
        painter.drawEllipse(symbolRect.adjusted(2, 2, -2, -2));
    }
    y += symbolSize + spacing;
    painter.setFont(headingFont);
    painter.setPen(colours.primary);
    painter.drawText(QRectF(area.left(), y, area.width(), headingRect.height()), flags, heading);
    y += headingRect.height() + spacing;
    painter.setFont(sentenceFont);
    painter.setPen(colours.secondary);
    painter.drawText(QRectF(area.left(), y, area.width(), sentenceRect.height()), flags, sentence);
}

void FamilyView::paintContent(QPainter &painter, const QRectF &area, const WidgetColours &colours)
{
    // The clock is read once per paint, so every timer in the frame counts from the same instant.
    const PaintContext context{colours, m_mode, m_clock(), vandrel::systemZone()};
    FamilyPaint painted;
    switch (m_family) {
    case WidgetFamily::Small:
        painted = paintSmall(painter, area, m_entry, context);
        break;
    case WidgetFamily::Medium:
        painted = paintMedium(painter, area, m_entry, context);
        break;
    case WidgetFamily::Large:
        painted = paintLarge(painter, area, m_entry, context);
        break;
    }
    // linkAt hit-tests these areas until the next paint. The tick is started only when inactive,
    // because start would restart a running timer's interval.
    m_links = painted.links;
    m_placed = painted.placed;
    m_texts = painted.texts;
    // Live timers and minute counts follow the wall clock: one tick per view.
    if (painted.countdownShown && !m_tick.isActive())
        m_tick.start();
    else if (!painted.countdownShown)
        m_tick.stop();
}

QString FamilyView::linkAt(const QPointF &position) const
{
    // When areas overlap, the first one listed wins.
    for (const LinkArea &link : m_links) {
        if (link.rect.contains(position))
            return link.url;
    }
    return {};
}

void FamilyView::mousePressEvent(QMouseEvent *event)
{
    // Any button other than the left one clears a pending link.
    m_pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position()) : QString();
    // Outside the items a press belongs to the window, which moves on a drag.
    if (m_pressedLink.isEmpty())
        event->ignore();
}

void FamilyView::mouseReleaseEvent(QMouseEvent *event)
{
    // Exchanging clears the pending press, so each press can activate at most once.
    const QString link = std::exchange(m_pressedLink, QString());
    // The release of a press the window took (a drag) is the window's too.
    if (link.isEmpty()) {
        event->ignore();
        return;
    }
    // Releasing off the pressed link cancels it.
    if (linkAt(event->position()) == link)
        Q_EMIT linkActivated(link);
}

QPixmap renderFamily(WidgetFamily family, const CalendarEntry &entry, RenderingMode mode, const QDateTime &wall)
{
    FamilyView view(family);
    view.setRenderingMode(mode);
    // A fixed clock makes the live timers render the same text on every grab.
    view.setClock([wall] { return wall; });
    view.setEntry(entry);
    view.resize(view.sizeHint());
    // grab paints the widget offscreen at its size hint.
    return view.grab();
}

} // namespace tessaly
