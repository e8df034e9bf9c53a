#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The warnings logged since the test last cleared them: the reader names a
// skipped file in one. `capture` is the message handler that collects them.
inline QStringList captured;

inline void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        captured.append(message);
}

// "yyyy-MM-dd HH:mm" read as UTC.
inline QDateTime utc(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    time.setTimeSpec(Qt::UTC);
    return time;
}

// A calendar root in a temporary folder, with helpers that write vdir
// calendars and .ics files into it.
class CalendarFixture
{
public:
    CalendarFixture() : m_root(m_dir.path() + QStringLiteral("/calendars")) { QDir().mkpath(m_root); }

    const QString &root() const { return m_root; }
    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

    // Creates the calendar folder, with "displayname" and "color" when given.
    void addCalendar(const QString &id, const QString &displayName = QString(),
                     const QString &colour = QString()) const
    {
        QDir().mkpath(path(id));
        if (!displayName.isNull())
            write(id + QStringLiteral("/displayname"), displayName.toUtf8());
        if (!colour.isNull())
            write(id + QStringLiteral("/color"), colour.toUtf8());
    }

    // Writes a whole file, replacing one that is there.
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QFile file(path(relative));
        QDir().mkpath(QFileInfo(file).absolutePath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }

    // Writes one VCALENDAR holding the given VEVENT bodies (lines without the
    // BEGIN/END lines), with CRLF line ends.
    void writeEvents(const QString &relative, const QList<QStringList> &events,
                     const QString &extra = QString()) const
    {
        write(relative, calendarText(events, extra));
    }

    static QByteArray calendarText(const QList<QStringList> &events, const QString &extra = QString())
    {
        QStringList lines{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                          QStringLiteral("PRODID:-//Vandrel tests//EN")};
        if (!extra.isEmpty())
            lines.append(extra.split(QLatin1Char('\n')));
        for (const QStringList &event : events) {
            lines.append(QStringLiteral("BEGIN:VEVENT"));
            lines.append(event);
            lines.append(QStringLiteral("END:VEVENT"));
        }
        lines.append(QStringLiteral("END:VCALENDAR"));
        return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
};
