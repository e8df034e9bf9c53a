#pragma once

#include <QCoroTask>
#include <QObject>

namespace vandrel::settings {

// The application's own answer to a sign-out from Settings, with or without
// a main window, and the only one that empties the cache: the cached
// timetable is emptied once and the widgets reload, so that nothing keeps
// showing the signed-out student's classes. The windows follow the cache;
// the application reloads its tray model on cleared().
class SignOutCleanup : public QObject
{
    Q_OBJECT

public:
    explicit SignOutCleanup(QObject *parent = nullptr);

Q_SIGNALS:
    void cleared();

private:
    QCoro::Task<> signedOut();
};

} // namespace vandrel::settings
