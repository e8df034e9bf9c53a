/*
 * Builds the Settings dialog at each opening: a fixed-size window with a title and a default Done
 * button above a scrolling column of sections separated by dividers. The tray switch writes to the
 * ShowInTray singleton and follows its changed() back. The login switch drives a LaunchAtLogin
 * child of the window, whose changed() redraws the switch and its error label through showLogin.
 * The course block comes from a process-wide factory installed with setCoursesSectionFactory.
 */
#include "Vandrel/menubar/settings/SettingsWindow.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/menubar/settings/AccountSection.h"
#include "Vandrel/menubar/settings/AppleCalendarsSection.h"
#include "Vandrel/menubar/settings/AutoDismiss.h"
#include "Vandrel/menubar/settings/Labels.h"
#include "Vandrel/menubar/settings/LaunchAtLogin.h"
#include "Vandrel/menubar/settings/ShowInTray.h"
#include "platform/KeyboardScroll.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vandrel::settings {

namespace {

CoursesSectionFactory &coursesFactory()
{
    // A function-local static that holds an empty function until a factory is installed.
    static CoursesSectionFactory factory;
    return factory;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *secondaryCaption(const QString &text, QWidget *parent)
{
    QLabel *label = styledLabel(text, TextStyle::Caption, parent);
    // The colour is taken from the parent's palette once, when the label is made.
    setTextColour(label, secondaryColour(parent));
    return label;
}

} // namespace

void setCoursesSectionFactory(CoursesSectionFactory factory)
{
    // Only windows built after this call use the new factory; an open window keeps the block it
    // already made.
    coursesFactory() = std::move(factory);
}

SettingsWindow::SettingsWindow(const Options &options, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    // 420×520 is passed to fittedWindowSize with this window's screen before the size is fixed.
    setFixedSize(fittedWindowSize(QSize(420, 520), screen()));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(14);

    auto *header = new QHBoxLayout;
    QLabel *title = styledLabel(QStringLiteral("Settings"), TextStyle::Title2, this);
    title->setFont(textStyleFont(TextStyle::Title2, QFont::DemiBold));
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    // Done closes instead of accepting; with WA_DeleteOnClose from createSettingsWindow, closing
    // also deletes the window.
    connect(done, &QPushButton::clicked, this, &QDialog::close);
    header->addWidget(done);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its controls take the keyboard, never the area, which keeps them in sight.
    scroll->setFocusPolicy(Qt::NoFocus);
    platform::followKeyboard(scroll);
    QWidget *column = stack(scroll, 14);
    auto *columnLayout = static_cast<QVBoxLayout *>(column->layout());
    columnLayout->setContentsMargins(0, 0, 10, 0); // clear of the scroll bar

    columnLayout->addWidget(new AccountSection(column));
    columnLayout->addWidget(divider(column));
    columnLayout->addWidget(trayBlock(options.trayAvailable, column));
    // Must exist before loginBlock, which connects to it and shows its state; the entry is the one
    // from the options, else the running program's own.
    m_login = new LaunchAtLogin(options.loginItem.value_or(applicationAutostartEntry()), this);
    columnLayout->addWidget(loginBlock(column));
    columnLayout->addWidget(divider(column));
    columnLayout->addWidget(coursesBlock(column));
    columnLayout->addWidget(divider(column));
    columnLayout->addWidget(new AppleCalendarsSection(column));
    columnLayout->addStretch(1);
    // Set once the column is filled; with widgetResizable the column follows the area's width.
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);

    new AutoDismiss(this);
}

