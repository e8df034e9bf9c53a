/*
 * Builds a main window's content over a MainWindowModel and keeps it in step: each model signal
 * runs the update methods it affects, and the constructor runs every update once. The view area,
 * the empty page and the signed-out page live in one QStackedWidget; the view area comes from the
 * installed factory, while the other two pages are built the first time they are needed, so every
 * update that touches them first checks whether they exist. Chip widgets are reused by calendar id
 * across rebuilds, and the Tab order is set again each time.
 */
#include "Vandrel/main/ContentView.h"

#include "platform/PlainText.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/main/CalendarChip.h"
#include "Vandrel/main/ChipBarArea.h"
#include "Vandrel/main/FlowLayout.h"
#include "Vandrel/main/MainStyles.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/MainWindowTexts.h"
#include "Vandrel/main/UpcomingList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// A function-local static, so a factory set before any ContentView is built takes effect; an empty
// function means the plain UpcomingList is used.
ContentView::ViewAreaFactory &viewAreaFactory()
{
    static ContentView::ViewAreaFactory factory;
    return factory;
}

// The pixmap has size × ratio device pixels, so 72 at a ratio of 2 is 144 × 144 but lays out as
// 72; the app icon is clipped to a square with corners of radius 16.
QPixmap roundedIcon(int size, qreal ratio)
{
    QPixmap rounded(QSize(size, size) * ratio);
    rounded.setDevicePixelRatio(ratio);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 16, 16);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, mainstyle::appIconPixmap(size, ratio));
    return rounded;
}

// A plain-text label whose text takes the palette's secondary text colour.
QLabel *secondaryLabel(const QFont &font, QWidget *parent)
{
    QLabel *label = platform::plain::label(QString(), parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, mainstyle::secondaryText(palette));
    label->setPalette(palette);
    return label;
}

// A message under a symbol, centred in the space left.
QLabel *centredMessage(QWidget *page, QVBoxLayout *layout)
{
    QLabel *text = secondaryLabel(mainstyle::callout(), page);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setWordWrap(true);
    // A fixed width lets the lines wrap there and the label take their height.
    text->setFixedWidth(320);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    return text;
}

// Centred in a column, a wrapped label is offered only its one-line height.
// Its height (margins included) is measured with the old one let go, since
// heightForWidth() never answers less than the minimum height.
void setWrappedText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setMinimumHeight(0);
    label->setMaximumHeight(QWIDGETSIZE_MAX);
    label->setFixedHeight(label->heightForWidth(label->width()));
}

} // namespace

void ContentView::setViewAreaFactory(ViewAreaFactory factory)
{
    viewAreaFactory() = std::move(factory);
}

