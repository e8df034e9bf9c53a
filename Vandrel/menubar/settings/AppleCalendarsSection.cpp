/*
 * Builds the settings block for calendars on this computer as a widget over an AppleCalendarAccess
 * model. It shows one of three faces chosen from the access answer (lists, invitation or refused),
 * then a folder row and any error line. The model's changed signal lands in showAccess, which
 * compares a FaceKey of face, root and error with the one the current face was built for: when
 * they match on the lists face, only the calendar list is swapped, and otherwise the whole face is
 * built again. Ticks go to the model through tick and setSelected, and selectedChanged comes back
 * to showTicks. The access prompt and the folder chooser are window-modal dialogs on this widget's
 * window.
 */
#include "Vandrel/menubar/settings/AppleCalendarsSection.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "platform/PlainText.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TimelineReload.h"
#include "Vandrel/menubar/settings/AccountModel.h"
#include "Vandrel/menubar/settings/Labels.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vandrel::settings {

namespace {

using Access = AppleCalendarService::Access;

// A Caption-styled label in the given colour, used for most secondary lines of the block.
QLabel *captionLabel(const QString &text, QWidget *parent, const QColor &colour)
{
    QLabel *label = styledLabel(text, TextStyle::Caption, parent);
    setTextColour(label, colour);
    return label;
}

// A caption with a theme icon in front of it.
QWidget *iconLabel(const QString &iconName, const QString &text, const QColor &colour, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // When the theme has no icon by that name, the row holds only the caption, so the text still
    // shows where the icon is missing.
    const QIcon icon = QIcon::fromTheme(iconName);
    if (!icon.isNull()) {
        auto *image = new QLabel(row);
        image->setPixmap(icon.pixmap(14, 14));
        layout->addWidget(image, 0, Qt::AlignTop);
    }
    layout->addWidget(captionLabel(text, row, colour), 1);
    return row;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The palette's Highlight role, so the hint and info lines follow the system accent and theme.
QColor accentColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::Highlight);
}

} // namespace

CalendarFace calendarFace(Access status)
{
    // Denied breaks out of the switch and so shares the final return, Refused, with any value the
    // switch does not name.
    switch (status) {
    case Access::Granted: return CalendarFace::Lists;
    case Access::NotDetermined: return CalendarFace::Invitation;
    case Access::Denied: break;
    }
    return CalendarFace::Refused;
}

QString noCalendarsText(const QString &folder)
{
    // The folder is shown with the platform's separators, so on Windows "C:/x" reads "C:\x".
    return QStringLiteral("No calendars found in %1.").arg(QDir::toNativeSeparators(folder));
}

QPixmap calendarBar(const QColor &colour, qreal devicePixelRatio)
{
    // Sized in device pixels, e.g. 8 by 28 at ratio 2; setDevicePixelRatio then makes it lay out
    // as 4 by 14, so it stays sharp on dense screens.
    QPixmap bar(QSize(4, 14) * devicePixelRatio);
    bar.setDevicePixelRatio(devicePixelRatio);
    // Transparent first, so the corners outside the rounded rectangle show the row behind them.
    bar.fill(Qt::transparent);
    QPainter painter(&bar);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 4, 14), 1.5, 1.5);
    // A calendar without a colour gets a gray bar rather than an invalid one.
    painter.fillPath(path, colour.isValid() ? colour : QColor(Qt::gray));
    return bar;
}

