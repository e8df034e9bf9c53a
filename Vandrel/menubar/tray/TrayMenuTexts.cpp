#include "Vandrel/menubar/tray/TrayMenuTexts.h"

#include "Vandrel/data/texts/ItemTexts.h"

namespace vandrel::menubar {

QStringList contextMenuLines(const MenuContent &content)
{
    QStringList lines{content.header};
    switch (content.body) {
    case MenuContent::Body::NotSignedIn:
        lines.append(QStringLiteral("Not signed in"));
        break;
    case MenuContent::Body::NothingElse:
        lines.append(QStringLiteral("Nothing else today"));
        break;
    case MenuContent::Body::Rows:
        for (const CalendarEvent &item : content.rows)
            lines.append(eventTitleText(item).plain() + QStringLiteral(" \u2014 ") + menuRowTimeText(item));
        break;
    }
    return lines;
}

} // namespace vandrel::menubar
