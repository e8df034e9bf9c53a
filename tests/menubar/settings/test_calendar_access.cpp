// The calendars on this computer in Settings: groups by account and the
// Google verdict on a fixture tree, the ticked set, our access prompt, the
// rescan on changes, and the block's faces.
#include "SettingsTestSupport.h"

#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/menubar/settings/AppleCalendarsSection.h"
#include "Vandrel/menubar/settings/SettingsFlags.h"
#include "common/CountedReads.h"
#include "common/ManyCalendars.h"
#include "localcal/CalendarFixture.h"
#include "platform/MemorySecretStore.h"
#include "common/Keychain.h"
#include "common/ShownText.h"

#include <QAccessible>
#include <QCheckBox>
#include <QKeySequence>
#include <QDir>
#include <QRegularExpression>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using namespace vandrel::settings;
using Access = AppleCalendarService::Access;

// Registers the access enum with Qt's meta-type system, which addColumn<Access> and QFETCH(Access,
// ...) in the data-driven tests below need.
Q_DECLARE_METATYPE(Access)

namespace {

// "name(id) from Google: title, title" per group, in order.
QStringList describe(const QList<AppleCalendarAccess::SourceGroup> &groups)
{
    QStringList lines;
    for (const AppleCalendarAccess::SourceGroup &group : groups) {
        QStringList titles;
        bool google = false;
        for (const AppleCalendarAccess::Item &item : group.items) {
            titles.append(item.title);
            // Each item overwrites the flag, so the line reflects the last item's fromGoogle. For
            // a group "uni" with items Clubs and Timetable, both marked, the result is "uni(uni)
            // from Google: Clubs, Timetable".
            google = item.fromGoogle;
        }
        // The name and id are printed separately, so the expected rows also pin which id a group
        // gets. For example, depth-1 calendars appear as "Other(other)".
        lines.append(QStringLiteral("%1(%2)%3: %4")
                         .arg(group.name, group.id, google ? QStringLiteral(" from Google") : QString(),
                              titles.join(QStringLiteral(", "))));
    }
    return lines;
}

// Waits until the calendars are listed.
bool listed(const AppleCalendarAccess &access)
{
    // QTest::qWaitFor spins the event loop until the lambda is true or its default timeout runs
    // out. False means the listing was still running at the timeout.
    return QTest::qWaitFor([&access] { return !access.isListing(); });
}

// The calendars the block shows with a tick box.
qsizetype shownCalendars(const QWidget &section)
{
    // Matches check boxes by an objectName that starts with "calendar:", searched recursively
    // through the section's children.
    const QList<QCheckBox *> boxes = section.findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^calendar:")));
    // Only visible boxes count, so boxes that exist but are hidden do not inflate the total.
    return std::count_if(boxes.cbegin(), boxes.cend(), [](const QCheckBox *box) { return box->isVisible(); });
}

// Builds a one-hour cached event. Of its fields, the groups test relies only on calendarName and
// on whether it is marked as coming from this computer.
CalendarEvent cachedItem(const QString &calendarName, bool local)
{
    CalendarEvent item;
    item.id = QStringLiteral("id-") + calendarName;
    item.title = QStringLiteral("Lecture");
    item.start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    item.end = item.start.addSecs(3600);
    item.isAllDay = false;
    item.calendarName = calendarName;
    // Only local items set appleCalendar; Google items keep the field's default. The "names of
    // local items are not Google's" row depends on this difference.
    if (local)
        item.appleCalendar = true;
    return item;
}

} // namespace

// Each test starts from a fresh temporary home, calendar fixture tree and in-memory secret store,
// all built in init and torn down in cleanup.
class TestCalendarAccess : public QObject
{
    Q_OBJECT

    std::unique_ptr<settingstest::TempHome> m_home;
    // Its root is stored as the local calendar root, so every access model and section in a test
    // reads this tree.
    std::unique_ptr<CalendarFixture> m_tree;
    // Handed to GoogleToken in init, so signIn writes the refresh token here rather than to a real
    // keychain.
    std::unique_ptr<platform::MemorySecretStore> m_store;

    // QVERIFY inside this void helper records the failure and returns from the helper only. The
    // calling test goes on after it.
    void setShared(QLatin1String key, const QJsonValue &value)
    {
        auto defaults = sharedDefaults();
        QVERIFY(defaults);
        QVERIFY(defaults->setValue(key, value));
    }

