/*
 * Entry point of the tessaly command: parses the arguments into Options, then runs one command.
 * --list prints without any Qt application. --reload and --print-timeline run under a
 * QCoreApplication. --render and the widget need a QApplication and a graphical session, and
 * --render is moved to the offscreen platform unless one is set. The widget tries to become the
 * session's listener on the reload channel; when another process already listens, it sends it the
 * families asked for and exits.
 */
#include "Tessaly/TessalyShell.h"
#include "Tessaly/core/Provider.h"
#include "Tessaly/core/Timeline.h"
#include "Tessaly/core/WidgetData.h"
#include "Tessaly/core/WidgetFamily.h"
#include "Tessaly/views/FamilyView.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/store/SessionSockets.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TimelineReload.h"
#include "platform/GraphicalSession.h"
#include "platform/TimelineReload.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

using namespace tessaly;

namespace {

const char usage[] = "usage: tessaly [--family small|medium|large]... [--rendering-mode accented|vibrant]\n"
                     "       tessaly --list | --reload | --help\n"
                     "       tessaly --print-timeline FAMILY [--now ISO]\n"
                     "       tessaly --render FAMILY [--now ISO] [--placeholder] [--rendering-mode MODE] OUT.png";

bool asksForHelp(const QStringList &args)
{
    // Checked before parsing, so "tessaly --bogus --help" still prints the usage and exits 0.
    return args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
}

int usageError(const QString &message)
{
    QTextStream(stderr) << "tessaly: " << message << '\n' << usage << '\n';
    // Exit status 2 for usage errors; failures while running return 1.
    return 2;
}

// The options shared by the commands; the first problem found, if any.
struct Options {
    // The last command flag wins: "--list --reload" runs --reload.
    QString command;
    // In the order given, each once, from --family and from the family after --print-timeline or
    // --render.
    QList<WidgetFamily> families;
    std::optional<QDateTime> now;
    bool placeholder = false;
    RenderingMode mode = RenderingMode::FullColour;
    QString output;
    QString error;
};

Options parse(const QStringList &args)
{
    Options options;
    // An unknown name sets the error, and the loop stops there; a family named twice is kept once.
    const auto family = [&options](const QString &name) {
        const std::optional<WidgetFamily> found = familyFromName(name);
        if (!found)
            options.error = QStringLiteral("unknown family \"%1\": small, medium or large").arg(name);
        else if (!options.families.contains(*found))
            options.families << *found;
    };
    for (qsizetype i = 0; i < args.size() && options.error.isEmpty(); ++i) {
        const QString &arg = args[i];
        // An option that needs a value but comes last finds no matching branch and ends as
        // "unexpected argument".
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--list") || arg == QLatin1String("--reload")) {
            options.command = arg;
        } else if ((arg == QLatin1String("--print-timeline") || arg == QLatin1String("--render")) && hasValue) {
            options.command = arg;
            family(args[++i]);
        } else if (arg == QLatin1String("--family") && hasValue) {
            family(args[++i]);
        } else if (arg == QLatin1String("--now") && hasValue) {
            options.now = vandrel::isoDateTime(args[++i], vandrel::systemZone());
            if (!options.now)
                options.error = QStringLiteral("--now wants an ISO date and time, such as 2026-03-02T08:30:00");
        } else if (arg == QLatin1String("--placeholder")) {
            options.placeholder = true;
        } else if (arg == QLatin1String("--rendering-mode") && hasValue) {
            const std::optional<RenderingMode> mode = renderingModeFromName(args[++i]);
            if (!mode)
                options.error = QStringLiteral("unknown rendering mode \"%1\": accented or vibrant").arg(args[i]);
            // On an unknown name the error is already set and the loop ends, so this fallback only
            // keeps the field valid.
            options.mode = mode.value_or(RenderingMode::FullColour);
        } else if (options.command == QLatin1String("--render") && !arg.startsWith(QLatin1String("--"))
                   && options.output.isEmpty()) {
            // Only the first plain argument after --render is the output; a second one, or one
            // before --render (as in "out.png --render small"), is unexpected.
            options.output = arg;
        } else {
            options.error = QStringLiteral("unexpected argument \"%1\"").arg(arg);
        }
    }
    if (options.error.isEmpty() && options.command == QLatin1String("--render") && options.output.isEmpty())
        options.error = QStringLiteral("--render needs the file to write");
    return options;
}

