/*
 * Shared pieces of the month and week calendars: which items show on a day, the colours of item
 * fills and labels, the loaded date range, the start of a week, and two widgets. CalendarHeader
 * shows a page's title, a Today button and back and forward arrows. It asks its PageRules for the
 * title, the step and which arrows are enabled, and it emits pageRequested without changing the
 * page itself; showPage sets the start that the arrows step from. PageSlider holds one page at a
 * time. When setPage swaps pages with an animation on a shown slider, it paints grabbed images of
 * the old and new pages sliding across, shows the real page once the slide ends, and moves the
 * keyboard to it.
 */
#include "Vandrel/main/views/CalendarShared.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/model/TitleParsing.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace vandrel::views {

namespace {

// A half-open overlap: an item that ends exactly at from, or starts exactly at to, does not count,
// so an item ending at midnight is not on the next day.
bool liesBetween(const CalendarEvent &item, const QDateTime &from, const QDateTime &to)
{
    return item.start < to && item.end > from;
}

} // namespace

QList<CalendarEvent> calendarDayItems(QDate day, const QList<CalendarEvent> &events)
{
    const QTimeZone zone = systemZone();
    // Day bounds come from the system zone's start of day, so a day with a clock change keeps its
    // real length.
    const QDateTime dayStart = day.startOfDay(zone);
    const QDateTime dayEnd = day.addDays(1).startOfDay(zone);
    QList<CalendarEvent> onDay;
    for (const CalendarEvent &event : events) {
        if (liesBetween(event, dayStart, dayEnd))
            onDay.append(event);
    }
    // The index sees only this day's items, and the items it reports as attached to a class are
    // dropped from the list.
    const TopicTaskIndex topics(onDay);
    QList<CalendarEvent> shown;
    shown.reserve(onDay.size());
    for (const CalendarEvent &event : onDay) {
        if (!topics.isAttachedToClass(event))
            shown.append(event);
    }
    sortStandard(shown);
    return shown;
}

QColor itemFillColour(const CalendarEvent &event, const QDateTime &now, const ViewColours &colours)
{
    // Falls back to orange for tasks and to the accent for other items when the item's hex colour
    // is absent or does not parse.
    const QColor colour = colourFromHex(event.effectiveColourHex()).value_or(event.isTask() ? colours.orange
                                                                                            : colours.accent);
    // Past items are drawn at 22% opacity.
    return event.isPast(now) ? withOpacity(colour, 0.22) : colour;
}

QColor shownItemFill(const CalendarEvent &event, const QDateTime &now, const ViewColours &colours)
{
    // Blends the translucent fill over the background, so text contrast is judged against the
    // colour actually seen.
    return seenOver(itemFillColour(event, now, colours), colours.background);
}

QColor itemLabelColour(const CalendarEvent &event, const QDateTime &now, const ViewColours &colours)
{
    const QColor fill = shownItemFill(event, now, colours);
    // Past items get secondary text suited to the fill; other items get whichever text colour
    // contrasts with the fill.
    return event.isPast(now) ? colours.text(colours.secondary, fill) : textColourOn(fill);
}

QColor todayNumberColour(const ViewColours &colours)
{
    return textColourOn(colours.red);
}

bool liesOnDays(const CalendarEvent &item, QDate first, QDate last)
{
    const QTimeZone zone = systemZone();
    return liesBetween(item, first.startOfDay(zone), last.addDays(1).startOfDay(zone));
}

QDate pageDayOf(const CalendarEvent &item, const QDateTime &now)
{
    // An item that starts before the loaded range is paged to the first loaded day.
    return std::max(LocalDays().dateOf(item.start), firstLoadedDay(now));
}

QDate firstLoadedDay(const QDateTime &now)
{
    return startOfPreviousMonth(now).date();
}