AppleCalendarsSection::AppleCalendarsSection(AppleCalendarAccess::Sources sources, QWidget *parent)
    : QWidget(parent), m_access(std::move(sources))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(QStringLiteral("Calendars on this computer"), TextStyle::Headline, this));

    m_hint = styledLabel(QStringLiteral("Sign in with Google first. Calendars on this computer are shown "
                                        "alongside your Vandrel."),
                         TextStyle::Caption, this);
    m_hint->setObjectName(QStringLiteral("signInHint"));
    setTextColour(m_hint, accentColour(this));
    layout->addWidget(m_hint);

    m_faceHolder = new QVBoxLayout;
    m_faceHolder->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_faceHolder);

    // The model asks through this widget, so the question appears on this window.
    m_access.setPrompt([this](const QString &folder, AppleCalendarAccess::Answer answer) {
        askForAccess(folder, std::move(answer));
    });
    connect(&m_access, &AppleCalendarAccess::changed, this, &AppleCalendarsSection::showAccess);
    connect(&m_access, &AppleCalendarAccess::selectedChanged, this, &AppleCalendarsSection::showTicks);
    // After a sign-out the hint shows again and the face is disabled.
    connect(&NotificationHub::instance(), &NotificationHub::signedOut, this, &AppleCalendarsSection::retestSignIn);
    // On coming back to the foreground both the sign-in and the calendars are read again, since
    // either may have changed meanwhile.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            retestSignIn();
            m_access.reload();
        }
    });
    // Read before rebuild, which uses it for the hint and for whether the face is enabled.
    m_signedIn = settingsSignedIn();
    rebuild();
}

void AppleCalendarsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every showing re-reads the sign-in and lists the calendars again.
    retestSignIn();
    m_access.reload();
}

void AppleCalendarsSection::retestSignIn()
{
    // While signed out the face stays in place but disabled, and the hint says why.
    m_signedIn = settingsSignedIn();
    m_hint->setVisible(!m_signedIn);
    if (m_face)
        m_face->setEnabled(m_signedIn);
}

void AppleCalendarsSection::showAccess()
{
    // Example: a listing finishes with new groups while access stays granted and root and error
    // are the same, so the key equals m_built and only the list is swapped. A new error or folder
    // changes the key and rebuilds. On the other faces every change rebuilds, as they hold no list
    // to swap.
    const FaceKey key{calendarFace(m_access.status()), m_access.root(), m_access.error()};
    if (key == m_built && key.face == CalendarFace::Lists)
        showCalendars();
    else
        rebuild();
}

void AppleCalendarsSection::rebuild()
{
    // Recorded before building, so the next showAccess compares against this face.
    m_built = FaceKey{calendarFace(m_access.status()), m_access.root(), m_access.error()};
    m_hint->setVisible(!m_signedIn);
    // The old list goes with the old face; listsFace sets this again only when the new face is the
    // lists face.
    m_calendars = nullptr;
    if (m_face) {
        // Out of the tree at once, deleted once its own signals are done.
        m_face->hide();
        m_face->setParent(nullptr);
        m_face->deleteLater();
    }
    // The new face is made here and put in the holder at the end, after all its parts are added.
    m_face = stack(this, 10);
    m_face->setObjectName(QStringLiteral("calendarFace"));
    QWidget *face = nullptr;
    switch (calendarFace(m_access.status())) {
    case CalendarFace::Lists: face = listsFace(); break;
    case CalendarFace::Invitation: face = invitationFace(); break;
    case CalendarFace::Refused: face = refusedFace(); break;
    }
    m_face->layout()->addWidget(face);
    // Every face gets the folder row, so the folder can be changed also when access was refused.
    m_face->layout()->addWidget(folderRow());
    if (const std::optional<QString> error = m_access.error()) {
        // Red resolved against this widget's palette; the text is selectable so the error can be
        // copied.
        QLabel *line = captionLabel(*error, m_face, redAccent().resolved(palette()));
        line->setObjectName(QStringLiteral("accessError"));
        line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_face->layout()->addWidget(line);
    }
    m_face->setEnabled(m_signedIn);
    m_faceHolder->addWidget(m_face);
    // A child added to a parent that is already visible needs show() to appear.
    m_face->show();
}