QWidget *SettingsWindow::trayBlock(bool trayAvailable, QWidget *parent)
{
    QWidget *block = stack(parent, 14);
    auto *tray = new QCheckBox(QStringLiteral("Show in system tray"), block);
    tray->setObjectName(QStringLiteral("showInTray"));
    // Starts from the stored value, not from whether a tray exists; without a tray the switch is
    // shown but disabled.
    tray->setChecked(ShowInTray::instance().isOn());
    tray->setEnabled(trayAvailable);
    // Each toggle saves at once, and ShowInTray then announces the stored value back.
    connect(tray, &QCheckBox::toggled, &ShowInTray::instance(), &ShowInTray::setOn);
    // What is kept, which is not what was asked when it could not be saved.
    connect(&ShowInTray::instance(), &ShowInTray::changed, tray, [tray](bool on) {
        // Blocked so that falling back to the stored value is not taken as a new toggle that would
        // save it again.
        const QSignalBlocker quiet(tray);
        tray->setChecked(on);
    });
    block->layout()->addWidget(tray);
    block->layout()->addWidget(
        secondaryCaption(trayAvailable ? QStringLiteral("The tray item shows your next class and today's list.")
                                       : QStringLiteral("No system tray is available on this desktop."),
                         block));
    return block;
}

QWidget *SettingsWindow::loginBlock(QWidget *parent)
{
    QWidget *block = stack(parent, 14);
    m_loginSwitch = new QCheckBox(QStringLiteral("Launch at login"), block);
    m_loginSwitch->setObjectName(QStringLiteral("launchAtLogin"));
    // set() reaches the platform only when the wish differs from the current status.
    connect(m_loginSwitch, &QCheckBox::toggled, m_login, &LaunchAtLogin::set);
    block->layout()->addWidget(m_loginSwitch);
    block->layout()->addWidget(secondaryCaption(
        QStringLiteral("Starts the app in the background when you log in, so the tray item is always there."), block));
    m_loginError = styledLabel(QString(), TextStyle::Caption, block, true);
    m_loginError->setObjectName(QStringLiteral("launchError"));
    // The red accent is resolved against the window's palette once, at build time.
    setTextColour(m_loginError, redAccent().resolved(palette()));
    block->layout()->addWidget(m_loginError);
    connect(m_login, &LaunchAtLogin::changed, this, &SettingsWindow::showLogin);
    // Called directly once, because no changed() has fired yet to show the state read at
    // construction.
    showLogin();
    return block;
}

void SettingsWindow::showLogin()
{
    // Showing what is there is no new wish: a switch that falls back must not
    // undo the change that failed, nor clear its error.
    const QSignalBlocker quiet(m_loginSwitch);
    // For example, ticking the switch when registration fails: set() records the error, the status
    // stays off, and this unticks the box while the error label appears.
    m_loginSwitch->setChecked(m_login->enabled());
    m_loginError->setText(m_login->error().value_or(QString()));
    // Hidden rather than only emptied when there is no error, so the label takes no room in the
    // column.
    m_loginError->setVisible(m_login->error().has_value());
}

QWidget *SettingsWindow::coursesBlock(QWidget *parent)
{
    QWidget *block = stack(parent, 8);
    block->setObjectName(QStringLiteral("coursesBlock"));
    // An installed factory supplies the whole section, heading included; without one, a plain
    // Courses heading stands above the footnote.
    if (const CoursesSectionFactory &factory = coursesFactory()) {
        block->layout()->addWidget(factory(block));
    } else {
        block->layout()->addWidget(styledLabel(QStringLiteral("Courses"), TextStyle::Headline, block));
    }
    block->layout()->addWidget(secondaryCaption(
        QStringLiteral("The Course menu in New Coursework uses this list. Changing a code or name lets you rename "
                       "that course's future events; removing a course leaves its events alone."),
        block));
    return block;
}

SettingsWindow *createSettingsWindow(bool trayAvailable, QWidget *parent)
{
    // No login item in the options, so the window builds the running program's own entry.
    auto *window = new SettingsWindow({trayAvailable, std::nullopt}, parent);
    // Each opening makes a new window; deleting on close frees a closed one along with its
    // LaunchAtLogin child.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace vandrel::settings
