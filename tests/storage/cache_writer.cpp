// Saves one of two fixed lists as the cache, again and again, for the test of
// concurrent writers. Usage: cache_writer first|second COUNT
#include "common/SampleItems.h"

#include "Vandrel/data/store/EventCache.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("first") && args[1] != QLatin1String("second"))) {
        std::fputs("usage: cache_writer first|second COUNT\n", stderr);
        return 2;
    }
    // Lists of different lengths, so that a torn file could not pass for either.
    const bool first = args[1] == QLatin1String("first");
    const auto items = testing_support::sampleItems(first ? 1200 : 700, first ? 1 : 2);
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i) {
        if (!vandrel::EventStore::save(items))
            return 1;
    }
    return 0;
}
