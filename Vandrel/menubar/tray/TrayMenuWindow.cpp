/*
 * A frameless tool window that lists today's remaining items with live countdowns above four
 * buttons. rebuild is the single path from the model to the widgets: it reads the menu content,
 * replaces the body's widgets, and records the rows and their countdown labels in the same order.
 * fit then sizes the window at its fixed width and, once popUp has stored a placement, moves it by
 * menuWindowPosition. rebuild runs at construction, at each model change, in popUp and at each
 * show. While shown, a 1 s timer rewrites only the countdown texts; losing activation or pressing
 * Escape hides the window.
 */
#include "Vandrel/menubar/tray/TrayMenuWindow.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "platform/PlainText.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/menubar/MenuBarColours.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/tray/ClippedText.h"
#include "Vandrel/menubar/tray/TrayMenuPlacement.h"
#include "platform/KeyboardScroll.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel::menubar {

namespace {

// With the 14 px margins on each side, the body gets 300 − 14 − 14 = 272 px.
constexpr int windowWidth = 300;
// A row's title takes at most this many lines, so that one title leaves room for the others.
constexpr int titleLines = 2;

// The bar or dot before a row's title, in a 6 px wide box.
class MarkerWidget : public QWidget
{
public:
    MarkerWidget(RowMarker marker, QWidget *parent) : QWidget(parent), m_marker(std::move(marker))
    {
        setFixedSize(6, 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour());
        // The bar is 3 px wide, centred in the 6 px box (1.5 + 3 + 1.5); the dot is a 6 px circle
        // centred in the 12 px height (3 to 9).
        if (m_marker.shape == RowMarker::Shape::Bar)
            painter.drawRoundedRect(QRectF(1.5, 0, 3, 12), 1, 1);
        else
            painter.drawEllipse(QRectF(0, 3, 6, 6));
    }

private:
    QColor colour() const
    {
        // Task dots always take the orange accent; other markers take their own hex colour, or the
        // palette's Highlight when it is missing or does not parse.
        if (m_marker.shape == RowMarker::Shape::TaskDot)
            return orangeAccent().resolved(palette());
        const QColor fromHex = m_marker.colourHex ? QColor(*m_marker.colourHex) : QColor();
        return fromHex.isValid() ? fromHex : palette().color(QPalette::Highlight);
    }

