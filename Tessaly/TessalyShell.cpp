/*
 * Keeps one WidgetWindow per shown family in m_windows and wires each window to the WidgetHost
 * that supplies its entries. The reload server's signals either reload every family or show one
 * family by name. Every new window goes through showWindow, which places it at its remembered
 * position or at a fixed column slot and then restacks the cascaded windows. Starting, showing,
 * hiding and the menu's toggles all end in remember, which saves the shown families and rewrites
 * or removes the login entry. Hiding the last window quits the application.
 */
#include "Tessaly/TessalyShell.h"

#include "Tessaly/core/WidgetAutostart.h"
#include "Tessaly/core/WindowPlacement.h"
#include "Tessaly/views/DeepLinkOpener.h"
#include "platform/AutostartEntry.h"
#include "platform/ProgramPath.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <vector>

namespace tessaly {

namespace {

// Names of all families in allFamilies order; they are given to the reload server when the shell
// is constructed.
QStringList familyNames()
{
    QStringList names;
    for (const WidgetFamily family : allFamilies)
        names << familyName(family);
    return names;
}

} // namespace

TessalyShell::TessalyShell(RenderingMode mode, QElapsedTimer sinceStart, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
    , m_host(Provider())
    , m_server(familyNames())
    , m_program(platform::pathAsText(platform::runningProgramFile()))
{
    // When the running program's path cannot be read as text, m_program stays empty and
    // updateAutostart writes no entry. The path is logged percent-encoded instead.
    if (!m_program) {
        qWarning().noquote() << "tessaly: no login entry is written: the program's path is not valid text:"
                             << platform::runningProgramFile().toPercentEncoding("/");
    }
    // Pushes the host's new entry into that family's view; a family without a window is ignored.
    connect(&m_host, &WidgetHost::entryChanged, this, [this](WidgetFamily family) {
        const auto found = m_windows.find(family);
        if (found != m_windows.end())
            found->second->view()->setEntry(*m_host.shownEntry(family));
    });
    // The connection is single-shot, so only the first delivered timeline logs the time since
    // start. The timer is captured by value.
    connect(
        &m_host, &WidgetHost::timelineDelivered, this,
        [sinceStart] { qCDebug(lcTimeline) << "first timeline" << sinceStart.elapsed() << "ms after the start"; },
        Qt::SingleShotConnection);
    connect(&m_server, &platform::TimelineReloadServer::reloadRequested, &m_host, &WidgetHost::reloadAll);
    // An unknown name is ignored. A known one shows or raises that family's window, and the set is
    // remembered only if a window was new.
    connect(&m_server, &platform::TimelineReloadServer::showRequested, this, [this](const QString &name) {
        if (const auto family = familyFromName(name))
            show(*family);
    });
}

TessalyShell::~TessalyShell() = default;

bool TessalyShell::listen(const QString &channelPath)
{
    return m_server.listen(channelPath);
}

QList<WidgetFamily> TessalyShell::rememberedFamilies()
{
    return m_settings.families();
}

// Shows each family first and remembers once at the end, so the saved set and the login entry
// reflect the whole starting set.
void TessalyShell::start(const QList<WidgetFamily> &families)
{
    for (const WidgetFamily family : families)
        showWindow(family);
    remember();
}

void TessalyShell::show(WidgetFamily family)
{
    // Remembers only when a new window was made; raising an existing window leaves nothing new to
    // save.
    if (showWindow(family))
        remember();
}

bool TessalyShell::showWindow(WidgetFamily family)
{
    // An already shown family is pulled back on screen and raised, and false tells callers that
    // nothing new appeared.
    if (m_windows.count(family)) {
        m_windows[family]->keepOnScreen();
        m_windows[family]->raise();
        return false;
    }
    auto window = std::make_unique<WidgetWindow>(family);
    window->view()->setRenderingMode(m_mode);
    // A remembered position wins, and keepOnScreen then corrects it if needed.
    if (const std::optional<QPoint> place = m_settings.position(family)) {
        window->move(*place);
        window->keepOnScreen();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // A first place of its own, the same whichever families are shown,
        // so that they do not cover each other where nothing places windows.
        QList<QSize> sizes;
        for (const WidgetFamily each : allFamilies)
            sizes << familySize(each);
        // Places are computed for every family, so each family's slot does not depend on which
        // others are shown. This family's index in allFamilies picks its slot; for example, the
        // second family always takes places[1].
        const QList<QPoint> places = firstPlacesInColumns(sizes, screen->availableGeometry());
        window->move(places[std::find(std::begin(allFamilies), std::end(allFamilies), family) - std::begin(allFamilies)]);
    }
    // Each move stores the new position, which also drops the window from stackFirstPlaced's set
    // from then on.
    connect(window.get(), &WidgetWindow::moved, this, [this](WidgetFamily moved, const QPoint &position) {
        m_settings.rememberPosition(moved, position);
    });
    connect(window.get(), &WidgetWindow::menuRequested, this, &TessalyShell::showMenu);
    connect(window->view(), &FamilyView::linkActivated, this, &openDeepLink);
    connect(window->view(), &FamilyView::refreshRequested, &m_host, [this] { m_host.refresh(); });
    // The raw pointer is taken before ownership moves into the map.
    WidgetWindow *shown = window.get();
    m_windows[family] = std::move(window);
    m_host.addFamily(family);
    shown->show();
    stackFirstPlaced();
    return true;
}

void TessalyShell::stackFirstPlaced()
{
    // Where the first places cascade, the lower window lies above the one
    // before it so that one's title row shows; a window the student moved
    // keeps its place in the stack.
    std::vector<WidgetWindow *> placed;
    for (const auto &[family, window] : m_windows) {
        // Only windows without a remembered position take part in the restacking.
        if (!m_settings.position(family))
            placed.push_back(window.get());
    }
    // Raising in ascending y order leaves the lowest window on top. stable_sort keeps map order
    // between windows at equal y.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const WidgetWindow *a, const WidgetWindow *b) { return a->y() < b->y(); });
    for (WidgetWindow *window : placed)
        window->raise();
}

void TessalyShell::hide(WidgetFamily family)
{
    const auto found = m_windows.find(family);
    if (found == m_windows.end())
        return;
    // Ownership is handed to deleteLater, so the window is destroyed by the event loop rather than
    // inside the current call.
    found->second.release()->deleteLater();
    m_windows.erase(found);
    m_host.removeFamily(family);
    remember();
    // By this point remember has already removed the login entry, because no windows remain.
    if (m_windows.empty())
        QCoreApplication::quit();
}

void TessalyShell::toggle(WidgetFamily family, bool on)
{
    if (on)
        show(family);
    else
        hide(family);
}

void TessalyShell::showMenu(const QPoint &globalPosition)
{
    QMenu menu;
    for (const WidgetFamily family : allFamilies) {
        // The label is the family name with its first character upper-cased.
        QAction *action = menu.addAction(familyName(family).replace(0, 1, familyName(family)[0].toUpper()));
        action->setCheckable(true);
        // The action is checked exactly when that family currently has a window.
        action->setChecked(m_windows.count(family));
        // After the menu: the window that asked for it may close.
        connect(action, &QAction::toggled, this, [this, family](bool on) {
            QMetaObject::invokeMethod(this, [this, family, on] { toggle(family, on); }, Qt::QueuedConnection);
        });
    }
    // exec blocks until the menu closes, so the queued toggles run only after it returns.
    menu.exec(globalPosition);
}

void TessalyShell::remember()
{
    QList<WidgetFamily> shown;
    for (const auto &[family, window] : m_windows)
        shown << family;
    // An empty set is not saved, so the families last shown stay remembered for the next run.
    if (!shown.isEmpty())
        m_settings.rememberFamilies(shown);
    updateAutostart();
}

void TessalyShell::updateAutostart()
{
    const QString path = widgetAutostartPath();
    // With no windows the login entry file is removed, so the widget does not return at login.
    if (m_windows.empty()) {
        QFile::remove(path);
        return;
    }
    if (!m_program)
        return;
    // Written at each start too, so that a moved program's entry follows it.
    if (const std::optional<QString> error = platform::writeAutostartFile(path, widgetAutostartText(*m_program)))
        qWarning().noquote() << "tessaly:" << *error;
}

} // namespace tessaly