int printList()
{
    QTextStream out(stdout);
    // Prints the kind, the display name and the description on a line each, then every family name
    // on one line, separated by spaces.
    out << WidgetInfo::kind << '\n' << WidgetInfo::displayName << '\n' << WidgetInfo::description << '\n';
    QStringList names;
    for (const WidgetFamily family : allFamilies)
        names << familyName(family);
    out << names.join(QLatin1Char(' ')) << '\n';
    return 0;
}

// The clock of the commands without a window: --now, else the real one.
Provider::Clock commandClock(const Options &options)
{
    if (!options.now)
        return {};
    // The parsed time is captured by value, so each call returns the same instant.
    return [now = *options.now] { return now; };
}

int printTimeline(const Options &options)
{
    const Provider provider(Provider::defaultRaceLimit, commandClock(options));
    // Never empty here: --print-timeline is taken only with a value, and that value either adds a
    // family or sets an error.
    const Timeline timeline = provider.timeline(options.families.first());
    QTextStream out(stdout);
    for (const CalendarEntry &entry : timeline.entries)
        out << entry.date.toString(Qt::ISODate) << " signedIn=" << (entry.signedIn ? "true" : "false")
            << " events=" << entry.events.size() << '\n';
    out << "reload " << timeline.reloadAfter.toString(Qt::ISODate) << '\n';
    return 0;
}

int render(const Options &options)
{
    const Provider provider(Provider::defaultRaceLimit, commandClock(options));
    // --placeholder renders the provider's placeholder entry instead of the cached snapshot.
    const CalendarEntry entry = options.placeholder ? provider.placeholder() : provider.snapshot();
    // The live timers count from the same moment as the entry.
    const QPixmap image = renderFamily(options.families.first(), entry, options.mode, entry.date);
    if (!image.save(options.output)) {
        QTextStream(stderr) << "tessaly: could not write " << options.output << '\n';
        return 1;
    }
    return 0;
}

int runWidget(QApplication &app, const Options &options, QElapsedTimer sinceStart)
{
    const std::optional<QString> channel = vandrel::timelineChannelPath();
    TessalyShell shell(options.mode, sinceStart);
    if (!channel) {
        QTextStream(stderr) << "tessaly: no private folder for the reload channel; the application cannot reload "
                               "this widget\n";
    } else if (!shell.listen(*channel)) {
        // One widget per session: the running one shows what was asked.
        QStringList names;
        for (const WidgetFamily family : options.families)
            names << familyName(family);
        // With no --family given the list is empty; this process exits 0 whatever the send
        // returns.
        platform::sendTimelineShow(*channel, names);
        return 0;
    }
    // The running widget takes its own syncs: every family asks again. A
    // reload asked of itself would ask them all twice.
    vandrel::EventStore::setStoredItemsListener({});
    // Families given on the command line win over the remembered ones.
    const QList<WidgetFamily> families = options.families.isEmpty() ? shell.rememberedFamilies() : options.families;
    shell.start(families);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Started first, so the shell counts its time from process start.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (asksForHelp(args)) {
        QTextStream(stdout) << usage << '\n';
        return 0;
    }
    const Options options = parse(args);
    if (!options.error.isEmpty())
        return usageError(options.error);
    if (options.command == QLatin1String("--list"))
        return printList();
    // Both need an event loop's core application, but no display.
    if (options.command == QLatin1String("--reload") || options.command == QLatin1String("--print-timeline")) {
        QCoreApplication app(argc, argv);
        if (options.command == QLatin1String("--reload")) {
            const std::optional<QString> channel = vandrel::timelineChannelPath();
            // Exit 1 when there is no channel path or the reload cannot be sent.
            return channel && platform::sendTimelineReload(*channel) ? 0 : 1;
        }
        return printTimeline(options);
    }
    // A platform already chosen through QT_QPA_PLATFORM is kept.
    if (options.command == QLatin1String("--render") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt would abort without a display.
    if (const std::optional<QString> reason = platform::noGraphicalSessionReason(args)) {
        QTextStream(stderr) << "tessaly: the widget needs a graphical session (" << *reason << ")\n";
        return 1;
    }
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tessaly"));
    // The widget keeps running when its last window closes.
    app.setQuitOnLastWindowClosed(false);
    setUpSymbolIcons();
    // Runs after the QApplication exists, since rendering a QPixmap needs a GUI application.
    if (options.command == QLatin1String("--render"))
        return render(options);
    return runWidget(app, options, sinceStart);
}
