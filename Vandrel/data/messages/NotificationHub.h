#pragma once

#include <QLatin1String>
#include <QObject>

namespace vandrel {

// The process-wide notifications between windows that do not know each other:
// Settings and the course sheets post, the main windows and the tray observe.
class NotificationHub : public QObject
{
    Q_OBJECT
public:
    static NotificationHub &instance();

    static constexpr QLatin1String signedOutName{"VandrelSignedOut"};
    static constexpr QLatin1String eventsChangedName{"VandrelEventsChanged"};
    static constexpr QLatin1String appleCalendarSelectionChangedName{"AppleCalendarSelectionChanged"};

Q_SIGNALS:
    // `everywhere`: the sign-out also revoked the grant at Google.
    void signedOut(bool everywhere);
    void eventsChanged();
    void appleCalendarSelectionChanged();

private:
    NotificationHub() = default;
};

} // namespace vandrel