QDate lastLoadedDay(const QDateTime &now)
{
    // The range runs 123 days past today's local date, inclusive in isLoaded: from January 1 of a
    // non-leap year, it ends on May 4.
    return LocalDays().dateOf(now).addDays(123);
}

bool isLoaded(QDate day, const QDateTime &now)
{
    return day >= firstLoadedDay(now) && day <= lastLoadedDay(now);
}

QDate startOfWeek(QDate day, const QLocale &locale)
{
    const int first = locale.firstDayOfWeek();
    // Counts days back to the locale's first weekday, and adding 7 keeps the count in 0 to 6. With
    // Monday (1) first, a Sunday (7) gives (7 - 1 + 7) % 7 = 6, so its week starts six days
    // earlier.
    return day.addDays(-((day.dayOfWeek() - first + 7) % 7));
}

QColor pageArrowColour(const QPalette &palette, bool enabled)
{
    // A disabled arrow is three quarters window colour and one quarter text colour, so black text
    // on a white window gives a grey of 0.75 in each channel.
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    if (enabled)
        return text;
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    return QColor::fromRgbF(float(window.redF() * 0.75 + text.redF() * 0.25),
                            float(window.greenF() * 0.75 + text.greenF() * 0.25),
                            float(window.blueF() * 0.75 + text.blueF() * 0.25));
}

QIcon pageArrowIcon(bool forward, const QPalette &palette)
{
    constexpr int side = 16;
    QIcon icon;
    // 1x and 2x pixmaps keep the icon sharp on dense screens; each scale gets an enabled and a
    // disabled image, and the enabled one also serves Active.
    for (qreal scale : {1.0, 2.0}) {
        for (bool enabled : {true, false}) {
            QPixmap pixmap(QSize(side, side) * scale);
            pixmap.setDevicePixelRatio(scale);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(pageArrowColour(palette, enabled), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The chevron's tip is at x 11 for forward and at x 5 for back, inside the 16-point
            // square. The same points serve both scales because the device pixel ratio scales the
            // painting.
            const qreal tip = forward ? 11 : 5;
            const qreal back = forward ? 6 : 10;
            p.drawPolyline(QPolygonF{QPointF(back, 3), QPointF(tip, 8), QPointF(back, 13)});
            p.end();
            icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
            if (enabled)
                icon.addPixmap(pixmap, QIcon::Active);
        }
    }
    return icon;
}

CalendarHeader::CalendarHeader(const PageRules &rules, QWidget *parent)
    : QWidget(parent)
    , m_rules(&rules)
    , m_title(new QLabel(this))
    , m_today(new QPushButton(QStringLiteral("Today"), this))
    , m_back(new QToolButton(this))
    , m_forward(new QToolButton(this))
{
    m_title->setFont(textStyleFont(TextStyle::Title3, QFont::DemiBold));
    QFont small = m_today->font();
    small.setPointSizeF(small.pointSizeF() > 0 ? small.pointSizeF() * 0.85 : small.pointSizeF());
    m_today->setFont(small);
    for (auto [button, name] : {std::pair{m_back, "Back"}, std::pair{m_forward, "Forward"}}) {
        button->setAutoRaise(true);
        button->setAccessibleName(QString::fromLatin1(name));
        button->setToolTip(QString::fromLatin1(name));
    }
    drawArrows();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(m_today);
    layout->addWidget(m_back);
    layout->addWidget(m_forward);
    // The step starts from m_start, the page last passed to showPage.
    connect(m_back, &QToolButton::clicked, this, [this] { Q_EMIT pageRequested(m_rules->step(m_start, -1)); });
    connect(m_forward, &QToolButton::clicked, this, [this] { Q_EMIT pageRequested(m_rules->step(m_start, 1)); });
    connect(m_today, &QPushButton::clicked, this, &CalendarHeader::todayClicked);
}

void CalendarHeader::drawArrows()
{
    // Drawn here rather than taken from the theme, whose chevrons look the
    // same grey whether or not they can be pressed.
    m_back->setIcon(pageArrowIcon(false, palette()));
    m_forward->setIcon(pageArrowIcon(true, palette()));
}

void CalendarHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The arrow colours come from the palette, so a palette change redraws them.
    if (event->type() == QEvent::PaletteChange)
        drawArrows();
}