ContentView::ContentView(MainWindowModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(buildHeader());

    m_status = secondaryLabel(mainstyle::caption(), this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setObjectName(QStringLiteral("status"));
    layout->addWidget(m_status);

    m_chipBar = new QWidget;
    m_chipBar->setObjectName(QStringLiteral("chipBar"));
    // The vertical spacing is ChipBarArea::lineSpacing, the same gap that maxHeight() counts
    // between lines.
    new FlowLayout(6, ChipBarArea::lineSpacing, m_chipBar);
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets ChipBarArea::shownHeight() ask how many lines the chips take at a
    // given width.
    chipPolicy.setHeightForWidth(true);
    m_chipBar->setSizePolicy(chipPolicy);
    m_chipArea = new ChipBarArea(m_chipBar, this);
    layout->addWidget(m_chipArea);

    m_content = new QStackedWidget(this);
    // The stack makes the first widget it is given current, so the view area is current before
    // updateContent() has run.
    m_viewArea = viewAreaFactory() ? viewAreaFactory()(m_model, m_content) : new UpcomingList(m_model, m_content);
    m_content->addWidget(m_viewArea);
    // The empty and signed-out pages are built when first shown.
    layout->addWidget(m_content, 1);

    // Signing in or out changes the header buttons, whether the chips show, and which page is
    // shown.
    connect(&m_model, &MainWindowModel::signedInChanged, this, [this] {
        updateHeader();
        rebuildChips();
        updateContent();
    });
    connect(&m_model, &MainWindowModel::busyChanged, this, [this] {
        updateHeader();
        updateSignIn();
    });
    connect(&m_model, &MainWindowModel::signingInChanged, this, &ContentView::updateSignIn);
    connect(&m_model, &MainWindowModel::statusChanged, this, &ContentView::updateStatus);
    connect(&m_model, &MainWindowModel::chipsChanged, this, [this] {
        rebuildChips();
        updateContent();
    });
    connect(&m_model, &MainWindowModel::eventsChanged, this, &ContentView::updateContent);
    connect(&m_model, &MainWindowModel::signedOutMessageChanged, this, &ContentView::updateContent);

    // One pass of each update gives the first state; updateSignIn() does nothing until the
    // signed-out page exists.
    updateHeader();
    updateStatus();
    rebuildChips();
    updateContent();
    updateSignIn();
}

QSize ContentView::minimumSizeHint() const
{
    // m_room starts unbounded, so the floor is 520 × 420; with a room of 500 × 400 it drops to 500
    // × 400, unless the layout needs more.
    return QWidget::minimumSizeHint().expandedTo(QSize(520, 420).boundedTo(m_room));
}

void ContentView::setRoom(QSize room)
{
    // Only a real change asks the window for a new layout.
    if (room == m_room)
        return;
    m_room = room;
    updateGeometry();
}

QWidget *ContentView::buildHeader()
{
    m_header = new QWidget(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);

    m_refresh = new QPushButton(mainstyle::themeIcon(QStringLiteral("view-refresh")), QStringLiteral("Refresh now"),
                                m_header);
    // Prominent, but no default button: that would look focused at all times.
    m_refresh->setAutoDefault(false);
    QFont prominent = m_refresh->font();
    prominent.setWeight(QFont::DemiBold);
    m_refresh->setFont(prominent);
    connect(m_refresh, &QPushButton::clicked, &m_model, &MainWindowModel::startRefresh);
    row->addWidget(m_refresh);
    row->addStretch(1);

    m_new = new QPushButton(mainstyle::themeIcon(QStringLiteral("list-add")), QStringLiteral("New"), m_header);
    m_new->setToolTip(QStringLiteral("New event or coursework"));
    connect(m_new, &QPushButton::clicked, &m_model, &MainWindowModel::requestNewItem);
    row->addWidget(m_new);

    m_settings = new QToolButton(m_header);
    m_settings->setIcon(mainstyle::themeIcon(QStringLiteral("preferences-system")));
    m_settings->setAutoRaise(true);
    m_settings->setToolTip(QStringLiteral("Settings"));
    m_settings->setAccessibleName(QStringLiteral("Settings"));
    connect(m_settings, &QToolButton::clicked, this, &ContentView::settingsRequested);
    row->addWidget(m_settings);

    m_about = new QToolButton(m_header);
    m_about->setIcon(mainstyle::themeIcon(QStringLiteral("help-about")));
    m_about->setAutoRaise(true);
    m_about->setToolTip(QStringLiteral("About this app"));
    m_about->setAccessibleName(QStringLiteral("About this app"));
    // About is asked of the model, not signalled like Settings.
    connect(m_about, &QToolButton::clicked, this, [this] { m_model.setShowAbout(true); });
    row->addWidget(m_about);
    return m_header;
}

QWidget *ContentView::buildEmptyState()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto *symbol = new QLabel(page);
    symbol->setPixmap(mainstyle::themeIcon(QStringLiteral("x-office-calendar")).pixmap(42, 42));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    m_emptyText = centredMessage(page, layout);
    layout->addStretch(1);
    return page;
}

QWidget *ContentView::buildSignedOutView()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->addStretch(1);

    auto *icon = new QLabel(page);
    icon->setPixmap(roundedIcon(72, devicePixelRatioF()));
    icon->setFixedSize(72, 72);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *name = new QLabel(mainstyle::appDisplayName(), page);
    name->setFont(mainstyle::title2Semibold());
    layout->addWidget(name, 0, Qt::AlignHCenter);

    m_signedOutMessage = centredMessage(page, layout);
    // The bottom margin parts the message from the button; setWrappedText() counts it in the fixed
    // height.
    m_signedOutMessage->setContentsMargins(0, 0, 0, 12);

    m_signIn = new QPushButton(page);
    // As the default button it takes Return on the signed-out page.
    m_signIn->setDefault(true);
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        // The one button either cancels a running sign-in or starts one, matching the text
        // updateSignIn() gives it.
        if (m_model.isSigningIn())
            m_model.cancelSignIn();
        else
            QCoro::Task<> detached = m_model.signInAndRefresh();
    });
    layout->addWidget(m_signIn, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

void ContentView::rebuildChips()
{
    // A calendar's chip stays the same widget while the calendar has one, so
    // that the chip the keyboard is on (toggled by Space) keeps it.
    auto *flow = static_cast<FlowLayout *>(m_chipBar->layout());
    // The old chips, by calendar id; taking items out deletes only the layout items, not the chip
    // widgets.
    QHash<QString, CalendarChip *> before;
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (auto *chip = qobject_cast<CalendarChip *>(item->widget()))
            before.insert(chip->chip().id, chip);
        delete item;
    }
    const QList<Chip> chips = m_model.chips();
    QWidget *tabBefore = m_about;
    for (const Chip &chip : chips) {
        const bool shown = !m_model.hiddenCalendars().contains(chip.id);
        // Taking the chip out of the hash marks it as used; whatever is left afterwards belongs to
        // calendars that are gone.
        CalendarChip *button = before.take(chip.id);
        if (button) {
            button->setChip(chip, shown);
        } else {
            button = new CalendarChip(chip, shown, m_chipBar);
            // Connected only when a chip is made, so a reused chip keeps its single connection.
            connect(button, &CalendarChip::toggleRequested, &m_model, [this](const Chip &toggled, bool wasShown) {
                QCoro::Task<> t = m_model.toggleCalendar(toggled, wasShown);
            });
        }
        flow->addWidget(button);
        // Chips made now would come last in the Tab order; they follow the header.
        QWidget::setTabOrder(tabBefore, button);
        tabBefore = button;
    }
    // Chips of calendars no longer in the model are deleted.
    qDeleteAll(before);
    // The chip area is hidden when signed out or when there are no calendars.
    m_chipArea->setVisible(m_model.isSignedIn() && !chips.isEmpty());
    m_chipArea->updateGeometry();
}

