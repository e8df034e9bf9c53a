#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace vandrel {

// The instant at which `day` shows the wall-clock time h:m:s in `zone`,
// searching forward: a time that a clock change skips becomes the first
// instant after the gap (02:30 on a spring-forward night gives 03:00), a time
// that a clock change repeats gives the earlier of its two instants.
QDateTime atLocalTime(QDate day, int hour, int minute, int second, const QTimeZone &zone);

} // namespace vandrel
