/*
 * vdata titles TEXT: turns TEXT into the title of one event that starts and ends now, and prints
 * what the event model derives from that title: the cleaned title, the assessment's kind and title
 * ("-" for both when there is no assessment), and the task label.
 */
#include "Command.h"

#include "Vandrel/data/model/EventModel.h"

namespace {

int titles(const QStringList &args)
{
    if (args.size() != 1)
        return vdata::badInput(QStringLiteral("titles takes one TEXT"));
    const vandrel::CalendarEvent e(QStringLiteral("probe"), args.first(), std::nullopt,
                                   QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), false);
    const auto assessment = e.assessment();
    vdata::printLine(QStringLiteral("clean=%1 kind=%2 title=%3 label=%4")
                         .arg(e.cleanTitle(), assessment ? assessment->kind : QStringLiteral("-"),
                              assessment ? assessment->title : QStringLiteral("-"), e.taskLabel()));
    return vdata::Ok;
}

const vdata::Registration registration({"titles", "TEXT", titles});

} // namespace
