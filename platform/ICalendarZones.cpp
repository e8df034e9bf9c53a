/*
 * Builds offset tables for the time zones an .ics file names, either from the system's zone
 * database through QTimeZone or from the file's own VTIMEZONE blocks, each limited to the reading
 * window widened by `coverage`. A ZoneTable keeps transition instants sorted beside their offsets
 * and answers lookups by binary search; instantOf turns a wall-clock time into an instant with it.
 * ZoneCache keeps the local, system and file-defined tables under one mutex and builds missing
 * ones outside that lock. A VTIMEZONE's onsets come from its STANDARD and DAYLIGHT blocks through
 * RuleWalk and spend the file's StepBudget; its table gives way to the system's when both agree
 * within the window.
 */
#include "platform/ICalendarZones.h"

#include "platform/ICalendarRecurrence.h"
#include "platform/ICalendarTime.h"

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <array>

#include <libical/ical.h>

namespace platform::ical {

namespace {

// The tables reach this far around the window; beyond, the edge offsets hold.
constexpr Seconds coverage = Seconds(5) * 366 * 86400;
constexpr qsizetype maxZoneNameLength = 64;
// Each onset is stored and later sorted, so it is charged more than the single step of a time
// tried.
constexpr qint64 stepsPerOnset = 4;

// Lets ComponentPtr free the parsed tree on every return path of fromDefinition.
struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Rejects names that could reach outside the zone folders once joined to a path: a leading slash,
// "..", or any character besides letters, digits and / _ + - . ; for example "../x" fails on "..".
bool isPlausibleName(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > maxZoneNameLength || name.startsWith('/') || name.contains(".."))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
            || c == '_' || c == '+' || c == '-' || c == '.';
    });
}

// Only called after isPlausibleName passed; TZDIR, when set, is tried before the usual folders,
// and the first file whose first four bytes are "TZif" counts.
bool hasZoneFile(const QByteArray &name)
{
    QStringList folders;
    const QString own = qEnvironmentVariable("TZDIR");
    if (!own.isEmpty())
        folders.append(own);
    folders << QStringLiteral("/usr/share/zoneinfo") << QStringLiteral("/usr/lib/zoneinfo")
            << QStringLiteral("/usr/share/lib/zoneinfo");
    for (const QString &folder : std::as_const(folders)) {
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly) && file.read(4) == "TZif")
            return true;
    }
    return false;
}

// The database's names: those Qt lists, and the links and fixed zones
// ("US/Eastern", "EST") it reads from the same files without listing them.
bool isDatabaseName(const QByteArray &name)
{
    if (!isPlausibleName(name))
        return false;
    // One cache for the whole process, under a mutex so several readers can share it; negative
    // answers are kept too, so a failed file search is not repeated.
    static QMutex mutex;
    static QHash<QByteArray, bool> known;
    QMutexLocker lock(&mutex);
    auto found = known.constFind(name);
    if (found != known.constEnd())
        return *found;
    // Built once, the first time a name misses the cache.
    static const QList<QByteArray> listed = QTimeZone::availableTimeZoneIds();
    static const QSet<QByteArray> listedSet(listed.begin(), listed.end());
    const bool result = listedSet.contains(name) || hasZoneFile(name);
    known.insert(name, result);
    return result;
}

// The offset at `from` becomes the initial one and each transition up to `to` follows; a zone
// without transitions gives an empty list, so its offset at `from` holds everywhere.
ZoneTable tableOf(const QTimeZone &zone, Seconds from, Seconds to)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(from, Qt::UTC);
    const int initial = zone.offsetFromUtc(start);
    std::vector<std::pair<Seconds, int>> transitions;
    if (zone.hasTransitions()) {
        const QTimeZone::OffsetDataList list =
            zone.transitions(start, QDateTime::fromSecsSinceEpoch(to, Qt::UTC));
        for (const QTimeZone::OffsetData &data : list)
            transitions.emplace_back(data.atUtc.toSecsSinceEpoch(), data.offsetFromUtc);
    }
    return ZoneTable(initial, std::move(transitions));
}

struct Onset {
    Seconds at;
    int offsetFrom;
    int offsetTo;
};