    // Having a stored refresh token is what the tests treat as signed in. The faces test shows the
    // sign-in hint and a disabled block when this is not called.
    void signIn()
    {
        keychaintest::storeRefreshToken(*m_store, QStringLiteral("token"));
    }

    // Adds calendars given as "account/folder" or "folder", with "=title" for a display name.
    void addCalendars(const QStringList &specs)
    {
        // Example: "uni/tt=Timetable" gives path "uni/tt" and title "Timetable", while "holidays"
        // gives path "holidays" with an empty title. Text after a second '=' is ignored.
        for (const QString &entry : specs) {
            const QStringList parts = entry.split(QLatin1Char('='));
            // Every calendar gets the same colour, since none of the checks here depend on it.
            m_tree->addCalendar(parts[0], parts.size() > 1 ? parts[1] : QString(), QStringLiteral("#3366cc"));
        }
    }

private Q_SLOTS:
    // Runs before every test function and before every data row, so no state carries from one row
    // to the next.
    void init()
    {
        m_home = std::make_unique<settingstest::TempHome>();
        m_tree = std::make_unique<CalendarFixture>();
        m_store = std::make_unique<platform::MemorySecretStore>();
        // The store is installed before any code reads the token, so signIn and
        // GoogleToken::deleteKeychain act on this test's store.
        GoogleToken::setSecretStore(m_store.get());
        setShared(SharedKey::hasLaunchedBefore, true);
        // Points the services at the fixture tree, so listings and the folder label show
        // m_tree->root().
        setShared(SharedKey::localCalendarRoot, m_tree->root());
        // Clears the process-wide prompt flag. Several tests assert it is false after an answer,
        // and a test that failed mid-prompt could leave it set.
        setAccessPromptShowing(false);
    }

    // Undoes init in reverse order.
    void cleanup()
    {
        // GoogleToken is detached from the store before the store is destroyed, so it never holds
        // a pointer to a freed store.
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_tree.reset();
        m_home.reset();
    }

    // In the expected rows, the "Other" group and accounts not marked from Google come first, by
    // name. Google-marked groups follow.
    void groups_data()
    {
        QTest::addColumn<QStringList>("calendars");
        QTest::addColumn<QStringList>("cachedGoogle"); // calendar names of cached Google items
        QTest::addColumn<QStringList>("cachedLocal");  // the same of items from this computer
        QTest::addColumn<QString>("email");
        QTest::addColumn<QStringList>("groups");

        // "holidays" sits at depth 1, so it lands in "Other" with id "other". An account named
        // "google" is marked from Google by its name alone.
        QTest::newRow("accounts and depth-1 calendars")
            << QStringList{"work/outlook", "google/personal", "holidays"} << QStringList() << QStringList() << QString()
            << QStringList{"Other(other): holidays", "work(work): outlook", "google(google) from Google: personal"};
        // The account matches the saved Google e-mail when case is ignored, which marks it. "zoo"
        // still sorts ahead of it.
        QTest::newRow("account named like the e-mail, any case")
            << QStringList{"Ada@School.example/class", "zoo/x"} << QStringList() << QStringList()
            << "ada@school.EXAMPLE"
            << QStringList{"zoo(zoo): x", "Ada@School.example(Ada@School.example) from Google: class"};
        // "Timetable" matches the cached Google calendar "timetable" when case is ignored. This
        // marks the whole "uni" group, including Clubs, and titles sort Clubs before Timetable.
        QTest::newRow("a calendar named like a cached Google calendar")
            << QStringList{"uni/tt=Timetable", "uni/clubs=Clubs", "home/family"} << QStringList{"timetable"}
            << QStringList() << QString()
            << QStringList{"home(home): family", "uni(uni) from Google: Clubs, Timetable"};
        // Here the account name, not a calendar title, matches a cached Google calendar name,
        // compared without case.
        QTest::newRow("an account named like a cached Google calendar")
            << QStringList{"Music Dept/a", "b/c"} << QStringList{"MUSIC DEPT"} << QStringList() << QString()
            << QStringList{"b(b): c", "Music Dept(Music Dept) from Google: a"};
        // The same name as in the Timetable row, but the cached item has appleCalendar set, so
        // "uni" stays unmarked.
        QTest::newRow("names of local items are not Google's")
            << QStringList{"uni/tt=Timetable"} << QStringList() << QStringList{"Timetable"} << QString()
            << QStringList{"uni(uni): Timetable"};
        // "GMail" and "my GOOGLE" are both marked by their names in any case, and "alpha" leads as
        // the only unmarked account.
        QTest::newRow("GMail, any case") << QStringList{"GMail/inbox", "my GOOGLE/x", "alpha/y"} << QStringList()
                                         << QStringList() << QString()
                                         << QStringList{"alpha(alpha): y", "GMail(GMail) from Google: inbox",
                                                        "my GOOGLE(my GOOGLE) from Google: x"};
        // Titles sort with numbers by value and case ignored: Bravo, cal 2, Cal 9, Cal 10, not the
        // plain string order that puts "Cal 10" before "Cal 9".
        QTest::newRow("numbers by value, case ignored")
            << QStringList{"c10=Cal 10", "c9=Cal 9", "c2=cal 2", "b=Bravo"} << QStringList() << QStringList()
            << QString() << QStringList{"Other(other): Bravo, cal 2, Cal 9, Cal 10"};
        // An empty tree gives no groups at all, not an empty "Other" group.
        QTest::newRow("no calendars") << QStringList() << QStringList() << QStringList() << QString() << QStringList();
    }

