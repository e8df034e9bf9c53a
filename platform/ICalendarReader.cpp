#include "platform/ICalendarReader.h"

#include "platform/ICalendarCombine.h"
#include "platform/ICalendarEvents.h"
#include "platform/ICalendarFileReader.h"
#include "platform/ICalendarZones.h"

#include <libical/ical.h>

// Reading a file: ICalendarBlocks, ICalendarFileReader, ICalendarExpansion
// and ICalendarLimits; combining a calendar's files: ICalendarCombine.
namespace platform {

using namespace ical;

struct ICalendarReader::Private {
    Seconds from = 0;
    Seconds to = 0;
    qint64 steps = 0; // of each file
    std::unique_ptr<ZoneCache> zones;
};

ICalendarReader::ICalendarReader(QDateTime from, QDateTime to, QTimeZone local) : d(new Private)
{
    // libical loads its list of zones at its first use of UTC, which is not
    // safe on several threads at once: have it done here, before any read.
    static const bool zonesLoaded = icaltimezone_get_utc_timezone() != nullptr;
    Q_UNUSED(zonesLoaded);
    d->from = from.toSecsSinceEpoch();
    d->to = to.toSecsSinceEpoch();
    d->steps = maxRuleStepsPerWindowDay * qMax<qint64>(1, (d->to - d->from + 86399) / 86400);
    d->zones = std::make_unique<ZoneCache>(d->from, d->to, std::move(local));
}

ICalendarReader::~ICalendarReader() = default;

ICalendarFile ICalendarReader::read(const QByteArray &text, const QString &fallbackUid) const
{
    return FileReader(d->from, d->to, *d->zones, d->steps).read(text, fallbackUid);
}

QStringList ICalendarReader::uids(const ICalendarFile &file)
{
    QStringList uids;
    if (!file.events)
        return uids;
    QSet<QString> seen;
    const auto add = [&](const QString &uid) {
        if (!seen.contains(uid)) {
            seen.insert(uid);
            uids.append(uid);
        }
    };
    for (const Master &master : file.events->masters)
        add(master.fields.uid);
    for (const Override &o : file.events->overrides)
        add(o.fields.uid);
    return uids;
}

QHash<QString, QList<ICalendarInstance>> ICalendarReader::combine(const QSet<QString> &uids,
                                                                  const QList<ICalendarFile> &files) const
{
    return ical::combine(uids, files, d->from, d->to, *d->zones->local());
}

} // namespace platform