// The onsets of one STANDARD or DAYLIGHT block up to `until`. A VTIMEZONE
// is outside input too: its rules take steps of the file's budget.
void addOnsets(icalcomponent *observance, Seconds skipTo, Seconds until, StepBudget &budget,
               std::vector<Onset> &onsets)
{
    icalproperty *start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
    icalproperty *from = icalcomponent_get_first_property(observance, ICAL_TZOFFSETFROM_PROPERTY);
    icalproperty *to = icalcomponent_get_first_property(observance, ICAL_TZOFFSETTO_PROPERTY);
    if (!start || !from || !to)
        return;
    const icaltimetype first = icalproperty_get_dtstart(start);
    if (!isUsable(first))
        return;
    const int offsetFrom = icalproperty_get_tzoffsetfrom(from);
    const int offsetTo = icalproperty_get_tzoffsetto(to);
    // Onsets are written in the wall-clock time before them. Each is kept
    // and sorted: it costs more than a time tried.
    auto add = [&](Seconds wall, bool isUtc) {
        if (budget.take(stepsPerOnset))
            onsets.push_back({wall - (isUtc ? 0 : offsetFrom), offsetFrom, offsetTo});
    };
    // DTSTART is always an onset, even though RuleWalk gives the series' start only when the rule
    // itself does.
    add(wallSeconds(first), icaltime_is_utc(first));
    for (icalproperty *p = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(p);
        // RuleWalk reads UNTIL as wall-clock time, so a UTC UNTIL is moved to the clock before the
        // onset: 01:00Z with offsetFrom +3600 becomes floating 02:00.
        if (!icaltime_is_null_time(rule.until) && icaltime_is_utc(rule.until))
            rule.until = floatingTime(wallSeconds(rule.until) + offsetFrom, rule.until.is_date);
        RuleWalk walk(rule, wallSeconds(first), false, until, budget);
        // Only a rule without COUNT may skip ahead, since COUNT must be counted from the start;
        // skipping saves walking onsets long before the window.
        if (rule.count == 0 && skipTo > wallSeconds(first))
            walk.skipTo(skipTo);
        while (const std::optional<Seconds> wall = walk.next())
            add(*wall, icaltime_is_utc(first));
        // Once spent, the caller discards the whole definition, so walking further rules would
        // waste nothing but time.
        if (budget.isSpent())
            return;
    }
    for (icalproperty *p = icalcomponent_get_first_property(observance, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(observance, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        // An RDATE given as a period contributes its start.
        const icaltimetype t = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (isUsable(t))
            add(wallSeconds(t), icaltime_is_utc(t));
    }
}

} // namespace

ZoneTable::ZoneTable(int initialOffset, std::vector<std::pair<Seconds, int>> transitions)
    : m_initial(initialOffset)
{
    // A stable sort keeps equal instants in their given order; offsetAt then applies the last of
    // them.
    std::stable_sort(transitions.begin(), transitions.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_at.reserve(transitions.size());
    m_offsets.reserve(transitions.size());
    for (const auto &[at, offset] : transitions) {
        m_at.push_back(at);
        m_offsets.push_back(offset);
    }
}

// upper_bound finds the first transition strictly after `instant`, and the one before it applies,
// so a transition at exactly `instant` is already in force: with one transition at 100,
// offsetAt(100) is its offset and offsetAt(99) is m_initial.
int ZoneTable::offsetAt(Seconds instant) const
{
    const auto next = std::upper_bound(m_at.begin(), m_at.end(), instant);
    return next == m_at.begin() ? m_initial : m_offsets[size_t(next - m_at.begin() - 1)];
}

Seconds ZoneTable::firstTransitionAfter(Seconds instant) const
{
    const auto next = std::upper_bound(m_at.begin(), m_at.end(), instant);
    // With no later transition, `instant` itself comes back.
    return next == m_at.end() ? instant : *next;
}

bool ZoneTable::agreesWith(const ZoneTable &other, Seconds from, Seconds to) const
{
    // Lists only real changes in (from, to]; entries that repeat the current offset are dropped,
    // so tables differing only by redundant transitions still agree.
    auto changes = [from, to](const ZoneTable &table) {
        std::vector<std::pair<Seconds, int>> list;
        int current = table.offsetAt(from);
        const auto first = std::upper_bound(table.m_at.begin(), table.m_at.end(), from);
        for (auto it = first; it != table.m_at.end() && *it <= to; ++it) {
            const int offset = table.m_offsets[size_t(it - table.m_at.begin())];
            if (offset != current)
                list.emplace_back(*it, offset);
            current = offset;
        }
        return list;
    };
    return offsetAt(from) == other.offsetAt(from) && changes(*this) == changes(other);
}

Seconds instantOf(Seconds wall, const ZoneTable &zone, InGap gap)
{
    const int before = zone.offsetAt(wall - 86400);
    const int after = zone.offsetAt(wall + 86400);
    // Far from any change: with +3600 on both sides, wall 12:00 gives 11:00 UTC.
    if (before == after && zone.offsetAt(wall - before) == before)
        return wall - before;
    // Near a change: of the offsets that could hold, the largest gives the
    // earliest instant, so a repeated time is taken at its first occurrence.
    std::array<int, 3> offsets{before, after, zone.offsetAt(wall)};
    std::sort(offsets.begin(), offsets.end(), std::greater<>());
    for (int offset : offsets) {
        // A repeated hour, falling from +7200 to +3600 at 01:00 UTC: wall 02:30 tried with 7200
        // gives 00:30 UTC, where 7200 holds, so the first occurrence wins.
        if (zone.offsetAt(wall - offset) == offset)
            return wall - offset;
    }
    // A skipped hour, rising from +3600 to +7200 at 01:00 UTC: wall 02:30 fits neither offset;
    // OffsetBefore gives 01:30 UTC, the other choice gives the change itself at 01:00 UTC.
    const Seconds beforeGap = wall - before;
    if (gap == InGap::OffsetBefore)
        return beforeGap;
    return zone.firstTransitionAfter(wall - after);
}

QByteArray systemZoneName(const QByteArray &tzid)
{
    if (isDatabaseName(tzid))
        return tzid;
    // Tries each tail after a slash in turn: "a/Europe/Berlin" tries "Europe/Berlin", then
    // "Berlin".
    for (qsizetype slash = tzid.indexOf('/'); slash >= 0; slash = tzid.indexOf('/', slash + 1)) {
        const QByteArray tail = tzid.mid(slash + 1);
        if (isDatabaseName(tail))
            return tail;
    }
    // Last, a Windows zone name mapped by Qt; empty when nothing matches.
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
    return isDatabaseName(iana) ? iana : QByteArray();
}

ZoneCache::ZoneCache(Seconds from, Seconds to, QTimeZone local)
    : m_from(from), m_to(to), m_localZone(std::move(local))
{
}

std::shared_ptr<const ZoneTable> ZoneCache::local()
{
    QMutexLocker lock(&m_mutex);
    // Built on first use and kept for the cache's life.
    if (!m_local) {
        m_local = std::make_shared<const ZoneTable>(
            m_localZone.isValid() ? tableOf(m_localZone, m_from - coverage, m_to + coverage) : ZoneTable());
    }
    return m_local;
}

std::shared_ptr<const ZoneTable> ZoneCache::system(const QByteArray &name)
{
    if (name.isEmpty())
        return nullptr;
    {
        QMutexLocker lock(&m_mutex);
        auto found = m_system.constFind(name);
        if (found != m_system.constEnd())
            return *found;
    }
    // Built outside the lock so a slow lookup does not hold up other readers; an unknown name
    // stores nullptr, and if two threads build at once the later insert replaces the earlier.
    std::shared_ptr<const ZoneTable> table = fromSystem(name);
    QMutexLocker lock(&m_mutex);
    return *m_system.insert(name, table);
}

ZoneCache::Definition ZoneCache::defined(const QByteArray &block, StepBudget &budget)
{
    {
        QMutexLocker lock(&m_mutex);
        auto found = m_defined.constFind(block);
        if (found != m_defined.constEnd())
            return *found;
    }
    Definition definition = fromDefinition(block, budget);
    // A definition cut short by the budget is not cached, so a later read with its own budget may
    // build it whole.
    if (budget.isSpent())
        return {};
    QMutexLocker lock(&m_mutex);
    return *m_defined.insert(block, definition);
}

std::shared_ptr<const ZoneTable> ZoneCache::fromSystem(const QByteArray &name) const
{
    const QTimeZone zone(name);
    if (!zone.isValid())
        return nullptr;
    return std::make_shared<const ZoneTable>(tableOf(zone, m_from - coverage, m_to + coverage));
}

ZoneCache::Definition ZoneCache::fromDefinition(const QByteArray &block, StepBudget &budget)
{
    ComponentPtr root(icalparser_parse_string(block.constData()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VTIMEZONE_COMPONENT)
        return {};
    Definition definition;
    if (icalproperty *id = icalcomponent_get_first_property(root.get(), ICAL_TZID_PROPERTY)) {
        if (const char *text = icalproperty_get_tzid(id))
            definition.tzid = text;
    }
    // A block without a TZID gives an empty Definition; one with a TZID but no onsets keeps its
    // name without a zone.
    if (definition.tzid.isEmpty())
        return {};
    std::vector<Onset> onsets;
    for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind == ICAL_XSTANDARD_COMPONENT || kind == ICAL_XDAYLIGHT_COMPONENT)
            addOnsets(c, m_from - coverage, m_to + coverage, budget, onsets);
    }
    if (budget.isSpent())
        return {};
    if (onsets.empty())
        return definition;
    std::stable_sort(onsets.begin(), onsets.end(),
                     [](const Onset &a, const Onset &b) { return a.at < b.at; });
    std::vector<std::pair<Seconds, int>> transitions;
    transitions.reserve(onsets.size());
    for (const Onset &onset : onsets)
        transitions.emplace_back(onset.at, onset.offsetTo);
    // The earliest onset's TZOFFSETFROM is the offset before every listed change.
    auto own = std::make_shared<const ZoneTable>(onsets.front().offsetFrom, std::move(transitions));
    // The system's copy of the same zone costs nothing more and is right
    // beyond the window too.
    const std::shared_ptr<const ZoneTable> same = system(systemZoneName(definition.tzid));
    // Agreement is checked only inside the window, so the system table is used only where it
    // matches the block's own rules there.
    definition.zone = same && same->agreesWith(*own, m_from, m_to) ? same : own;
    return definition;
}

} // namespace platform::ical