QWidget *AppleCalendarsSection::listsFace()
{
    // Built under m_face, which rebuild has already replaced when this runs.
    QWidget *face = stack(m_face, 10);
    face->setObjectName(QStringLiteral("listsFace"));
    face->layout()->addWidget(captionLabel(QStringLiteral("Tick the calendars to show. Their events are read-only here."),
                                           face, secondaryColour(this)));
    // Kept so that showCalendars can swap the list in place later.
    m_calendars = calendarList(face);
    face->layout()->addWidget(m_calendars);
    face->layout()->addWidget(divider(face));
    auto *widgets = new QCheckBox(QStringLiteral("Show these calendars in widgets"), face);
    widgets->setObjectName(QStringLiteral("showInWidgets"));
    widgets->setChecked(AppleCalendarService::showInWidgets());
    connect(widgets, &QCheckBox::toggled, this, [widgets](bool on) {
        setShared(SharedKey::appleCalendarsInWidgets, on);
        // What is kept, which is not what was asked when it could not be saved.
        const QSignalBlocker quiet(widgets);
        widgets->setChecked(AppleCalendarService::showInWidgets());
        // The widgets' timelines are reloaded after every toggle, whether or not the value could
        // be saved.
        reloadAllTimelines();
    });
    face->layout()->addWidget(widgets);
    face->layout()->addWidget(iconLabel(QStringLiteral("dialog-information"),
                                        QStringLiteral("When off, these events appear in the app and tray item only."),
                                        accentColour(this), face));
    return face;
}

QWidget *AppleCalendarsSection::calendarList(QWidget *parent)
{
    QWidget *list = stack(parent, 10);
    list->setObjectName(QStringLiteral("calendarList"));
    // Loading shows only while nothing is listed yet; during a later listing the previous groups
    // stay in view instead of a spinner.
    if (m_access.isLoading()) {
        list->layout()->addWidget(loadingRow(list));
    } else if (m_access.groups().isEmpty()) {
        QLabel *empty = captionLabel(noCalendarsText(m_access.root()), list, secondaryColour(this));
        empty->setObjectName(QStringLiteral("noCalendars"));
        list->layout()->addWidget(empty);
    }
    for (const AppleCalendarAccess::SourceGroup &group : m_access.groups())
        list->layout()->addWidget(groupBlock(group, list));
    return list;
}

void AppleCalendarsSection::showCalendars()
{
    // The keyboard stays on the calendar it was on, when that is still listed.
    QWidget *focused = QApplication::focusWidget();
    // Only a focus inside the old list is remembered; boxes are named "calendar:" plus the id, so
    // the name finds the same calendar in the new list.
    const QString focusedName = focused && m_calendars->isAncestorOf(focused) ? focused->objectName() : QString();
    // Relies on m_calendars being set, which holds because showAccess calls this only on the lists
    // face. The new list goes under the same parent at the old one's index, keeping its place
    // between caption and divider.
    QWidget *list = calendarList(m_calendars->parentWidget());
    auto *layout = static_cast<QVBoxLayout *>(m_calendars->parentWidget()->layout());
    layout->insertWidget(layout->indexOf(m_calendars), list);
    list->show();
    // The old list is retired the same way as an old face in rebuild.
    m_calendars->hide();
    m_calendars->setParent(nullptr);
    m_calendars->deleteLater();
    m_calendars = list;
    // The focus comes back only when a widget with the remembered name is still listed; otherwise
    // it is left where Qt puts it.
    if (QWidget *again = focusedName.isEmpty() ? nullptr : list->findChild<QWidget *>(focusedName))
        again->setFocus(Qt::OtherFocusReason);
}

QWidget *AppleCalendarsSection::loadingRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("loadingCalendars"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *spinner = new QProgressBar(row);
    // A range of 0 to 0 makes the bar a busy indicator with no progress value.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 8);
    // The bar has no text, so this name is what a screen reader announces.
    spinner->setAccessibleName(QStringLiteral("Loading"));
    layout->addWidget(spinner);
    layout->addWidget(captionLabel(QStringLiteral("Loading your calendars…"), row, secondaryColour(this)), 1);
    return row;
}

