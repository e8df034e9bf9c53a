#pragma once

#include "Vandrel/menubar/settings/AppleCalendarAccess.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vandrel::settings {

// What the block shows for an access answer.
enum class CalendarFace { Invitation, Lists, Refused };
CalendarFace calendarFace(AppleCalendarService::Access status);

// The text under the lists when access was granted and the folder holds no calendar.
QString noCalendarsText(const QString &folder);

// The 4 by 14 colour bar in front of a calendar's title.
QPixmap calendarBar(const QColor &colour, qreal devicePixelRatio);

// The last block of Settings: the calendars on this computer, by account,
// with a tick each, or the invitation to allow reading them.
class AppleCalendarsSection : public QWidget
{
    Q_OBJECT

public:
    explicit AppleCalendarsSection(QWidget *parent = nullptr)
        : AppleCalendarsSection(AppleCalendarAccess::Sources(), parent)
    {
    }
    explicit AppleCalendarsSection(AppleCalendarAccess::Sources sources, QWidget *parent = nullptr);

    AppleCalendarAccess &access() { return m_access; }
    bool signedIn() const { return m_signedIn; }

    // Asks with a window-modal Allow / Don't Allow question on this window.
    void askForAccess(const QString &folder, AppleCalendarAccess::Answer answer);
    // Qt's own folder chooser, on this window.
    void chooseFolder();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What a face was built for: while it holds, a change of the calendars
    // builds their list again, not the face.
    struct FaceKey {
        CalendarFace face;
        QString root;
        std::optional<QString> error;
        friend bool operator==(const FaceKey &, const FaceKey &) = default;
    };

    void showAccess();
    void rebuild();
    void showCalendars();
    QWidget *calendarList(QWidget *parent);
    void retestSignIn();
    QWidget *listsFace();
    QWidget *invitationFace();
    QWidget *refusedFace();
    QWidget *loadingRow(QWidget *parent);
    QWidget *groupBlock(const AppleCalendarAccess::SourceGroup &group, QWidget *parent);
    QWidget *folderRow();
    void tick(const QString &id, bool on);
    // The boxes after a change of the ticked set, without building them again.
    void showTicks();

    AppleCalendarAccess m_access;
    bool m_signedIn = false;
    QLabel *m_hint;
    QVBoxLayout *m_faceHolder;
    QWidget *m_face = nullptr;
    QWidget *m_calendars = nullptr; // the lists face's calendars
    std::optional<FaceKey> m_built;
};

} // namespace vandrel::settings