    void groups()
    {
        QFETCH(QStringList, calendars);
        QFETCH(QStringList, cachedGoogle);
        QFETCH(QStringList, cachedLocal);
        QFETCH(QString, email);
        QFETCH(QStringList, groups);
        addCalendars(calendars);
        QList<CalendarEvent> cached;
        for (const QString &name : cachedGoogle)
            cached.append(cachedItem(name, false));
        for (const QString &name : cachedLocal)
            cached.append(cachedItem(name, true));
        // The cache is written before the model is built, so the cached Google calendar names are
        // in place when it lists.
        QVERIFY(EventStore::save(cached));
        // The e-mail is stored only for rows that give one, so other rows cannot match an account
        // by e-mail.
        if (!email.isEmpty())
            setShared(SharedKey::googleAccountEmail, email);
        // Access must be granted, or the model lists nothing (see noGroupsWithoutAccess).
        AppleCalendarService::saveAccess(Access::Granted);

        AppleCalendarAccess access;
        // The listing finishes later than construction, so groups() is read only after the wait.
        QVERIFY(listed(access));
        QCOMPARE(describe(access.groups()), groups);
    }

    // Without access nothing is listed, whatever the folder holds.
    void noGroupsWithoutAccess_data()
    {
        QTest::addColumn<bool>("asked");
        QTest::newRow("not asked") << false;
        QTest::newRow("refused") << true;
    }

    void noGroupsWithoutAccess()
    {
        QFETCH(bool, asked);
        addCalendars({"work/outlook"});
        // Nothing is saved for "not asked", so the status stays NotDetermined from the fresh home
        // built in init.
        if (asked)
            AppleCalendarService::saveAccess(Access::Denied);
        AppleCalendarAccess access;
        QCOMPARE(access.status(), asked ? Access::Denied : Access::NotDetermined);
        // Checked at once with no wait: without access, no listing fills the groups later.
        QVERIFY(access.groups().isEmpty());
    }

    // Ticking a calendar in the block saves the set, tells the windows once
    // and the widget once.
    void tickingSavesAndAnnounces()
    {
        // Signing in is needed for the box to be enabled, because the block is disabled while
        // signed out.
        signIn();
        addCalendars({"work/outlook", "google/personal", "holidays"});
        AppleCalendarService::saveAccess(Access::Granted);
        // Counts widget reload requests from this point, so only the tick below is counted.
        settingstest::ReloadCounter widget;
        QSignalSpy announced(&NotificationHub::instance(), &NotificationHub::appleCalendarSelectionChanged);

        AppleCalendarsSection section;
        section.show();
        QVERIFY(listed(section.access()));
        QStringList names;
        for (const AppleCalendarAccess::SourceGroup &group : section.access().groups())
            names.append(group.name);
        // The same order as the first groups row: Other, then work, then the Google-marked
        // "google".
        QCOMPARE(names, (QStringList{"Other", "work", "google"}));
        // A box's objectName is "calendar:" followed by the calendar's path in the tree.
        auto *box = section.findChild<QCheckBox *>(QStringLiteral("calendar:work/outlook"));
        QVERIFY(box);
        QVERIFY(box->isEnabled());
        box->click();

        // The saved set holds exactly the one id ticked, since nothing was selected before.
        QCOMPARE(sharedDefaults()->stringListValue(SharedKey::appleCalendarIDs), QStringList{"work/outlook"});
        QCOMPARE(announced.size(), 1);
        QCOMPARE(widget.count(), 1);
        QVERIFY(section.findChild<QCheckBox *>(QStringLiteral("calendar:work/outlook"))->isChecked());
    }

