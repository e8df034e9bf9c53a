/*
 * Cleans calendar titles and reads course codes and assessment keywords out of them, then decides
 * which class each task is shown inside. A task qualifies when it is timed, starts at the same
 * instant as a class with another id, and carries a code that class's title carries; among all
 * such classes it goes to the first in the standard order. TopicTaskIndex precomputes these
 * choices for a whole list, keyed by start instant and by the codes each title carries.
 */
#include "Vandrel/data/model/TitleParsing.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <vector>

namespace vandrel {

namespace {

constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression &leadingCodePattern()
{
    // "CS-101: Notes" matches "CS-101: ": two to six ASCII letters, an optional space, hyphen or
    // en dash, one to four digits, an optional letter, then any run of separators.
    static const QRegularExpression re(
        QStringLiteral("^[A-Za-z]{2,6}[ \\-\u2013]?\\d{1,4}[A-Za-z]?[\\s:.\\-]*"), unicode);
    return re;
}

const QRegularExpression &everyCodePattern()
{
    // The lookarounds keep a code from being cut out of a longer word: "ABCDEFG101" has seven
    // letters and yields no code, while "HW2 and CS101" yields both.
    static const QRegularExpression re(
        QStringLiteral("(?<![A-Za-z0-9])[A-Za-z]{2,6}[ \\-\u2013]?\\d{1,4}[A-Za-z]?(?![A-Za-z0-9])"),
        unicode);
    return re;
}

const QRegularExpression &assessmentPattern()
{
    static const QRegularExpression re = [] {
        QStringList words;
        for (const auto &keyword : assessmentKeywords())
            words.append(keyword);
        // A keyword may run on in letters but must be followed by a colon: "Midterms: Ch 3"
        // matches, "Quiz 2: Ch 3" does not.
        return QRegularExpression(QStringLiteral("^(") + words.join(u'|') + QStringLiteral(")[A-Za-z]*\\s*:\\s*"),
                                  unicode | QRegularExpression::CaseInsensitiveOption);
    }();
    return re;
}

const std::array<QRegularExpression, 10> &keywordWordPatterns()
{
    // Pattern i finds keyword i at any word start, matched without case folding; only the start is
    // bounded, so "TESTING" counts as TEST.
    static const std::array<QRegularExpression, 10> patterns = [] {
        std::array<QRegularExpression, 10> list;
        // "\b" before a keyword, with a combining mark counted as part of the
        // word it ends (as ICU counts it): "E\u0301exam" is one word, like "\u00c9exam".
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}_])") + assessmentKeywords()[i],
                                         unicode);
        return list;
    }();
    return patterns;
}

bool isLeadingTaskWord(const QString &text)
{
    if (text.size() < 4 || text.left(4).toLower() != u"task")
        return false;
    // Only the whole word: "Taskforce" and "Tasks" keep their titles.
    if (text.size() == 4)
        return true;
    const QChar next = text.at(4);
    return next == u':' || next == u'-' || next.isSpace();
}

} // namespace

QString collapsedWhiteSpace(const QString &text)
{
    // Most titles need no change and are returned as they are.
    bool clean = true;
    // The fast path holds only when every white-space character is a single plain space between
    // two other characters; "a  b", a tab or a leading space sends the text to the rebuild below.
    for (qsizetype i = 0; i < text.size() && clean; ++i) {
        const QChar c = text[i];
        if (c.isSpace())
            clean = c == u' ' && i > 0 && i + 1 < text.size() && !text[i + 1].isSpace();
    }
    if (clean)
        return text;
    QString result;
    result.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // A space is remembered only after some text has been kept and written only before the
            // next character, so leading and trailing runs vanish.
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result.append(u' ');
        pendingSpace = false;
        result.append(c);
    }
    return result;
}

bool startsWithCheckMark(QStringView title)
{
    return title.startsWith(u'\u2713') || title.startsWith(u'\u2714');
}

QString withoutCheckMark(const QString &title)
{
    // Drops the first grapheme whatever it is, without checking for a check mark; an empty title
    // has no boundary to find and gives an empty string.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, title);
    qsizetype from = graphemes.toNextBoundary();
    if (from < 0)
        return QString();
    while (from < title.size() && title[from] == u' ')
        ++from;
    return title.mid(from);
}