void ContentView::updateHeader()
{
    const mainwindow::HeaderState state = mainwindow::headerState(m_model.isSignedIn(), m_model.isBusy());
    m_refresh->setVisible(state.showsRefresh);
    m_new->setVisible(state.showsNew);
    m_header->setEnabled(state.enabled);
}

void ContentView::updateStatus()
{
    // A space keeps the line's height when there is nothing to say.
    m_status->setText(m_model.status().isEmpty() ? QStringLiteral(" ") : m_model.status());
}

ContentView::Page ContentView::page() const
{
    if (!m_model.isSignedIn())
        return Page::SignedOut;
    // Signed out wins over empty; the views show only with upcoming items.
    return m_model.upcomingEvents().isEmpty() ? Page::Empty : Page::Views;
}

QString ContentView::emptyText() const
{
    return mainwindow::emptyStateText(m_model.chips(), m_model.hiddenCalendars());
}

QString ContentView::signedOutText() const
{
    return mainwindow::signedOutMessage(m_model.justSignedOut(), m_model.signedOutEverywhere(),
                                        m_model.keyringMissing());
}

void ContentView::updateContent()
{
    switch (page()) {
    case Page::Views:
        // m_viewsShown forces the focus step the first time, since the view area is already
        // current from the start.
        if (m_content->currentWidget() != m_viewArea || !m_viewsShown) {
            m_content->setCurrentWidget(m_viewArea);
            // The keyboard starts in the items, not in the header or chips;
            // a chip that brought the items back keeps it.
            const QWidget *kept = window()->focusWidget();
            // The items take the keyboard unless the focus is on a chip, which happens when
            // toggling a chip brings the items back.
            if (!kept || !m_chipBar->isAncestorOf(kept)) {
                if (auto *start = dynamic_cast<KeyboardStart *>(m_viewArea))
                    start->takeKeyboard();
                else
                    m_viewArea->setFocus(Qt::OtherFocusReason);
            }
            m_viewsShown = true;
        }
        break;
    case Page::Empty:
        if (!m_emptyPage)
            m_content->addWidget(m_emptyPage = buildEmptyState());
        m_content->setCurrentWidget(m_emptyPage);
        break;
    case Page::SignedOut:
        if (!m_signedOutPage) {
            m_content->addWidget(m_signedOutPage = buildSignedOutView());
            // The button did not exist at earlier updateSignIn() calls, so its text and state are
            // set now.
            updateSignIn();
        }
        // Focus is moved only on a switch to this page, not on every update.
        if (m_content->currentWidget() != m_signedOutPage) {
            m_content->setCurrentWidget(m_signedOutPage);
            // The page's one action takes Return, not the header's first button.
            m_signIn->setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    // The texts of pages already built are refreshed on each call, even while hidden, so a later
    // switch shows current text.
    if (m_emptyPage)
        setWrappedText(m_emptyText, emptyText());
    if (m_signedOutPage)
        setWrappedText(m_signedOutMessage, signedOutText());
}

void ContentView::updateSignIn()
{
    // Before the signed-out page is built there is no button to update.
    if (!m_signIn)
        return;
    if (m_model.isSigningIn()) {
        m_signIn->setText(QStringLiteral("Cancel"));
        m_signIn->setIcon(mainstyle::themeIcon(QStringLiteral("process-stop")));
        m_signIn->setEnabled(true);
    } else {
        m_signIn->setText(QStringLiteral("Sign in with Google"));
        m_signIn->setIcon(mainstyle::themeIcon(QStringLiteral("avatar-default")));
        // Only the change from disabled to enabled gives the focus back.
        const bool wasEnabled = m_signIn->isEnabled();
        m_signIn->setEnabled(!m_model.isBusy());
        // Disabled, the button lost the focus with nothing to take it; it takes it back.
        if (!wasEnabled && m_signIn->isEnabled() && m_content->currentWidget() == m_signedOutPage)
            m_signIn->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace vandrel
