/*
 * Builds the main window around a ContentView and a MainWindowModel that it owns, and turns Qt
 * window events into model calls. The model drives the About sheet through presentationChanged,
 * and the window passes settings, focus and menu requests on as its own signals. becameActive
 * ignores the first activation. Each later one, from the application becoming active or from
 * coming back from minimised, calls the model's activated.
 */
#include "Vandrel/main/MainWindow.h"

#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/main/ContentView.h"
#include "Vandrel/main/MainStyles.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/QuitKey.h"
#include "Vandrel/menubar/settings/AboutView.h"

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QMenuBar>
#include <QShowEvent>
#include <QWindow>

namespace vandrel {

namespace {

constexpr QSize firstSize(760, 720);

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_model(new MainWindowModel(this))
{
    // The window deletes itself when closed, taking the model and the content, its children, with
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    m_content = new ContentView(*m_model, this);
    setCentralWidget(m_content);
    resize(fittedWindowSize(firstSize, screen()));
    buildMenus();
    fitToScreen();

    connect(m_content, &ContentView::settingsRequested, this, &MainWindow::settingsRequested);
    connect(m_model, &MainWindowModel::focusRequested, this, &MainWindow::focusRequested);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &MainWindow::applicationStateChanged);
    connect(m_model, &MainWindowModel::presentationChanged, this, &MainWindow::followPresentation);
}

void MainWindow::followPresentation()
{
    // The check on m_aboutSheet keeps a repeated request from opening a second sheet.
    if (m_model->showAbout() && !m_aboutSheet) {
        m_aboutSheet = settings::createAboutSheet(this);
        // However the sheet ends, showAbout is written back to false in the model.
        connect(m_aboutSheet, &QDialog::finished, m_model, [this] { m_model->setShowAbout(false); });
        m_aboutSheet->open();
    } else if (!m_model->showAbout() && m_aboutSheet) {
        m_aboutSheet->close();
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::fitToScreen()
{
    // The content's least size gives way on a short screen, so that the
    // window's own least size never runs past the screen's free area.
    QSize room = fittedWindowSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), screen());
    // The menu bar's height is taken off only while the bar shows.
    if (!menuBar()->isHidden())
        room.rheight() -= menuBar()->sizeHint().height();
    m_content->setRoom(room);
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *newWindow = file->addAction(QStringLiteral("New Window"), this, &MainWindow::newWindowRequested);
    newWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    QAction *settings = file->addAction(QStringLiteral("Settings…"), this, &MainWindow::settingsRequested);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("Quit"), this, &MainWindow::quitRequested);
    quit->setShortcuts(quitKeys());

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("About Vandrel"), this, &MainWindow::aboutRequested);

    // The window's own commands follow the header's state.
    auto *newItem = new QAction(QStringLiteral("New event or coursework"), this);
    newItem->setShortcut(QKeySequence::New);
    connect(newItem, &QAction::triggered, m_model, &MainWindowModel::requestNewItem);
    auto *refresh = new QAction(QStringLiteral("Refresh now"), this);
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(refresh, &QAction::triggered, m_model, &MainWindowModel::startRefresh);
    addAction(newItem);
    addAction(refresh);
    // follow runs on each sign-in or busy change and once right away, so both shortcuts start in
    // the matching state.
    const auto follow = [this, newItem, refresh] {
        const bool usable = m_model->isSignedIn() && !m_model->isBusy();
        newItem->setEnabled(usable);
        refresh->setEnabled(usable);
    };
    connect(m_model, &MainWindowModel::signedInChanged, this, follow);
    connect(m_model, &MainWindowModel::busyChanged, this, follow);
    follow();
}

void MainWindow::openLink(const QUrl &link)
{
    // The deep-link task is held only in a local and not awaited.
    QCoro::Task<> detached = m_model->openDeepLink(link);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The window is refitted on every show; the screen connection and firstAppearance happen only
    // on the first show.
    fitToScreen();
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // windowHandle is available once the window is shown, so the screenChanged connection is made
    // here rather than in the constructor.
    if (QWindow *handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &MainWindow::fitToScreen);
    m_model->firstAppearance();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT activated(this);
    // Leaving the minimised state does not change the application's state, so it is treated as
    // becoming active here.
    if (event->type() == QEvent::WindowStateChange) {
        const bool minimized = windowState() & Qt::WindowMinimized;
        // Coming back from the task bar counts as becoming active.
        if (m_wasMinimized && !minimized && QGuiApplication::applicationState() == Qt::ApplicationActive)
            becameActive();
        m_wasMinimized = minimized;
    }
}

void MainWindow::applicationStateChanged(Qt::ApplicationState state)
{
    // A hidden or minimised window ignores the application's activation; coming back from
    // minimised is handled in changeEvent.
    if (state != Qt::ApplicationActive || !isVisible() || isMinimized())
        return;
    becameActive();
}

void MainWindow::becameActive()
{
    // The first activation is only recorded; each later one calls the model.
    if (!m_activeOnce) {
        m_activeOnce = true;
        return;
    }
    // The model's activation task is not awaited.
    QCoro::Task<> detached = m_model->activated();
}

} // namespace vandrel
