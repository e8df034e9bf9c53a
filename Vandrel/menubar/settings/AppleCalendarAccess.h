#pragma once

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/model/EventModel.h"
#include "platform/LocalCalendars.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class LocalCalendarWatcher;
}

namespace vandrel::settings {

// The model behind the "Calendars on this computer" block: whether access
// was granted, the calendars grouped by account, the ticked set, and our own
// access prompt.
class AppleCalendarAccess : public QObject
{
    Q_OBJECT

public:
    using Access = AppleCalendarService::Access;

    struct Item {
        QString id;
        QString title;
        QColor colour; // invalid when the calendar has none
        bool fromGoogle = false;

        friend bool operator==(const Item &, const Item &) = default;
    };

    struct SourceGroup {
        QString id;   // the account folder, or "other"
        QString name; // the account folder, or "Other"
        QList<Item> items;

        friend bool operator==(const SourceGroup &, const SourceGroup &) = default;
    };

    // Asks the student whether the calendars in `folder` may be read and
    // calls `answer` once with their choice, or with none when the question
    // went away unanswered.
    using Answer = std::function<void(std::optional<bool> allowed)>;
    using Prompt = std::function<void(const QString &folder, Answer answer)>;

    explicit AppleCalendarAccess(QObject *parent = nullptr);
    ~AppleCalendarAccess() override;

    Access status() const { return m_status; }
    const QList<SourceGroup> &groups() const { return m_groups; }
    const QSet<QString> &selected() const { return m_selected; }
    std::optional<QString> error() const { return m_error; }
    QString root() const { return m_root; }

    // Re-reads the answer, the root and the calendars.
    void reload();
    // Asks with the prompt (accessPromptShowing is set meanwhile), keeps the
    // answer in the shared settings, then reloads.
    void requestAccess();
    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    // Saves the set, announces it on the hub and, when the widgets show these
    // calendars, asks the widgets to reload; also when the set did not change.
    void setSelected(const QSet<QString> &ids);
    // Keeps a new calendar folder and reads it.
    void setRoot(const QString &root);

Q_SIGNALS:
    void changed();

private:
    void answered(std::optional<bool> allowed);

    Access m_status = Access::NotDetermined;
    QList<SourceGroup> m_groups;
    QSet<QString> m_selected;
    std::optional<QString> m_error;
    QString m_root;
    std::shared_ptr<platform::LocalCalendarWatcher> m_watcher;
    Prompt m_prompt;
};

// The lower-cased calendar names of the cached Google items and the account e-mail.
QSet<QString> googleNames(const QList<CalendarEvent> &cached, const std::optional<QString> &email);
// An account is from Google when its name says so, or when its name or the
// title of any of its calendars is one of the Google names.
bool isFromGoogle(const QString &name, const QStringList &titles, const QSet<QString> &names);
// One group per account (calendars without one under "other"), items by
// title; groups not from Google first, then by name.
QList<AppleCalendarAccess::SourceGroup> buildGroups(const QList<platform::LocalCalendar> &calendars,
                                                    const QSet<QString> &names);

} // namespace vandrel::settings
