#pragma once

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

namespace tabwalk {

// One stop of the keyboard on its way round a window.
struct Stop {
    QPointer<QWidget> widget;
    QString name;         // what a screen reader hears of it
    bool inSight = false; // shown by every scroll area around it
};

// Whether `widget`'s top lies inside the viewport of each scroll area
// around it, as the keyboard's control must.
inline bool inSight(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(up);
        if (!area)
            continue;
        const QRect rect(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
        if (!area->viewport()->rect().contains(rect.topLeft()) || !area->viewport()->rect().intersects(rect))
            return false;
    }
    return true;
}

// Presses Tab from `start` (which has the keyboard) until it comes back, at
// most `most` times, and tells each stop on the way.
inline QList<Stop> walk(QWidget *start, int most = 80)
{
    QList<Stop> stops;
    for (int i = 0; i < most; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        if (!focused || focused == start)
            break;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(focused);
        stops.append({focused, iface ? iface->text(QAccessible::Name) : QString(), inSight(focused)});
    }
    return stops;
}

// The stops a screen reader would hear as nothing, or that lie out of
// sight, or that are a scroll area around other controls: none is right.
inline QStringList faults(const QList<Stop> &stops)
{
    QStringList found;
    for (const Stop &stop : stops) {
        const QString what = QString::fromLatin1(stop.widget->metaObject()->className()) + u' '
            + stop.widget->objectName() + u' ' + stop.name;
        if (stop.name.trimmed().isEmpty())
            found << QStringLiteral("unnamed: ") + what;
        if (!stop.inSight)
            found << QStringLiteral("out of sight: ") + what;
        if (qobject_cast<QScrollArea *>(stop.widget.data()))
            found << QStringLiteral("a scroll area: ") + what;
    }
    return found;
}

// The stops as read, for messages.
inline QString said(const QList<Stop> &stops)
{
    QStringList all;
    for (const Stop &stop : stops)
        all << QString::fromLatin1(stop.widget->metaObject()->className()) + u' ' + stop.name;
    return all.join(QStringLiteral(" | "));
}

} // namespace tabwalk