QString normalizeCourseCode(const QString &text)
{
    const QString upper = text.toUpper();
    QString result;
    result.reserve(upper.size());
    for (qsizetype i = 0; i < upper.size(); ++i) {
        const QChar unit = upper[i];
        if (unit.unicode() < 0x80) { // the common case, without ICU
            if (unit.isLetterOrNumber())
                result.append(unit);
            continue;
        }
        // Above ASCII a surrogate pair is read as one code point, kept or dropped whole; ICU's
        // alphabetic characters and any character with a numeric value stay, so "cs–101" becomes
        // "CS101".
        const bool pair = unit.isHighSurrogate() && i + 1 < upper.size() && upper[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(unit, upper[i + 1]) : unit.unicode();
        if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) || u_getNumericValue(UChar32(c)) != U_NO_NUMERIC_VALUE)
            result.append(QStringView(upper).mid(i, pair ? 2 : 1));
        i += pair ? 1 : 0;
    }
    return result;
}

std::optional<LeadingCourseCode> leadingCourseCode(const QString &text)
{
    const auto match = leadingCodePattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The code comes from the whole match, whose trailing separators normalizing strips; a title
    // that is only a code, such as "CS101", has no rest and so no leading code.
    LeadingCourseCode result{normalizeCourseCode(match.captured()), text.mid(match.capturedEnd())};
    if (result.code.isEmpty() || result.rest.isEmpty())
        return std::nullopt;
    return result;
}

QStringList allCourseCodes(const QString &text)
{
    QStringList codes;
    auto it = everyCodePattern().globalMatch(text);
    while (it.hasNext())
        codes.append(normalizeCourseCode(it.next().captured()));
    return codes;
}

QString CalendarEvent::cleanTitle() const
{
    const QString trimmed = collapsedWhiteSpace(title);
    if (!isLeadingTaskWord(trimmed))
        return trimmed;
    // After a leading "Task" word the separators are skipped: "Task: Read ch 3" gives "Read ch 3",
    // while "Task:" alone keeps its title rather than becoming empty.
    qsizetype i = 4;
    while (i < trimmed.size() && (trimmed[i] == u':' || trimmed[i] == u'-' || trimmed[i] == u' '))
        ++i;
    return i < trimmed.size() ? trimmed.mid(i) : trimmed;
}

std::optional<CalendarEvent::Assessment> CalendarEvent::assessment() const
{
    const QString clean = cleanTitle();
    QString prefix;
    QString text = clean;
    // A leading course code is set aside so the keyword is sought after it: in "CS101: Quiz: Ch 4"
    // the prefix is "CS101: " and the keyword text "Quiz: Ch 4".
    if (const auto code = leadingCourseCode(clean)) {
        prefix = clean.left(clean.size() - code->rest.size());
        text = code->rest;
    }
    const auto match = assessmentPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString remainder = text.mid(match.capturedEnd());
    if (remainder.isEmpty())
        return std::nullopt;

    QString kind = QStringLiteral("TASK");
    const QString upper = text.toUpper();
    // The kind is the keyword the text starts with, "TASK" otherwise; no keyword is a prefix of
    // another, so list order does not change which one it is.
    for (const auto &keyword : assessmentKeywords()) {
        if (upper.startsWith(keyword)) {
            kind = keyword;
            break;
        }
    }
    // The prefix may lack a trailing space: "CS101:Quiz: Ch 4" gives prefix "CS101:", kind QUIZ
    // and title "CS101: Ch 4".
    const bool needsSpace = !prefix.isEmpty() && !prefix.endsWith(u' ');
    return Assessment{kind, prefix + (needsSpace ? QStringLiteral(" ") : QString()) + remainder};
}

QString CalendarEvent::taskLabel() const
{
    if (const auto found = assessment())
        return found->kind + u':';
    // Composed first, so that a title and its decomposed form label alike.
    const QString upper = title.normalized(QString::NormalizationForm_C).toUpper();
    const auto &patterns = keywordWordPatterns();
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].match(upper).hasMatch())
            return assessmentKeywords()[i] + u':';
    }
    return QStringLiteral("TASK:");
}

QString taskText(const CalendarEvent &task)
{
    if (const auto found = task.assessment())
        return found->title;
    return task.cleanTitle();
}

