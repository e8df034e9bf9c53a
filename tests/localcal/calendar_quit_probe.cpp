// Starts the window's reads of the calendars on this computer, as the
// XDG_DATA_HOME given ticks them, and quits as soon as they run. Prints
// "quit while reading" when it did.
#include "Vandrel/data/local/AppleCalendarService.h"
#include "platform/CalendarReads.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<QFuture<QList<vandrel::CalendarEvent>>> reads;
    for (int i = 0; i < 4; ++i)
        reads.append(vandrel::AppleCalendarService::eventsInBackground(124));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (platform::CalendarReads::pool()->activeThreadCount() > 0) {
            std::printf("quit while reading\n");
            QCoreApplication::quit();
        } else if (std::all_of(reads.begin(), reads.end(), [](const auto &read) { return read.isFinished(); })) {
            QCoreApplication::exit(1);
        }
    });
    poll.start(1);
    return app.exec();
}
