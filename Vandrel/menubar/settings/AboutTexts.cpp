/*
 * Builds the About window's fixed texts and credit lines, and works out the application's name and
 * version with fallbacks. The name and version each have two overloads. One takes optional inputs
 * and applies the fallbacks. The other feeds it from Qt's application properties or the
 * compiled-in build constants, passing each through nonEmpty so that an empty value counts as
 * missing. credits() pairs each label with a QUrl built from the about constants, and
 * isOpenableLink is the scheme filter applied before any of those links is opened.
 */
#include "Vandrel/menubar/settings/AboutTexts.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/menubar/settings/AboutConfig.h"

#include <QGuiApplication>

namespace vandrel::settings {

namespace {

// Maps an empty string to nullopt, so the parameterised overloads treat empty constants and unset
// Qt properties exactly like absent ones.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// An engaged but empty optional falls through just like nullopt. Example: displayName "" and name
// "Vandrel Beta" give "Vandrel Beta"; both absent gives "Vandrel".
QString appDisplayName(const std::optional<QString> &displayName, const std::optional<QString> &name)
{
    if (displayName && !displayName->isEmpty())
        return *displayName;
    if (name && !name->isEmpty())
        return *name;
    return QStringLiteral("Vandrel");
}

QString appDisplayName()
{
    // Qt answers the name for an unset display name; only an explicit one counts here.
    const QString name = QCoreApplication::applicationName();
    const QString display = QGuiApplication::applicationDisplayName();
    // A display name equal to applicationName is passed as absent, so the result then comes from
    // the name, or from "Vandrel" when that is empty too.
    return appDisplayName(display != name ? nonEmpty(display) : std::nullopt, nonEmpty(name));
}

// Each part falls back on its own: version "2.3" with no build gives "Version 2.3 (build 1)";
// neither gives "Version 1.0 (build 1)".
QString versionText(const std::optional<QString> &version, const std::optional<QString> &build)
{
    const QString shown = version && !version->isEmpty() ? *version : QStringLiteral("1.0");
    const QString number = build && !build->isEmpty() ? *build : QStringLiteral("1");
    return QStringLiteral("Version %1 (build %2)").arg(shown, number);
}

QString versionText()
{
    // The build constants are read as Latin-1, and an empty one takes the default above.
    return versionText(nonEmpty(QString::fromLatin1(build::version)), nonEmpty(QString::fromLatin1(about::buildNumber)));
}

QString aboutHeadline()
{
    return QStringLiteral("Your Vandrel, built from Google Calendar");
}

QString aboutDescription()
{
    return QStringLiteral(
        "See your classes, coursework and events from Google Calendar and Google Tasks, and from calendars on this "
        "computer if you like, colour-coded and showing where and when, with countdowns to what’s next. Add, edit "
        "and delete events and coursework, including repeating ones. Available in this app, a desktop widget and "
        "the system tray.");
}

QString askCommand()
{
    // Straight quotes, doubled around the apostrophe: pasted into a shell, it runs.
    return QStringLiteral("vandrel ask \"What's my next class in Vandrel\"");
}

QStringList goodToKnowItems()
{
    return {
        QStringLiteral("Single all-day or free items are shown as TASKS"),
        QStringLiteral("Titles with QUIZ, EXAM, TEST or PERFORMANCE get that label instead"),
        QStringLiteral("A task that starts at the same time as a class and has its course code (e.g. MUSC201) "
                       "anywhere in its title is shown inside that class"),
        QStringLiteral("Colours you give events in Google Calendar carry through to the app (note that Google’s API "
                       "is restricted to these 11 colours: Tomato, Flamingo, Tangerine, Banana, Sage, Basil, "
                       "Peacock, Blueberry, Lavender, Grape and Graphite)"),
        QStringLiteral("Ask from a terminal: ") + askCommand(),
    };
}

QString privacyText()
{
    return QStringLiteral(
        "Vandrel reads your Google Calendar and Google Tasks to build and colour-code your timetable, and changes "
        "them only when you ask: adding, editing, deleting, closing or reopening an item. If you allow it, it also "
        "reads the calendars on this computer to show alongside. Your information stays on this computer, and is "
        "only ever exchanged with Google. No ads, no tracking, no other servers. Signing out removes your Google "
        "sign-in and the cached timetable from this computer.");
}

QString trademarkText()
{
    return QStringLiteral("Not affiliated with or endorsed by Google. Google Calendar and Google Tasks are "
                          "trademarks of Google LLC.");
}

QList<Credit> credits()
{
    const QString author = QString::fromUtf8(about::author);
    const QString email = QString::fromUtf8(about::supportEmail);
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(email);
    return {
        {QStringLiteral("Made by %1").arg(author), {}},
        {email, mail},
        {QString::fromUtf8(about::webDomain), QUrl(QString::fromUtf8(about::webUrl))},
        {QStringLiteral("Privacy & Terms"), QUrl(QString::fromUtf8(about::privacyUrl))},
        {QStringLiteral("© %1 %2").arg(QString::fromLatin1(about::copyrightYear), author), {}},
    };
}

bool isOpenableLink(const QUrl &url)
{
    // The scheme is lowercased first, so HTTPS or Mailto also pass. An invalid URL is refused
    // whatever its scheme, and so is a URL with no scheme.
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

} // namespace vandrel::settings