QString CalendarEvent::titleInClass(const CalendarEvent &cls) const
{
    const QString text = taskText(*this);
    // The code is dropped only when the class's normalized title contains it as a substring: task
    // "CS101 Read ch 3" in class "CS 101 Lecture" ("CS101LECTURE") shows "Read ch 3".
    if (const auto code = leadingCourseCode(text); code && normalizeCourseCode(cls.title).contains(code->code))
        return code->rest;
    return text;
}

// ---- Tasks shown inside a class ------------------------------------------
//
// The members follow the plain definitions and parse titles again for every
// pair; TopicTaskIndex parses each title once. Both use the same facts below.

namespace {

// What the course match needs of a task.
struct TaskCodes {
    std::optional<QString> leading; // of the task's text
    QStringList all;                // every code of the task's text

    static TaskCodes of(const CalendarEvent &task)
    {
        const QString text = taskText(task);
        const auto code = leadingCourseCode(text);
        return {code ? std::optional<QString>(code->code) : std::nullopt, allCourseCodes(text)};
    }
};

// What the course match needs of a class.
struct ClassCodes {
    QString normalizedTitle;
    QStringList all; // every code of the title

    static ClassCodes of(const CalendarEvent &cls)
    {
        return {normalizeCourseCode(cls.title), allCourseCodes(cls.title)};
    }
};

bool courseMatch(const TaskCodes &task, const ClassCodes &cls)
{
    // First rule: the task's leading code appears anywhere in the class's normalized title.
    // Second: the two share a code exactly, which a class title without codes never can.
    if (task.leading && cls.normalizedTitle.contains(*task.leading))
        return true;
    if (cls.all.isEmpty())
        return false;
    return std::any_of(task.all.cbegin(), task.all.cend(),
                       [&cls](const QString &code) { return cls.all.contains(code); });
}

bool canAttach(const CalendarEvent &task, const LocalDays &days)
{
    return !task.isAllDay && task.isTask(days);
}

bool meet(const CalendarEvent &cls, const CalendarEvent &task)
{
    return cls.id != task.id && cls.start == task.start;
}

} // namespace

bool CalendarEvent::isAttachedToClass(const QList<CalendarEvent> &items) const
{
    const LocalDays days;
    if (!canAttach(*this, days))
        return false;
    const TaskCodes codes = TaskCodes::of(*this);
    return std::any_of(items.cbegin(), items.cend(), [&](const CalendarEvent &cls) {
        return cls.isClass(days) && meet(cls, *this) && courseMatch(codes, ClassCodes::of(cls));
    });
}

QList<CalendarEvent> CalendarEvent::topicTasks(const QList<CalendarEvent> &items) const
{
    const LocalDays days;
    if (!isClass(days))
        return {};
    const ClassCodes self = ClassCodes::of(*this);
    QList<CalendarEvent> tasks;
    for (const auto &task : items) {
        if (!canAttach(task, days) || !meet(*this, task))
            continue;
        const TaskCodes codes = TaskCodes::of(task);
        if (!courseMatch(codes, self))
            continue;
        // The task belongs to its first host in the standard order.
        const CalendarEvent *choice = nullptr;
        // Every matching class at this start is compared, and the task is kept only when this
        // class is the first of them, so only that first class lists it.
        for (const auto &cls : items) {
            if (!cls.isClass(days) || !meet(cls, task) || !courseMatch(codes, ClassCodes::of(cls)))
                continue;
            if (!choice || areInIncreasingOrder(cls, *choice))
                choice = &cls;
        }
        if (choice && choice->id == id)
            tasks.append(task);
    }
    sortStandard(tasks);
    return tasks;
}

namespace {

// A class that can host tasks, with what the rules compare.
struct Host {
    const CalendarEvent *event;
    SortKey key;
};

// The first host in the standard order, and the first whose id differs from
// it: a class never hosts a task of its own id, so the second answers then.
struct BestHosts {
    const Host *first = nullptr;
    const Host *second = nullptr;

    // Keeps second's id different from first's: a displaced first moves down only when its id
    // differs from the newcomer's, and a host sharing first's id is never second. On a tie the
    // earlier host stays first.
    void offer(const Host *host)
    {
        if (!first || host->key < first->key) {
            if (first && first->event->id != host->event->id)
                second = first;
            first = host;
        } else if (host->event->id != first->event->id && (!second || host->key < second->key)) {
            second = host;
        }
    }

