#pragma once

#include "common/TestEnvironment.h"

#include "Vandrel/data/store/SharedDefaults.h"

#include <QTemporaryDir>
#include <QtGlobal>

// Points the shared folder, the settings and the runtime folder of this test
// process into `home`, and every Google request at a loopback port where
// nobody listens (so that the shared folder's name carries the stand-in's
// suffix from the start). Call before anything names the shared folder.
inline void useTestHome(const QTemporaryDir &home)
{
    testenv::useHome(home.path());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("VANDREL_GOOGLE_BASE", "http://127.0.0.1:9");
}

// The shared settings of a student who has launched the application before
// and chosen nothing since.
inline void resetSharedSettings()
{
    if (auto defaults = vandrel::sharedDefaults()) {
        for (const QLatin1String key : vandrel::SharedKey::all)
            defaults->remove(key);
        defaults->setValue(vandrel::SharedKey::hasLaunchedBefore, true);
    }
}
