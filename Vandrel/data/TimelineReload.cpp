#include "Vandrel/data/TimelineReload.h"

#include "Vandrel/data/SharedDefaults.h"
#include "platform/TimelineReload.h"

#include <QDir>
#include <QFileInfo>

namespace vandrel {

QString timelineChannelPath()
{
    const std::optional<QString> folder = sharedFolder();
    const QString name = folder ? QFileInfo(QDir::cleanPath(*folder)).fileName() : QStringLiteral("vandrel");
    return platform::timelineChannelPath(name, folder.value_or(QDir::tempPath()));
}

void reloadAllTimelines()
{
    platform::sendTimelineReload(timelineChannelPath());
}

} // namespace vandrel
