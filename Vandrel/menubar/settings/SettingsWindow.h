#pragma once

#include "platform/AutostartEntry.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace vandrel::settings {

class LaunchAtLogin;

// The course list's block, made by the course list's owner for each new
// Settings window; without one the block holds its heading and footnote only.
using CoursesSectionFactory = std::function<QWidget *(QWidget *parent)>;
void setCoursesSectionFactory(CoursesSectionFactory factory);

// The Settings window: built anew at every opening, closed by "Done" or when
// the focus leaves it and its dialogs.
class SettingsWindow : public QDialog
{
    Q_OBJECT

public:
    struct Options {
        bool trayAvailable = false;                        // as the tray item's host sees the desktop
        std::optional<platform::AutostartEntry> loginItem; // default: this program's entry
    };

    explicit SettingsWindow(QWidget *parent = nullptr) : SettingsWindow(Options{}, parent) {}
    explicit SettingsWindow(const Options &options, QWidget *parent = nullptr);

    LaunchAtLogin *launchAtLogin() const { return m_login; }

private:
    QWidget *trayBlock(bool trayAvailable, QWidget *parent);
    QWidget *loginBlock(QWidget *parent);
    QWidget *coursesBlock(QWidget *parent);
    void showLogin();

    LaunchAtLogin *m_login = nullptr;
    QCheckBox *m_loginSwitch = nullptr;
    QLabel *m_loginError = nullptr;
};

// What the application opens for "Settings": a new window that deletes itself when closed.
SettingsWindow *createSettingsWindow(bool trayAvailable, QWidget *parent = nullptr);

} // namespace vandrel::settings
