#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The About window's texts, and the application's name and version.
namespace vandrel::settings {

// The display name when set, else the name when set, else "Vandrel".
QString appDisplayName(const std::optional<QString> &displayName, const std::optional<QString> &name);
QString appDisplayName(); // the application's own

// "Version <version> (build <build>)", with "1.0" and "1" for what is missing.
QString versionText(const std::optional<QString> &version, const std::optional<QString> &build);
QString versionText(); // this build's

QString aboutHeadline();
QString aboutDescription();
QStringList goodToKnowItems();
// The question the last item shows, as a command a shell accepts.
QString askCommand();
QString privacyText();
QString trademarkText();

// The credits: the author's line, the links' labels and addresses, the year line.
struct Credit {
    QString label;
    QUrl url; // empty for a line that is not a link
};
QList<Credit> credits();

// Whether a link may be handed to the desktop: http, https and mailto only.
bool isOpenableLink(const QUrl &url);

} // namespace vandrel::settings