    // An assignment of the same set still saves, announces and reloads the
    // widget when the widget shows these calendars.
    void sameSetStillSaves_data()
    {
        QTest::addColumn<bool>("inWidgets");
        QTest::newRow("widget switch on") << true;
        QTest::newRow("widget switch off") << false;
    }

    void sameSetStillSaves()
    {
        QFETCH(bool, inWidgets);
        // Seeded before the model is built, so the model starts with {"a"}.
        setShared(SharedKey::appleCalendarIDs, QJsonArray{QStringLiteral("a")});
        setShared(SharedKey::appleCalendarsInWidgets, inWidgets);
        settingstest::ReloadCounter widget;
        AppleCalendarAccess access;
        QCOMPARE(access.selected(), QSet<QString>{QStringLiteral("a")});
        // Changed behind the model's back: the assignment writes its own set again.
        setShared(SharedKey::appleCalendarIDs, QJsonArray{QStringLiteral("b")});
        // Spying starts after the setup writes, so only the assignment below is counted.
        QSignalSpy announced(&NotificationHub::instance(), &NotificationHub::appleCalendarSelectionChanged);

        access.setSelected(access.selected());

        // The model writes its own set, {"a"}, over the outside "b". An assignment equal to the
        // model's set is therefore not skipped.
        QCOMPARE(sharedDefaults()->stringListValue(SharedKey::appleCalendarIDs), QStringList{"a"});
        QCOMPARE(announced.size(), 1);
        // The reload is requested only when the widget shows these calendars; the announcement
        // happens either way.
        QCOMPARE(widget.count(), inWidgets ? 1 : 0);
    }