void CalendarHeader::showPage(QDate start, const QDateTime &now)
{
    m_start = start;
    m_title->setText(m_rules->title(start));
    // The rules decide from the page start and the current time which arrows are enabled.
    m_back->setEnabled(m_rules->canGoBack(start, now));
    m_forward->setEnabled(m_rules->canGoForward(start, now));
}

PageSlider::PageSlider(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    // A 250 ms slide whose value runs from 0 to 1 into m_progress, which paintEvent uses.
    m_animation->setDuration(250);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // When the slide ends, the grabbed images are dropped and the real page is shown.
        m_old = m_new = {};
        if (m_page)
            m_page->show();
        // Also while a sheet over the window has the keyboard: the window's
        // keyboard goes back to the page, not to the slider.
        if (m_page && window()->focusWidget() == this)
            m_page->setFocus(Qt::OtherFocusReason);
        update();
    });
}

bool PageSlider::isSliding() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QWidget *PageSlider::keyboardTarget()
{
    // While a slide runs the page is hidden, so the slider itself takes the keyboard.
    return m_page && !isSliding() ? m_page : this;
}

void PageSlider::setPage(QWidget *page, bool forward, bool animated)
{
    // Where the window's keyboard is, also while a sheet over it has it: the
    // window gives it back there, and the old page is going.
    const QWidget *focused = window()->focusWidget();
    const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
    // Any slide still running is cut short before the pages change.
    m_animation->stop();
    QWidget *old = m_page;
    m_page = page;
    page->setParent(this);
    // While a page slides in the slider holds the keyboard: it reads as the page.
    setAccessibleName(page->accessibleName());
    // The new page takes the old one's place in the Tab order, not the last.
    if (old)
        QWidget::setTabOrder(old, page);
    page->setGeometry(rect());
    // Slides only when an old page is replaced on a shown slider of non-zero width; otherwise the
    // new page simply appears.
    if (old && animated && isVisible() && width() > 0) {
        m_old = old->grab();
        // The new page is shown only long enough to grab its image, then hidden until the slide
        // ends.
        page->show();
        m_new = page->grab();
        page->hide();
        m_forward = forward;
        m_progress = 0;
        m_animation->start();
    } else {
        page->show();
    }
    if (old)
        old->deleteLater();
    if (hadFocus)
        keyboardTarget()->setFocus(Qt::OtherFocusReason);
    update();
}

void PageSlider::keyPressEvent(QKeyEvent *event)
{
    // A key the page leaves comes back here on its way up: it goes on up.
    if (m_page && !m_page->isVisible() && !m_forwarding) {
        m_forwarding = true;
        QCoreApplication::sendEvent(m_page, event);
        m_forwarding = false;
        return;
    }
    QWidget::keyPressEvent(event);
}

void PageSlider::resizeEvent(QResizeEvent *)
{
    if (m_page)
        m_page->setGeometry(rect());
}

void PageSlider::paintEvent(QPaintEvent *)
{
    if (!isSliding())
        return;
    QPainter painter(this);
    const int w = width();
    // At 400 px wide and progress 0.5, both images are shifted by 200 px.
    const int shift = int(w * m_progress);
    // Going forward the old page leaves to the left and the new one comes from the right.
    const int direction = (layoutDirection() == Qt::LeftToRight) == m_forward ? -1 : 1;
    painter.drawPixmap(direction * shift, 0, m_old);
    // The new image sits one width beside the old one, so together they cover the slider
    // throughout the slide.
    painter.drawPixmap(direction * shift - direction * w, 0, m_new);
}

} // namespace vandrel::views
