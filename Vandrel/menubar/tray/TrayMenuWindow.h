#pragma once

#include "Vandrel/menubar/MenuBarTexts.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vandrel::menubar {

class MenuBarModel;

// The window the tray item opens: today's date, the rest of today's items
// with their countdowns, and Refresh, Settings, Open and Quit. Frameless,
// 300 px wide, closed when it loses activation. Rebuilt from the model at
// each change; a 1 Hz timer moves the live timers while it is shown. It
// opens with the focus on its first button; Return presses the focused one.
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
    // Shows the window next to the tray icon at `icon` (null: at `pointer`),
    // inside `area`, where it stays as its height follows the rows.
    void popUp(const QRect &icon, const QPoint &pointer, const QRect &area);

    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *settingsButton() const { return m_settings; }
    QToolButton *openButton() const { return m_open; }
    QToolButton *quitButton() const { return m_quit; }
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
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *rowWidget(const CalendarEvent &item, const QDateTime &now);
    void addToBody(QWidget *widget);
    // A caption under the first icon the theme has of `iconNames`.
    QToolButton *button(const QString &title, std::initializer_list<const char *> iconNames);
    void updateCountdowns();
    // Sized for its content at its fixed width, and moved to its place.
    void fit();
    void focusFirstButton();

    struct Placement {
        QRect icon;
        QPoint pointer;
        QRect area;
    };

    MenuBarModel &m_model;
    Seams m_seams;
    QLabel *m_header = nullptr;
    QScrollArea *m_bodyScroll = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_quit = nullptr;
    QList<CalendarEvent> m_rows;
    QList<QLabel *> m_countdowns;
    QTimer m_ticker;
    std::optional<Placement> m_placement;
};

} // namespace vandrel::menubar