    void prompt_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<Access>("status");
        // 1 is the single "work" group of the fixture; a refusal lists nothing.
        QTest::addColumn<int>("groupCount");
        QTest::newRow("allowed") << true << Access::Granted << 1;
        QTest::newRow("refused") << false << Access::Denied << 0;
    }

    void prompt()
    {
        QFETCH(bool, allow);
        QFETCH(Access, status);
        QFETCH(int, groupCount);
        addCalendars({"work/outlook"});
        AppleCalendarAccess access;
        QString askedFolder;
        bool flagWhileAsking = false;
        AppleCalendarAccess::Answer answer;
        // Stands in for the dialog. It records the folder shown and whether the flag was already
        // set, and keeps the answer callback so the test can reply later, as a user would.
        access.setPrompt([&](const QString &folder, AppleCalendarAccess::Answer reply) {
            askedFolder = folder;
            flagWhileAsking = accessPromptShowing();
            answer = std::move(reply);
        });

        access.requestAccess();
        // A non-empty callback shows that requestAccess called the prompt before returning.
        QVERIFY(answer);
        QCOMPARE(askedFolder, m_tree->root());
        QVERIFY(flagWhileAsking);
        QVERIFY(accessPromptShowing());
        // Answering triggers a listing when access is allowed, hence the wait below.
        answer(allow);
        QVERIFY(listed(access));

        QVERIFY(!accessPromptShowing());
        QCOMPARE(access.status(), status);
        // The answer is kept both by the model and in the service's saved state.
        QCOMPARE(AppleCalendarService::access(), status);
        QCOMPARE(access.groups().size(), groupCount);
        QCOMPARE(access.error(), std::nullopt);
    }

    // The block went away while the prompt was up: the flag is still cleared.
    void answerAfterTheModelIsGone()
    {
        // Declared outside the block so the callback outlives the model that created it.
        AppleCalendarAccess::Answer answer;
        {
            AppleCalendarAccess access;
            // Capturing answer by reference is valid because answer lives in the enclosing scope.
            access.setPrompt([&](const QString &, AppleCalendarAccess::Answer reply) { answer = std::move(reply); });
            access.requestAccess();
        }
        // The flag stays set after the model is destroyed, until the answer comes in.
        QVERIFY(accessPromptShowing());
        // Calling the answer after its model is gone must still clear the flag.
        answer(true);
        QVERIFY(!accessPromptShowing());
    }

    // Settings closed under the question: no answer is kept, the flag is cleared.
    void questionClosedWithSettings()
    {
        signIn();
        // Built on the heap so that deleting it mimics Settings closing, with the section and
        // dialog deleted as its children.
        auto *window = new QWidget;
        auto *section = new AppleCalendarsSection(window);
        window->show();
        // With no saved access the invitation face shows, and it carries the requestAccess button.
        section->findChild<QPushButton *>(QStringLiteral("requestAccess"))->click();
        // The real dialog is a QMessageBox named "accessPrompt" under the window, not the injected
        // prompt used in the prompt test.
        QVERIFY(window->findChild<QMessageBox *>(QStringLiteral("accessPrompt")));
        QVERIFY(accessPromptShowing());
        delete window;
        QVERIFY(!accessPromptShowing());
        // Closing gives no answer, so nothing is saved and the next open asks again.
        QCOMPARE(AppleCalendarService::access(), Access::NotDetermined);
    }

    // A change in the folder rescans once, and only once for a burst.
    void changeRescansOnce()
    {
        addCalendars({"work/outlook"});
        AppleCalendarService::saveAccess(Access::Granted);
        AppleCalendarAccess access;
        QVERIFY(listed(access));
        // Spying starts after the first listing, so only rescans caused by the writes below are
        // counted.
        QSignalSpy changed(&access, &AppleCalendarAccess::changed);
        m_tree->addCalendar(QStringLiteral("work/teams"), QStringLiteral("teams"));
        // A second write right after the first makes a burst, which must still give only one
        // rescan.
        m_tree->write(QStringLiteral("work/teams/a.ics"), CalendarFixture::calendarText({}));
        QTRY_COMPARE(changed.size(), 1);
        // Waits past the burst to catch any late second signal before counting again.
        QTest::qWait(500);
        QCOMPARE(changed.size(), 1);
        // The new calendar joins the existing "work" group rather than forming a new one.
        QCOMPARE(describe(access.groups()), QStringList{"work(work): outlook, teams"});
    }

    // Many calendars are listed, and the cache read, away from the GUI
    // thread and once per change: not again at the showing, at an
    // activation or for the second notice of one change.
    void manyCalendarsListedOncePerChange()
    {
        signIn();
        AppleCalendarService::saveAccess(Access::Granted);
        // 500 calendars, enough for a listing that takes real time.
        testing_support::writeManyCalendars(m_tree->root(), 500);
        // Records how many listings and cache reads happen, and whether any ran on the GUI thread.
        testing_support::CountedReads reads;
        // The section is built on the counting sources, so every read it makes is counted.
        AppleCalendarsSection section({reads.memo(), reads.cache()});
        section.show();
        // An activation arrives while the first listing runs and must not start a second one.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(listed(section.access()));
        QCOMPARE(shownCalendars(section), 500);
        QCOMPARE(reads.listings(), 1);
        QCOMPARE(reads.cacheReads(), 1);

        // A write into the tree is a change, so exactly one more listing and cache read must
        // follow.
        m_tree->write(QStringLiteral("course-7/more.ics"), CalendarFixture::calendarText({}));
        QTRY_COMPARE(reads.listings(), 2);
        // Waits long enough for a duplicate notice of the same change to show up if one came.
        QTest::qWait(500);
        QVERIFY(listed(section.access()));
        QCOMPARE(reads.listings(), 2);
        QCOMPARE(reads.cacheReads(), 2);

        // Nothing changed: the calendars listed serve (the cache is read,
        // decoded only when its bytes changed).
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(listed(section.access()));
        QCOMPARE(reads.listings(), 2);
        // Covers every listing and read made during the test.
        QVERIFY(!reads.anyOnGuiThread());
    }

    // While the calendars are listed, the block shows that it loads and
    // takes keys; the switch keeps the keyboard when the lists come in.
    void answersKeysWhileListing()
    {
        signIn();
        AppleCalendarService::saveAccess(Access::Granted);
        testing_support::writeManyCalendars(m_tree->root(), 500);
        // The test relies on the listing staying unfinished until reads.release() below, so the
        // loading state can be examined.
        testing_support::CountedReads reads(true);
        AppleCalendarsSection section({reads.memo(), reads.cache()});
        section.show();
        QVERIFY(section.access().isLoading());
        // While listing, the section shows a "loadingCalendars" placeholder that goes away once
        // the lists arrive.
        QVERIFY(section.findChild<QWidget *>(QStringLiteral("loadingCalendars")));
        section.resize(380, section.sizeHint().height());
        QDir().mkpath(QStringLiteral(VANDREL_SCREENSHOT_DIR));
        // Saves a picture of the loading state at width 380 into the build's screenshot folder.
        QVERIFY(section.grab().save(QStringLiteral(VANDREL_SCREENSHOT_DIR "/calendars-loading.png")));
        // QPointer turns null if the switch is deleted, so the later check catches a switch
        // rebuilt when the lists arrive.
        QPointer<QCheckBox> toggle = section.findChild<QCheckBox *>(QStringLiteral("showInWidgets"));
        // The switch starts checked, as the widget switch does in the other tests.
        QVERIFY(toggle && toggle->isChecked());
        toggle->setFocus();

        // Posted, so that only an event loop that turns takes them.
        QCoreApplication::postEvent(toggle, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(toggle, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
        // QTRY_VERIFY turns the event loop, which delivers the posted keys while the listing still
        // runs.
        QTRY_VERIFY(!toggle->isChecked());
        QVERIFY(section.access().isLoading());
        // The key press neither finished nor restarted the listing.
        QCOMPARE(reads.listings(), 1);

        reads.release();
        QVERIFY(listed(section.access()));
        // Boxes appear only after the lists are built, hence the retrying compare.
        QTRY_COMPARE(shownCalendars(section), 500);
        QVERIFY(!section.findChild<QWidget *>(QStringLiteral("loadingCalendars")));
        QVERIFY(toggle);
        QVERIFY(!toggle->isChecked());
        // The flip made during loading was saved and survived the arrival of the lists.
        QCOMPARE(AppleCalendarService::showInWidgets(), false);
    }

    // Another folder is kept, read and watched.
    void changeFolder()
    {
        addCalendars({"work/outlook"});
        AppleCalendarService::saveAccess(Access::Granted);
        // A second fixture tree, separate from m_tree.
        CalendarFixture other;
        other.addCalendar(QStringLiteral("school/maths"), QStringLiteral("maths"));
        AppleCalendarsSection section;
        section.show();

        // The new root is saved and listed, and only its calendars are shown.
        section.access().setRoot(other.root());
        QVERIFY(listed(section.access()));
        QCOMPARE(sharedDefaults()->stringValue(SharedKey::localCalendarRoot), other.root());
        QCOMPARE(describe(section.access().groups()), QStringList{"school(school): maths"});
        // The label updates after the listing, so the retrying compare is used.
        QTRY_COMPARE(section.findChild<QLabel *>(QStringLiteral("calendarFolder"))->text(),
                     QStringLiteral("Folder: ") + other.root());

        QSignalSpy changed(&section.access(), &AppleCalendarAccess::changed);
        // A change in the new folder reaches the model, so the new root is watched as well as
        // read.
        other.addCalendar(QStringLiteral("school/art"), QStringLiteral("art"));
        QTRY_COMPARE(changed.size(), 1);

        // The chooser is Qt's own and stands on the block's window.
        section.chooseFolder();
        auto *chooser = section.window()->findChild<QFileDialog *>(QStringLiteral("folderChooser"));
        QVERIFY(chooser);
        // Qt's own dialog is a real child widget, which lets findChild find it by name.
        QVERIFY(chooser->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(chooser->parentWidget(), section.window());
        // Closes the chooser without picking, so nothing is changed.
        chooser->reject();
    }

    void faces_data()
    {
        QTest::addColumn<Access>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("withCalendars");
        QTest::addColumn<QString>("face");
        QTest::newRow("not asked") << Access::NotDetermined << true << true << "invitationFace";
        QTest::newRow("refused") << Access::Denied << true << true << "refusedFace";
        QTest::newRow("granted") << Access::Granted << true << true << "listsFace";
        // Granted with an empty tree still shows the lists face, with the "noCalendars" label on
        // it.
        QTest::newRow("granted, no calendars") << Access::Granted << true << false << "listsFace";
        // Signing out does not change which face shows. It disables the block and shows the hint
        // instead.
        QTest::newRow("granted, signed out") << Access::Granted << false << true << "listsFace";
        QTest::newRow("not asked, signed out") << Access::NotDetermined << false << true << "invitationFace";
    }

    void faces()
    {
        QFETCH(Access, status);
        QFETCH(bool, signedIn);
        QFETCH(bool, withCalendars);
        QFETCH(QString, face);
        if (withCalendars)
            addCalendars({"work/outlook", "google/personal"});
        // NotDetermined is produced by saving nothing, since init starts from a fresh home.
        if (status != Access::NotDetermined)
            AppleCalendarService::saveAccess(status);
        if (signedIn)
            signIn();

        AppleCalendarsSection section;
        section.show();
        QVERIFY(listed(section.access()));
        // Exactly one face is visible. A face that is missing counts as not visible.
        for (const char *name : {"invitationFace", "refusedFace", "listsFace"}) {
            auto *shown = section.findChild<QWidget *>(QString::fromLatin1(name));
            QCOMPARE(shown && shown->isVisible(), face == QLatin1String(name));
        }
        QCOMPARE(section.findChild<QLabel *>(QStringLiteral("signInHint"))->isVisible(), !signedIn);
        QCOMPARE(section.findChild<QWidget *>(QStringLiteral("calendarFace"))->isEnabled(), signedIn);

        auto *empty = section.findChild<QLabel *>(QStringLiteral("noCalendars"));
        // The label may not exist at all, so a null pointer counts as not shown.
        QCOMPARE(empty != nullptr && empty->isVisible(), status == Access::Granted && !withCalendars);
        if (empty)
            QCOMPARE(empty->text(), QStringLiteral("No calendars found in %1.").arg(m_tree->root()));
        const bool listsGoogle = status == Access::Granted && withCalendars;
        // "google/personal" gives one Google-marked group, so exactly one visible warning is
        // expected when the lists are shown.
        const QList<QWidget *> warnings = section.findChildren<QWidget *>(QStringLiteral("fromGoogleWarning"));
        QCOMPARE(std::count_if(warnings.cbegin(), warnings.cend(), [](const QWidget *w) { return w->isVisible(); }),
                 listsGoogle ? 1 : 0);
        QCOMPARE(section.findChild<QLabel *>(QStringLiteral("calendarFolder"))->text(),
                 QStringLiteral("Folder: ") + m_tree->root());
        // Calendars are named as their folders name them; our own words name no other vendor.
        const QRegularExpression vendor(QStringLiteral("\\b(Apple|Outlook|iCloud|Thunderbird)\\b"));
        for (const QLabel *label : section.findChildren<QLabel *>())
            QVERIFY2(!label->isVisible() || !vendor.match(label->text()).hasMatch(), qPrintable(label->text()));

        section.resize(380, section.sizeHint().height());
        const QString folder = QStringLiteral(VANDREL_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        // Runs of non-word characters in the tag become "-": "granted, no calendars" gives
        // "calendars-granted-no-calendars.png".
        const QString name = QString::fromUtf8(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-"));
        QVERIFY(section.grab().save(folder + QStringLiteral("/calendars-") + name + QStringLiteral(".png")));
    }

    // A calendar's and an account's names as their folders give them: each
    // check box and group shows them as written, and "&" marks no shortcut.
    void namesAreShownAsWritten_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("name");
        QTest::newRow("ampersands") << QStringLiteral("R&D") << QStringLiteral("Work & School");
        QTest::newRow("a shortcut's look") << QStringLiteral("uni") << QStringLiteral("Q&A & review");
        QTest::newRow("doubled, and last") << QStringLiteral("a&&b") << QStringLiteral("R&&D &");
        QTest::newRow("markup") << QStringLiteral("<b>x") << QStringLiteral("<b>x</b> &amp; <i>y</i>");
    }

    void namesAreShownAsWritten()
    {
        QFETCH(QString, account);
        QFETCH(QString, name);
        // The name becomes the calendar's title under the account folder, so both strings reach
        // the section as folder data.
        m_tree->addCalendar(account + QStringLiteral("/cal"), name, QStringLiteral("#3366cc"));
        AppleCalendarService::saveAccess(Access::Granted);
        signIn();
        AppleCalendarsSection section;
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QVERIFY(listed(section.access()));
        auto *box = section.findChild<QCheckBox *>(QStringLiteral("calendar:") + account + QStringLiteral("/cal"));
        QVERIFY(box);
        // The box text may carry escaping, so it is compared after shown::withoutMnemonics is
        // applied.
        QCOMPARE(shown::withoutMnemonics(box->text()), name);
        // An empty mnemonic means no "&" in the text marks a keyboard shortcut.
        QVERIFY(QKeySequence::mnemonic(box->text()).isEmpty());
        // Screen readers must get the name exactly as written.
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), name);
        // A group's objectName is "group:" followed by the account name.
        auto *group = section.findChild<QWidget *>(QStringLiteral("group:") + account);
        QVERIFY(group);
        const QList<QLabel *> labels = group->findChildren<QLabel *>();
        // Some label in the group must show the account, read through shown::labelText.
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [&](const QLabel *label) { return shown::labelText(*label) == account; }));
        // Only the "ampersands" row saves a screenshot.
        if (QTest::currentDataTag() == QByteArray("ampersands")) {
            section.resize(380, section.sizeHint().height());
            QDir().mkpath(QStringLiteral(VANDREL_SCREENSHOT_DIR));
            QVERIFY(section.grab().save(QStringLiteral(VANDREL_SCREENSHOT_DIR "/calendars-work-and-school.png")));
        }
    }

    // "Allow Access…" on the refused face asks again with our own question.
    void allowAccessAsksAgain()
    {
        signIn();
        addCalendars({"work/outlook"});
        // A saved refusal shows the refused face, whose requestAccess button asks again.
        AppleCalendarService::saveAccess(Access::Denied);
        // The window is on the stack, and the section, as its child, is deleted with it at the
        // end.
        QWidget window;
        auto *section = new AppleCalendarsSection(&window);
        window.show();

        section->findChild<QPushButton *>(QStringLiteral("requestAccess"))->click();
        auto *box = window.findChild<QMessageBox *>(QStringLiteral("accessPrompt"));
        QVERIFY(box);
        // Window-modal, so it blocks only the window it stands on.
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QVERIFY(box->text().contains(m_tree->root()));
        QVERIFY(accessPromptShowing());
        // Escape picks "Don't Allow", so dismissing the question refuses.
        QCOMPARE(box->escapeButton()->text(), QStringLiteral("Don't Allow"));
        // The exact text compare picks "Allow" and never "Don't Allow".
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("Allow"))
                button->click();
        }
        QVERIFY(!accessPromptShowing());
        QCOMPARE(AppleCalendarService::access(), Access::Granted);
        // The listing runs after the answer, so the box appears only later.
        QTRY_VERIFY(section->findChild<QCheckBox *>(QStringLiteral("calendar:work/outlook")));
    }

    // Each flip of the widget switch asks the widget to reload once.
    void widgetSwitchReloads()
    {
        signIn();
        AppleCalendarService::saveAccess(Access::Granted);
        settingstest::ReloadCounter widget;
        AppleCalendarsSection section;
        section.show();
        auto *toggle = section.findChild<QCheckBox *>(QStringLiteral("showInWidgets"));
        // The switch starts checked; each click below flips it and saves the new value.
        QVERIFY(toggle->isChecked());
        toggle->click();
        QCOMPARE(AppleCalendarService::showInWidgets(), false);
        // One reload per flip: 1 after the first click, 2 after the second.
        QCOMPARE(widget.count(), 1);
        toggle->click();
        QCOMPARE(AppleCalendarService::showInWidgets(), true);
        QCOMPARE(widget.count(), 2);
    }

    // A sign-out elsewhere disables the block at once.
    void signOutDisablesTheBlock()
    {
        signIn();
        AppleCalendarService::saveAccess(Access::Granted);
        AppleCalendarsSection section;
        section.show();
        QVERIFY(section.findChild<QWidget *>(QStringLiteral("calendarFace"))->isEnabled());

        // The token is removed before the notice, so the section sees the signed-out state when it
        // handles it.
        GoogleToken::deleteKeychain();
        Q_EMIT NotificationHub::instance().signedOut(false);
        // The notice may be handled after a turn of the event loop, hence QTRY_VERIFY.
        QTRY_VERIFY(!section.findChild<QWidget *>(QStringLiteral("calendarFace"))->isEnabled());
        QVERIFY(section.findChild<QLabel *>(QStringLiteral("signInHint"))->isVisible());
    }
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one and each data row.
QTEST_MAIN(TestCalendarAccess)
#include "test_calendar_access.moc"