    RowMarker m_marker;
};

QColor secondaryColour(const QPalette &palette)
{
    // Secondary text uses the placeholder role, the palette's muted text colour.
    return palette.color(QPalette::PlaceholderText);
}

QLabel *textLabel(const QString &text, TextStyle style, QWidget *parent,
                  std::optional<QFont::Weight> weight = std::nullopt)
{
    QLabel *label = platform::plain::label(text, parent);
    label->setFont(textStyleFont(style, weight));
    return label;
}

void setForeground(QLabel *label, const QColor &colour)
{
    // Changes only the label's own palette, so its siblings keep their colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void clearLayout(QLayout *layout)
{
    // The row widgets, and with them the countdown labels in m_countdowns, are deleted here, which
    // is why rebuild clears that list straight after.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

TrayMenuWindow::Seams TrayMenuWindow::systemSeams()
{
    // Real time in UTC and the real sign-in check; tests pass their own seams instead.
    return {&QDateTime::currentDateTimeUtc, &isSignedIn};
}

TrayMenuWindow::TrayMenuWindow(MenuBarModel &model, Seams seams, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_model(model), m_seams(std::move(seams))
{
    setFixedWidth(windowWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    m_header = textLabel(QString(), TextStyle::Headline, this);
    layout->addWidget(m_header);
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    // The rows scroll where the screen is too short for all of them, so the
    // buttons under them stay on it.
    m_bodyScroll = new QScrollArea(this);
    m_bodyScroll->setWidget(m_body);
    // Resizable, so the body takes the viewport's width; with the horizontal bar off, titles wrap
    // instead of scrolling sideways.
    m_bodyScroll->setWidgetResizable(true);
    m_bodyScroll->setFrameShape(QFrame::NoFrame);
    m_bodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes no focus, so Tab moves between the buttons only.
    m_bodyScroll->setFocusPolicy(Qt::NoFocus);
    platform::followKeyboard(m_bodyScroll);
    // Both transparent, so the window's own background shows behind the rows.
    m_bodyScroll->viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);
    layout->addWidget(m_bodyScroll);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(14);
    // Breeze names first, then the symbolic ones that are all GNOME's Adwaita has.
    m_refresh = button(QStringLiteral("Refresh"), {"view-refresh", "view-refresh-symbolic"});
    m_settings = button(QStringLiteral("Settings"), {"configure", "preferences-system", "emblem-system-symbolic"});
    m_open = button(QStringLiteral("Open"), {"window-new", "window-new-symbolic"});
    m_quit = button(QStringLiteral("Quit"), {"application-exit", "application-exit-symbolic"});
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_settings);
    // The stretch keeps Refresh and Settings at the left and Open and Quit at the right.
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    buttons->addWidget(m_quit);
    layout->addLayout(buttons);

    connect(m_refresh, &QToolButton::clicked, this, [this] { [[maybe_unused]] QCoro::Task<> running = m_model.refresh(); });
    connect(m_settings, &QToolButton::clicked, this, &TrayMenuWindow::settingsRequested);
    connect(m_open, &QToolButton::clicked, this, &TrayMenuWindow::openRequested);
    connect(m_quit, &QToolButton::clicked, this, &TrayMenuWindow::quitRequested);
    connect(&m_model, &MenuBarModel::changed, this, &TrayMenuWindow::rebuild);
    // Set up here but started only in showEvent, so a hidden window does not tick.
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &TrayMenuWindow::updateCountdowns);
    // No placement yet, so fit only sizes the window and does not move it.
    rebuild();
}

QToolButton *TrayMenuWindow::button(const QString &title, std::initializer_list<const char *> iconNames)
{
    auto *button = new QToolButton(this);
    button->setText(title);
    // The first name the theme knows wins; when none is found, the button shows its caption alone.
    for (const char *name : iconNames) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        if (!icon.isNull()) {
            button->setIcon(icon);
            break;
        }
    }
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFont(textStyleFont(TextStyle::Caption2));
    button->setMinimumWidth(44);
    return button;
}

void TrayMenuWindow::rebuild()
{
    const QDateTime now = m_seams.now();
    const MenuContent content = menuContent(m_model.events(), now, m_seams.signedIn(), m_model.busy());
    m_header->setText(content.header);
    // Resolved against the palette at each rebuild, so the header follows palette changes.
    setForeground(m_header, redAccent().resolved(palette()));
    m_refresh->setEnabled(content.refreshEnabled);

    clearLayout(m_bodyLayout);
    // Kept so that updateCountdowns can recompute each countdown without reading the model.
    m_rows = content.rows;
    m_countdowns.clear();
    switch (content.body) {
    case MenuContent::Body::NotSignedIn: {
        addToBody(textLabel(QStringLiteral("Not signed in"), TextStyle::Callout, m_body));
        QLabel *hint = textLabel(QStringLiteral("Open the app and sign in with Google."), TextStyle::Caption, m_body);
        setForeground(hint, secondaryColour(palette()));
        addToBody(hint);
        break;
    }
    case MenuContent::Body::NothingElse: {
        QLabel *nothing = textLabel(QStringLiteral("Nothing else today"), TextStyle::Callout, m_body);
        setForeground(nothing, secondaryColour(palette()));
        addToBody(nothing);
        break;
    }
    case MenuContent::Body::Rows:
        // rowWidget appends each row's countdown label in this same order, so index i in m_rows
        // and in m_countdowns is the same row.
        for (const CalendarEvent &item : std::as_const(m_rows))
            addToBody(rowWidget(item, now));
        break;
    }
    // Countdowns are set first, so fit measures the labels with their real texts.
    updateCountdowns();
    fit();
}

void TrayMenuWindow::addToBody(QWidget *widget)
{
    m_bodyLayout->addWidget(widget);
    // At once: a new child of a shown window would appear only later, after
    // the window had taken its size and place without it.
    widget->show();
}

void TrayMenuWindow::fit()
{
    // Worked out here rather than by the first show, so that the window is
    // placed at the size it will have; wrapped titles need the real width.
    ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    const int bodyWidth = windowWidth - margins.left() - margins.right();
    m_bodyLayout->activate();
    // Wrapped titles make the height depend on width; without that, the size hint is used.
    const int body = m_bodyLayout->hasHeightForWidth() ? m_bodyLayout->totalHeightForWidth(bodyWidth)
                                                       : m_bodyLayout->totalSizeHint().height();
    // Fixed to the content's height, so the rows show without scrolling unless the screen forces
    // them smaller.
    m_bodyScroll->setFixedHeight(body);
    layout()->activate();
    // Whichever is larger of the height at 300 px and the minimum the layout allows.
    int height = std::max(layout()->totalHeightForWidth(windowWidth), layout()->totalMinimumSize().height());
    if (m_placement && height > m_placement->area.height()) {
        // Taller than the free area: the rows give up what is missing.
        m_bodyScroll->setFixedHeight(std::max(0, body - (height - m_placement->area.height())));
        layout()->activate();
        height = m_placement->area.height();
    }
    resize(windowWidth, height);
    if (m_placement)
        move(menuWindowPosition(m_placement->icon, m_placement->pointer, size(), m_placement->area));
}

void TrayMenuWindow::popUp(const QRect &icon, const QPoint &pointer, const QRect &area)
{
    // Stored before rebuild, so fit can already place the window; show then rebuilds again through
    // showEvent.
    m_placement = Placement{icon, pointer, area};
    rebuild();
    show();
    raise();
    // Activation gives the buttons keyboard focus, and it is the later loss of activation that
    // closes the window.
    activateWindow();
}

void TrayMenuWindow::focusFirstButton()
{
    // Refresh is skipped while it is disabled, so the focus then goes to Settings.
    for (QToolButton *button : {m_refresh, m_settings, m_open, m_quit}) {
        if (button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QWidget *TrayMenuWindow::rowWidget(const CalendarEvent &item, const QDateTime &now)
{
    auto *row = new QWidget(m_body);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *marker = new MarkerWidget(rowMarker(item), row);
    layout->addWidget(marker, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *titleLine = new QHBoxLayout();
    titleLine->setSpacing(6);
    const TitleText title = eventTitleText(item);
    auto *titleLabel = new ClippedText(title.plain(), titleLines, row);
    titleLabel->setFont(textStyleFont(TextStyle::Callout, QFont::Medium));
    // The kind label leads the title in an orange adjusted to be readable on the window's
    // background.
    titleLabel->setLead(title.kindLabel,
                        readableOn(orangeAccent().resolved(palette()), palette().color(QPalette::Window)));
    titleLine->addWidget(titleLabel, 1);
    titleLine->addSpacing(8);
    QLabel *countdownLabel = textLabel(countdown(item, now).text(), TextStyle::Caption, row, QFont::Medium);
    // Fixed width, so the title, with stretch 1, takes whatever space is left.
    countdownLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setForeground(countdownLabel, MenuBarColours::from(palette()).menuAccent);
    titleLine->addWidget(countdownLabel, 0, Qt::AlignTop);
    m_countdowns.append(countdownLabel);
    texts->addLayout(titleLine);
    auto *timeLabel = new ClippedText(menuRowTimeText(item), 1, row);
    // The time is clipped to one line, so the full text is also given as the tooltip.
    platform::plain::setToolTip(timeLabel, menuRowTimeText(item));
    timeLabel->setFont(textStyleFont(TextStyle::Caption));
    setForeground(timeLabel, secondaryColour(palette()));
    texts->addWidget(timeLabel);
    layout->addLayout(texts, 1);
    return row;
}

void TrayMenuWindow::updateCountdowns()
{
    const QDateTime now = m_seams.now();
    // Bounded by both lists, so a size mismatch cannot index past either one.
    for (qsizetype i = 0; i < m_rows.size() && i < m_countdowns.size(); ++i)
        m_countdowns.at(i)->setText(countdown(m_rows.at(i), now).text());
}

void TrayMenuWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Rebuilt on every show, so the content and countdowns are current even with no model change
    // since the last hide.
    rebuild();
    focusFirstButton();
    m_ticker.start();
}

void TrayMenuWindow::hideEvent(QHideEvent *event)
{
    // Stopped on hide, so countdowns are not rewritten while nobody can see them; isTicking
    // reports this state.
    m_ticker.stop();
    QWidget::hideEvent(event);
}

void TrayMenuWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Hides as soon as another window takes activation, so it acts like a popup that closes on an
    // outside click.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
}

void TrayMenuWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape only hides; the window is kept for the next opening.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    // Tool buttons take only Space; Return and Enter press them as in a dialog.
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && button && button->isEnabled()) {
        button->click();
        return;
    }
    // Other keys, and Return with no enabled button focused, go to the default handling.
    QWidget::keyPressEvent(event);
}

} // namespace vandrel::menubar
