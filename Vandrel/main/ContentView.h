#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QAction;

namespace vandrel {

class ChipBarArea;
class MainWindowModel;

// A view area that puts the keyboard in its shown view itself: given the
// focus as a whole, it would be announced as an unnamed stop first.
class KeyboardStart
{
public:
    virtual ~KeyboardStart() = default;
    virtual void takeKeyboard() = 0;
};

// The content of a main window over its model: the header with its buttons,
// the status line, the chip bar, and then the view area, an empty state or
// the sign-in prompt.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    // Builds the widget that shows the items (list, month or week) inside the
    // view area; the views install theirs. Without one the area shows a plain
    // list of the upcoming items.
    using ViewAreaFactory = std::function<QWidget *(MainWindowModel &model, QWidget *parent)>;
    static void setViewAreaFactory(ViewAreaFactory factory);

    // Which page the content shows.
    enum class Page { Views, Empty, SignedOut };

    explicit ContentView(MainWindowModel &model, QWidget *parent = nullptr);

    // At least 520 x 420 where the room allows, and more where the view
    // shown needs it.
    QSize minimumSizeHint() const override;
    // The most the window can give the content on its screen.
    void setRoom(QSize room);

    MainWindowModel &model() const { return m_model; }
    Page page() const;
    QString emptyText() const;
    QString signedOutText() const;

    // For tests and the window's shortcuts.
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *newButton() const { return m_new; }
    QToolButton *settingsButton() const { return m_settings; }
    QToolButton *aboutButton() const { return m_about; }
    // Absent until the signed-out page is first shown.
    QPushButton *signInButton() const { return m_signIn; }
    QLabel *statusLabel() const { return m_status; }
    QWidget *chipBar() const { return m_chipBar; }
    ChipBarArea *chipArea() const { return m_chipArea; }
    QWidget *header() const { return m_header; }

Q_SIGNALS:
    void settingsRequested();

private:
    QWidget *buildHeader();
    QWidget *buildEmptyState();
    QWidget *buildSignedOutView();
    void rebuildChips();
    void updateHeader();
    void updateContent();
    void updateSignIn();
    void updateStatus();

    MainWindowModel &m_model;
    QWidget *m_header = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_new = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_about = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_chipBar = nullptr;
    ChipBarArea *m_chipArea = nullptr; // holds the bar; scrolls past a few lines
    QStackedWidget *m_content = nullptr;
    bool m_viewsShown = false; // the views page was shown and took the focus
    QWidget *m_viewArea = nullptr;
    QSize m_room{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    QWidget *m_emptyPage = nullptr;
    QWidget *m_signedOutPage = nullptr;
    QLabel *m_emptyText = nullptr;
    QLabel *m_signedOutMessage = nullptr;
    QPushButton *m_signIn = nullptr;
};

} // namespace vandrel
