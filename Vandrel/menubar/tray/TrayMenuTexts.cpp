/*
 * Turns menu content and label into plain strings for the tray's context menu and tooltip; both
 * draw on bodyLines, so they say what the menu window's body says.
 */
#include "Vandrel/menubar/tray/TrayMenuTexts.h"

#include "Vandrel/data/texts/ItemTexts.h"

namespace vandrel::menubar {

namespace {

// The lines of the menu window's body, one per row.
QStringList bodyLines(const MenuContent &content)
{
    switch (content.body) {
    case MenuContent::Body::NotSignedIn:
        return {QStringLiteral("Not signed in")};
    case MenuContent::Body::NothingElse:
        return {QStringLiteral("Nothing else today")};
    case MenuContent::Body::Rows:
        break;
    }
    QStringList lines;
    for (const CalendarEvent &item : content.rows)
        lines.append(eventTitleText(item).plain() + QStringLiteral(" \u2014 ") + menuRowTimeText(item));
    return lines;
}

} // namespace

QStringList contextMenuLines(const MenuContent &content)
{
    return QStringList{content.header} + bodyLines(content);
}

QString trayToolTip(const QString &appName, const MenuBarLabel &label, const MenuContent &content)
{
    QString state = label.text();
    // Falls back to the first body line; value(0) yields an empty string when there are no lines,
    // and the tooltip is then the name alone.
    if (state.isEmpty())
        state = bodyLines(content).value(0);
    return state.isEmpty() ? appName : appName + QLatin1Char('\n') + state;
}

} // namespace vandrel::menubar