QWidget *AppleCalendarsSection::groupBlock(const AppleCalendarAccess::SourceGroup &group, QWidget *parent)
{
    QWidget *block = stack(parent, 4);
    block->setObjectName(QStringLiteral("group:") + group.id);
    block->layout()->setContentsMargins(0, 4, 0, 0);
    QLabel *name = styledLabel(group.name, TextStyle::Subheadline, block);
    name->setFont(textStyleFont(TextStyle::Subheadline, QFont::DemiBold));
    setTextColour(name, secondaryColour(this));
    block->layout()->addWidget(name);

    bool anyFromGoogle = false;
    for (const AppleCalendarAccess::Item &item : group.items) {
        auto *row = new QWidget(block);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        auto *box = new QCheckBox(row);
        platform::plain::setText(box, item.title);
        // This name is what showTicks and the focus restore in showCalendars look boxes up by.
        box->setObjectName(QStringLiteral("calendar:") + item.id);
        // The icon size matches the bar's logical 4 by 14, so it is drawn unscaled.
        box->setIcon(QIcon(calendarBar(item.colour, devicePixelRatioF())));
        box->setIconSize(QSize(4, 14));
        box->setChecked(m_access.selected().contains(item.id));
        // Copied, so the lambda holds its own id and not a reference into the group's list.
        const QString id = item.id;
        // showTicks blocks this signal when it sets boxes from the model, so a change there does
        // not come back here as a new tick.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { tick(id, on); });
        rowLayout->addWidget(box);
        if (item.fromGoogle) {
            anyFromGoogle = true;
            rowLayout->addWidget(captionLabel(QStringLiteral("from Google"), row, secondaryColour(this)));
        }
        rowLayout->addStretch(1);
        block->layout()->addWidget(row);
    }
    // At most one warning per group, under its rows, and only when some calendar in it came from
    // Google.
    if (anyFromGoogle) {
        QWidget *warning = iconLabel(QStringLiteral("dialog-warning"),
                                     QStringLiteral("Calendars marked “from Google” are already shown, so ticking "
                                                    "them would list their events twice."),
                                     orangeAccent().resolved(palette()), block);
        warning->setObjectName(QStringLiteral("fromGoogleWarning"));
        block->layout()->addWidget(warning);
    }
    return block;
}

QWidget *AppleCalendarsSection::invitationFace()
{
    QWidget *face = stack(m_face, 10);
    face->setObjectName(QStringLiteral("invitationFace"));
    face->layout()->addWidget(captionLabel(
        QStringLiteral("Show events from calendars on this computer, such as a work account synced to a "
                       "calendar folder, alongside your timetable. They're read-only here, and your calendar "
                       "data stays on this computer."),
        face, secondaryColour(this)));
    auto *connectButton = new QPushButton(QStringLiteral("Connect Calendars…"), face);
    connectButton->setObjectName(QStringLiteral("requestAccess"));
    // Not auto-default, so Enter elsewhere in the window does not press it.
    connectButton->setAutoDefault(false);
    // The model runs the prompt and reloads; the face follows through the changed signal.
    connect(connectButton, &QPushButton::clicked, &m_access, &AppleCalendarAccess::requestAccess);
    face->layout()->addWidget(connectButton);
    face->layout()->setAlignment(connectButton, Qt::AlignLeft);
    return face;
}

QWidget *AppleCalendarsSection::refusedFace()
{
    QWidget *face = stack(m_face, 10);
    face->setObjectName(QStringLiteral("refusedFace"));
    face->layout()->addWidget(captionLabel(
        QStringLiteral("Vandrel doesn't have access to your calendars on this computer."), face, secondaryColour(this)));
    auto *allow = new QPushButton(QStringLiteral("Allow Access…"), face);
    // Same name as the invitation button, as only one of the two faces exists at a time.
    allow->setObjectName(QStringLiteral("requestAccess"));
    allow->setAutoDefault(false);
    connect(allow, &QPushButton::clicked, &m_access, &AppleCalendarAccess::requestAccess);
    face->layout()->addWidget(allow);
    face->layout()->setAlignment(allow, Qt::AlignLeft);
    return face;
}

