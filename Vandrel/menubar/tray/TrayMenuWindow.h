#pragma once

#include "Vandrel/menubar/MenuBarTexts.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vandrel::menubar {

class MenuBarModel;

// The window the tray item opens: today's date, the rest of today's items
// with their countdowns, and Refresh, Settings, Open and Quit. Frameless,
// 300 px wide, closed when it loses activation. Rebuilt from the model at
// each change; a 1 Hz timer moves the live timers while it is shown.
class TrayMenuWindow : public QWidget
{
    Q_OBJECT

public:
    struct Seams {
        std::function<QDateTime()> now;
        std::function<bool()> signedIn;
    };
    static Seams systemSeams();

    explicit TrayMenuWindow(MenuBarModel &model, QWidget *parent = nullptr)
        : TrayMenuWindow(model, systemSeams(), parent) {}
    TrayMenuWindow(MenuBarModel &model, Seams seams, QWidget *parent = nullptr);

    void rebuild();

    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *settingsButton() const { return m_settings; }
    QLabel *headerLabel() const { return m_header; }
    // The countdown labels of the rows, top to bottom.
    QList<QLabel *> countdownLabels() const { return m_countdowns; }
    qsizetype rowCount() const { return m_rows.size(); }
    bool isTicking() const { return m_ticker.isActive(); }

Q_SIGNALS:
    void settingsRequested();
    void openRequested();
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *rowWidget(const CalendarEvent &item, const QDateTime &now);
    // A caption under the first icon the theme has of `iconNames`.
    QToolButton *button(const QString &title, std::initializer_list<const char *> iconNames);
    void updateCountdowns();

    MenuBarModel &m_model;
    Seams m_seams;
    QLabel *m_header = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_quit = nullptr;
    QList<CalendarEvent> m_rows;
    QList<QLabel *> m_countdowns;
    QTimer m_ticker;
};

} // namespace vandrel::menubar
