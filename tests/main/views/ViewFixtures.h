#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/main/views/ViewStyles.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <utility>

namespace view_fixtures {

using vandrel::CalendarEvent;

inline QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toUTC();
}

// Every widget that had the keyboard while it lives, in order: a screen
// reader is told of each.
class FocusTrail : public QObject
{
public:
    FocusTrail()
    {
        // A widget that passes the focus on from its own focus-in is only
        // seen as the old one of the next change.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            for (QWidget *w : {old, now}) {
                if (w && (m_trail.isEmpty() || m_trail.last() != w))
                    m_trail << w;
            }
        });
    }

    bool passedThrough(const QWidget *widget) const
    {
        return std::any_of(m_trail.cbegin(), m_trail.cend(), [widget](const auto &w) { return w == widget; });
    }
    // What a screen reader reads for each, the widget's class where it reads nothing.
    QString said() const
    {
        QStringList all;
        for (const QPointer<QWidget> &w : m_trail)
            all << (!w ? QStringLiteral("(gone)") : nameOf(w).isEmpty() ? QStringLiteral("unnamed ") + QString::fromLatin1(w->metaObject()->className()) : nameOf(w));
        return all.join(QStringLiteral(" | "));
    }
    bool allNamed() const { return !said().contains(QStringLiteral("unnamed ")); }

private:
    static QString nameOf(QWidget *w)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        return iface ? iface->text(QAccessible::Name) : QString();
    }

    QList<QPointer<QWidget>> m_trail;
};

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

// Palettes the views must read on: the two above, and two desktops' dark
// palettes whose highlight is darker or lighter than this one's.
inline QList<std::pair<QString, QPalette>> contrastPalettes()
{
    QPalette breezeDark = darkPalette();
    breezeDark.setColor(QPalette::Window, QColor(0x2a, 0x2e, 0x32));
    breezeDark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    breezeDark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    QPalette adwaitaDark = darkPalette();
    adwaitaDark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    adwaitaDark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    adwaitaDark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    return {{QStringLiteral("light"), lightPalette()},
            {QStringLiteral("dark"), darkPalette()},
            {QStringLiteral("dark, light highlight"), breezeDark},
            {QStringLiteral("dark, dark highlight"), adwaitaDark}};
}

// Colours items carry: the eleven event colours of the editor, the grey of a
// ticked item, and some of the older calendar colours.
inline QStringList itemColourHexes()
{
    return {"#7986cb", "#33b679", "#8e24aa", "#e67c73", "#f6bf26", "#f4511e", "#039be5", "#616161",
            "#3f51b5", "#0b8043", "#d50000", "#bdbdbd", "#5484ed", "#fbd75b", "#dc2127", "#46d6db"};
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
