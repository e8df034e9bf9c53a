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
    explicit AppleCalendarsSection(QWidget *parent = nullptr);

    AppleCalendarAccess &access() { return m_access; }
    bool signedIn() const { return m_signedIn; }

    // Asks with a window-modal Allow / Don't Allow question on this window.
    void askForAccess(const QString &folder, AppleCalendarAccess::Answer answer);
    // Qt's own folder chooser, on this window.
    void chooseFolder();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void retestSignIn();
    QWidget *listsFace();
    QWidget *invitationFace();
    QWidget *refusedFace();
    QWidget *groupBlock(const AppleCalendarAccess::SourceGroup &group);
    QWidget *folderRow();
    void tick(const QString &id, bool on);

    AppleCalendarAccess m_access;
    bool m_signedIn = false;
    QLabel *m_hint;
    QVBoxLayout *m_faceHolder;
    QWidget *m_face = nullptr;
};

} // namespace vandrel::settings
