#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/main/views/ViewStyles.h"

#include <QDir>
#include <QImage>
#include <QPalette>
#include <QString>

namespace view_fixtures {

using vandrel::CalendarEvent;

inline QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toUTC();
}

// A light palette that does not depend on the machine's style.
inline QPalette lightPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xf6, 0xf6, 0xf6));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x30, 0x7a, 0xf0));
    return p;
}

inline QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2c));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x30, 0x7a, 0xf0));
    return p;
}

inline CalendarEvent timed(const QString &id, const QString &title, const QDateTime &start, int minutes,
                           const std::optional<QString> &calendar = QStringLiteral("Classes"))
{
    CalendarEvent e(id, title, std::nullopt, start, start.addSecs(minutes * 60), false);
    e.calendarName = calendar;
    return e;
}

// Timed coursework of the primary calendar (free, so task-like).
inline CalendarEvent coursework(const QString &id, const QString &title, const QDateTime &start)
{
    CalendarEvent e = timed(id, title, start, 60, std::nullopt);
    e.isFree = true;
    return e;
}

inline CalendarEvent allDay(const QString &id, const QString &title, QDate first, int days,
                            const std::optional<QString> &calendar = QStringLiteral("Holidays"))
{
    CalendarEvent e(id, title, std::nullopt, first.startOfDay().toUTC(), first.addDays(days).startOfDay().toUTC(),
                    true);
    e.calendarName = calendar;
    return e;
}

// Where the tests put pictures for people to look at.
inline QString screenshotPath(const QString &name)
{
    QString dir = qEnvironmentVariable("VANDREL_SCREENSHOTS");
    if (dir.isEmpty())
        dir = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

} // namespace view_fixtures
