#pragma once

#include "Tessaly/core/WidgetHost.h"
#include "Tessaly/core/WidgetSettings.h"
#include "Tessaly/views/WidgetWindow.h"
#include "platform/TimelineReload.h"

#include <QObject>
#include <QElapsedTimer>

#include <map>
#include <memory>
#include <optional>

namespace tessaly {

// The running widget: one window per chosen family, the host that feeds
// them, and the reload channel. The chosen families and the windows'
// places are remembered, and the widget returns at login while any is shown.
class TessalyShell : public QObject
{
    Q_OBJECT
public:
    // `sinceStart` runs from the program's start, for the first timeline's log line.
    TessalyShell(RenderingMode mode, QElapsedTimer sinceStart, QObject *parent = nullptr);
    ~TessalyShell() override;

    // Listens on the channel; false when a widget already runs.
    bool listen(const QString &channelPath);
    // The families remembered from the last run; medium the first time and
    // when none of them is known.
    QList<WidgetFamily> rememberedFamilies();

    // Shows the families at the start; they are remembered once all show.
    void start(const QList<WidgetFamily> &families);
    void show(WidgetFamily family);
    void hide(WidgetFamily family);

private:
    // Shows the family's window when it is not shown yet; false when it was.
    bool showWindow(WidgetFamily family);
    void toggle(WidgetFamily family, bool on);
    void showMenu(const QPoint &globalPosition);
    void stackFirstPlaced();
    void remember();
    void updateAutostart();

    RenderingMode m_mode;
    WidgetHost m_host;
    platform::TimelineReloadServer m_server;
    std::map<WidgetFamily, std::unique_ptr<WidgetWindow>> m_windows;
    WidgetSettings m_settings;
    // The program the login entry starts; none when its path is not text.
    std::optional<QString> m_program;
};

} // namespace tessaly