QWidget *AppleCalendarsSection::folderRow()
{
    auto *row = new QWidget(m_face);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *path = captionLabel(QStringLiteral("Folder: ") + QDir::toNativeSeparators(m_access.root()), row,
                                secondaryColour(this));
    path->setObjectName(QStringLiteral("calendarFolder"));
    // The path can be selected and copied.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(path, 1);
    auto *change = new QPushButton(QStringLiteral("Change…"), row);
    change->setObjectName(QStringLiteral("changeFolder"));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &AppleCalendarsSection::chooseFolder);
    layout->addWidget(change, 0, Qt::AlignTop);
    return row;
}

void AppleCalendarsSection::showTicks()
{
    const QString prefix = QStringLiteral("calendar:");
    // Walks every checkbox of the block; the prefix skips the widgets box. Example: "calendar:abc"
    // gives "abc" through mid(9).
    for (QCheckBox *box : findChildren<QCheckBox *>()) {
        if (!box->objectName().startsWith(prefix))
            continue;
        // Blocked, so setting a box from the model does not call tick and setSelected again.
        const QSignalBlocker quiet(box);
        box->setChecked(m_access.selected().contains(box->objectName().mid(prefix.size())));
    }
}

void AppleCalendarsSection::tick(const QString &id, bool on)
{
    // Starts from the model's current set; inserting an id already there or removing one that is
    // absent leaves the set as it was.
    QSet<QString> ids = m_access.selected();
    if (on)
        ids.insert(id);
    else
        ids.remove(id);
    m_access.setSelected(ids);
}

void AppleCalendarsSection::askForAccess(const QString &folder, AppleCalendarAccess::Answer answer)
{
    auto *box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("accessPrompt"));
    // Deleted when closed, and window-modal on the settings window rather than blocking the whole
    // application.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Calendars on this computer"));
    // Plain text, so a folder name is never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Allow Vandrel to read the calendars in %1?").arg(QDir::toNativeSeparators(folder)));
    box->setInformativeText(QStringLiteral("Vandrel only reads them, and your calendar data stays on this computer."));
    QPushButton *allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    QPushButton *refuse = box->addButton(QStringLiteral("Don't Allow"), QMessageBox::RejectRole);
    // Return answers Allow and Escape answers Don't Allow, which finished below turns into false.
    box->setDefaultButton(allow);
    box->setEscapeButton(refuse);
    // Exactly one answer, however the box goes away: closed with Settings,
    // it answers nothing, so that the flag is cleared and nothing is kept.
    auto pending = std::make_shared<AppleCalendarAccess::Answer>(std::move(answer));
    connect(box, &QMessageBox::finished, box, [box, allow, pending] {
        if (*pending)
            std::exchange(*pending, {})(box->clickedButton() == allow);
    });
    // Connected without a receiver, so it still runs while the box is being destroyed, e.g. with
    // its parent window, after finished never fired.
    connect(box, &QObject::destroyed, [pending] {
        if (*pending)
            std::exchange(*pending, {})(std::nullopt);
    });
    // open() returns at once; the answer arrives later through finished or destroyed.
    box->open();
}

void AppleCalendarsSection::chooseFolder()
{
    // Starts in the current root and is deleted when closed.
    auto *dialog = new QFileDialog(window(), QStringLiteral("Choose the calendar folder"), m_access.root());
    dialog->setObjectName(QStringLiteral("folderChooser"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // fileSelected fires only when a folder is accepted, so cancelling leaves the root as it was.
    connect(dialog, &QFileDialog::fileSelected, &m_access, &AppleCalendarAccess::setRoot);
    dialog->open();
}

} // namespace vandrel::settings
