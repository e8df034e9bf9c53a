#pragma once

#include <QStringList>
#include <QtGlobal>

namespace testlog {

// Every message logged since the test last cleared it; `remember` is the
// handler to give `qInstallMessageHandler`.
inline QStringList messages;

inline void remember(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages.append(message);
}

} // namespace testlog
