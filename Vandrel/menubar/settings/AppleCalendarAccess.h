#pragma once

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/store/EventCache.h"
#include "platform/LocalCalendars.h"

#include <QColor>
#include <QList>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>

namespace vandrel::settings {

// The model behind the "Calendars on this computer" block: whether access
// was granted, the calendars grouped by account, the ticked set, and our own
// access prompt. The calendars are listed and grouped on the preparation
// thread, so that many of them never hold up the window.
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

    // What a listing reads, off the GUI thread.
    struct Sources {
        // The calendars under the root, listed once per change for every
        // window that shows them.
        std::shared_ptr<LocalItemsMemo> calendars = LocalItemsMemo::shared();
        // The cached items, whose calendar names tell the accounts from Google.
        std::function<QList<CalendarEvent>()> cachedItems = &EventStore::load;
    };

    explicit AppleCalendarAccess(QObject *parent = nullptr) : AppleCalendarAccess(Sources(), parent) {}
    explicit AppleCalendarAccess(Sources sources, QObject *parent = nullptr);
    ~AppleCalendarAccess() override;

    Access status() const { return m_status; }
    const QList<SourceGroup> &groups() const { return m_groups; }
    const QSet<QString> &selected() const { return m_selected; }
    std::optional<QString> error() const { return m_error; }
    QString root() const { return m_root; }
    // The calendars are being listed.
    bool isListing() const { return m_listing; }
    // The same while none are shown yet.
    bool isLoading() const { return m_listing && m_groups.isEmpty(); }

    // Re-reads the answer and the root, and lists the calendars again; a
    // listing under way serves, and the folders themselves are listed again
    // only after one of them changed. `changed` follows what it changes.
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
    // What the block shows changed: the answer, the folder, the calendars,
    // the loading state or the error.
    void changed();
    void selectedChanged();

private:
    void answered(std::optional<bool> allowed);
    void folderChanged();
    void startListing();
    static QCoro::Task<> takeWhenListed(QPointer<AppleCalendarAccess> self, quint64 listing,
                                        QFuture<QList<SourceGroup>> listed);
    void take(quint64 listing, const QList<SourceGroup> &groups);
    // What the block shows.
    struct Shown {
        Access status = Access::NotDetermined;
        QString root;
        QList<SourceGroup> groups; // shared, so compared at once while the same
        std::optional<QString> error;
        bool loading = false;
        friend bool operator==(const Shown &, const Shown &) = default;
    };
    Shown shown() const { return {m_status, m_root, m_groups, m_error, isLoading()}; }
    // Tells `changed` when what is shown differs from what was last told.
    void announce();

    Sources m_sources;
    Access m_status = Access::NotDetermined;
    QList<SourceGroup> m_groups;
    QSet<QString> m_selected;
    std::optional<QString> m_error;
    QString m_root;
    Prompt m_prompt;
    quint64 m_listings = 0; // started; only the last one's groups are taken
    bool m_listing = false;
    bool m_listAgain = false; // a folder changed while listing
    Shown m_announced;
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