    // A task asks with its own id; when first is that very item, the best host with another id
    // answers, which may be none.
    const Host *forTask(const QString &taskID) const
    {
        if (first && first->event->id != taskID)
            return first;
        return second;
    }
};

// Classes whose titles carry the same codes match the same tasks.
struct HostGroup {
    ClassCodes codes;
    BestHosts best;
};
using HostGroups = QHash<QString, HostGroup>; // by the codes

QString codesKey(const QStringList &codes)
{
    return codes.join(QChar(0x1f));
}

// A crowded moment holds many classes but few distinct titles.
QHash<qint64, HostGroups> groupsByStart(const std::vector<Host> &hosts)
{
    QHash<qint64, HostGroups> groups;
    for (const Host &host : hosts) {
        ClassCodes codes = ClassCodes::of(*host.event);
        const QString key = codes.normalizedTitle + QChar(0x1e) + codesKey(codes.all);
        // Hosts are grouped by start in milliseconds and, within a start, by normalized title plus
        // codes; each group keeps only its best two.
        HostGroups &atStart = groups[host.event->start.toMSecsSinceEpoch()];
        auto group = atStart.find(key);
        if (group == atStart.end())
            group = atStart.insert(key, HostGroup{std::move(codes), {}});
        group->best.offer(&host);
    }
    return groups;
}

// Every host in a group matches the same tasks, so each matching group's best two suffice:
// whatever the task's id, the best host with another id is among them.
BestHosts bestHosts(const TaskCodes &task, const HostGroups &groups)
{
    BestHosts found;
    for (const HostGroup &group : groups) {
        if (!courseMatch(task, group.codes))
            continue;
        for (const Host *host : {group.best.first, group.best.second}) {
            if (host)
                found.offer(host);
        }
    }
    return found;
}

} // namespace

TopicTaskIndex::TopicTaskIndex(const QList<CalendarEvent> &items)
{
    const LocalDays days;
    // Only items that start together can meet.
    QHash<qint64, QList<const CalendarEvent *>> tasksByStart;
    for (const auto &item : items) {
        if (canAttach(item, days))
            tasksByStart[item.start.toMSecsSinceEpoch()].append(&item);
    }
    std::vector<Host> hosts;
    for (const auto &item : items) {
        // Only classes starting when some task starts become hosts; pointers into `hosts` are
        // taken only after it is filled, so no reallocation moves them.
        if (tasksByStart.contains(item.start.toMSecsSinceEpoch()) && item.isClass(days))
            hosts.push_back({&item, SortKey::of(item, days)});
    }
    const QHash<qint64, HostGroups> groups = groupsByStart(hosts);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // Tasks with the same codes share their hosts: match each kind once.
        QHash<QString, BestHosts> bestByCodes;
        for (const CalendarEvent *task : tasksByStart.value(it.key())) {
            const TaskCodes codes = TaskCodes::of(*task);
            // The key tells a missing leading code (0x1d) from a present one (0x1e), so only tasks
            // whose codes agree fully share one search.
            const QString key = codes.leading.value_or(QString()) + QChar(codes.leading ? 0x1e : 0x1d)
                + codesKey(codes.all);
            auto best = bestByCodes.constFind(key);
            if (best == bestByCodes.cend())
                best = bestByCodes.insert(key, bestHosts(codes, *it));
            const Host *choice = best->forTask(task->id);
            if (!choice)
                continue;
            m_hostOf.insert(task->id, choice->event->id);
            m_tasksByClass[choice->event->id].append(*task);
        }
    }
    for (auto &tasks : m_tasksByClass)
        sortStandard(tasks, days);
}

bool TopicTaskIndex::isAttachedToClass(const CalendarEvent &task) const
{
    return m_hostOf.contains(task.id);
}

QList<CalendarEvent> TopicTaskIndex::topicTasks(const CalendarEvent &cls) const
{
    return m_tasksByClass.value(cls.id);
}

std::optional<QString> TopicTaskIndex::hostOf(const QString &taskID) const
{
    const auto it = m_hostOf.constFind(taskID);
    if (it == m_hostOf.cend())
        return std::nullopt;
    return *it;
}

} // namespace vandrel
