// Decoding Google's read bodies: which keys are required, what null and a
// wrong type do, and that one bad element fails the whole body.
#include "Vandrel/data/google/GoogleRecords.h"
#include "Vandrel/data/model/Error.h"

#include <QTest>

using namespace vandrel;
using namespace vandrel::google;

namespace {

// JSON written with single quotes, for readability.
QByteArray json(const char *text)
{
    // Every single quote becomes a double quote, so "{'id':'e'}" turns into {"id":"e"}. A body
    // written this way cannot hold a literal apostrophe inside a value.
    return QByteArray(text).replace('\'', '"');
}

// One enumerator per decoder, so one data-driven test can run its rows against all four record
// types.
enum class Record { CalList, List, TaskLists, Tasks };

// The number of elements decoded, or -1 when the body failed.
int decodedCount(Record record, const QByteArray &body)
{
    // Only DecodeError becomes -1. Any other exception escapes and fails the test, so it cannot
    // pass as a refused body.
    try {
        switch (record) {
        // items is optional here. Absent or null gives nullopt, which value_or turns into an empty
        // list. So 0 means the body decoded with nothing in it, and -1 means it was refused.
        case Record::CalList: return int(GCalList::decode(body).items.value_or(QList<GCal>()).size());
        // items is read without value_or here, and the rows for a missing or null events list
        // expect -1, so this decoder demands the key.
        case Record::List: return int(GList::decode(body).items.size());
        case Record::TaskLists: return int(GTaskLists::decode(body).items.value_or(QList<GTaskList>()).size());
        case Record::Tasks: return int(GTasks::decode(body).items.value_or(QList<GTask>()).size());
        }
    } catch (const DecodeError &) {
        return -1;
    }
    // Not reached while every enumerator has its case. -2 matches no expected count, so an
    // enumerator added without a case fails its rows.
    return -2;
}

// A valid event with both start and end objects. page() always puts it first, so the event under
// test sits at index 1.
const char *plainEvent = "{'id':'e','start':{'date':'2025-05-01'},'end':{'date':'2025-05-02'}}";

QByteArray page(const char *eventJson)
{
    // Yields {"items":[plainEvent,eventJson]}. A row expecting 2 shows both elements decoded; one
    // expecting -1 shows a single bad second element refused the whole page.
    return json("{'items':[") + json(plainEvent) + ',' + json(eventJson) + json("]}");
}

} // namespace

// Lets Record travel through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(Record)

class TestGoogleRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decoding_data()
    {
        QTest::addColumn<Record>("record");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");

        // For a calendar list, missing and null items both read as an empty list, but items of the
        // wrong type (an object, below) is refused.
        QTest::newRow("calendar list without items") << Record::CalList << json("{'kind':'x'}") << 0;
        QTest::newRow("calendar list, items null") << Record::CalList << json("{'items':null}") << 0;
        // A null optional field counts as absent and the entry decodes. The same field with the
        // wrong type, such as a string for a bool, is refused.
        QTest::newRow("calendar list, nulls are absent")
            << Record::CalList << json("{'items':[{'id':'a','primary':null,'selected':null,'summary':null}]}") << 1;
        QTest::newRow("calendar list, entry without id") << Record::CalList << json("{'items':[{'summary':'x'}]}") << -1;
        QTest::newRow("calendar list, primary as a string")
            << Record::CalList << json("{'items':[{'id':'a','primary':'true'}]}") << -1;
        QTest::newRow("calendar list, items not an array") << Record::CalList << json("{'items':{}}") << -1;
        // The body must be a JSON object: text that is not JSON and a top-level array are both
        // refused.
        QTest::newRow("not JSON") << Record::CalList << QByteArray("<html>") << -1;
        QTest::newRow("a JSON array") << Record::CalList << QByteArray("[]") << -1;

        QTest::newRow("events page") << Record::List << page(plainEvent) << 2;
        // Unlike the other three lists, an events page without items, or with items null, is
        // refused.
        QTest::newRow("events page without items") << Record::List << json("{'nextPageToken':'n'}") << -1;
        QTest::newRow("events page, items null") << Record::List << json("{'items':null}") << -1;
        QTest::newRow("event without id")
            << Record::List << page("{'start':{'date':'2025-05-01'},'end':{'date':'2025-05-02'}}") << -1;
        QTest::newRow("event id a number")
            << Record::List << page("{'id':7,'start':{'date':'2025-05-01'},'end':{'date':'2025-05-02'}}") << -1;
        QTest::newRow("event without start") << Record::List << page("{'id':'x','end':{'date':'2025-05-02'}}") << -1;
        QTest::newRow("event without end") << Record::List << page("{'id':'x','start':{'date':'2025-05-02'}}") << -1;
        // start and end must be objects, and null is not one. An empty object passes, so date and
        // dateTime inside may both be missing.
        QTest::newRow("event start null") << Record::List << page("{'id':'x','start':null,'end':{}}") << -1;
        QTest::newRow("event start an empty object") << Record::List << page("{'id':'x','start':{},'end':{}}") << 2;
        QTest::newRow("event colorId a number")
            << Record::List << page("{'id':'x','colorId':5,'start':{},'end':{}}") << -1;
        QTest::newRow("event dateTime a number")
            << Record::List << page("{'id':'x','start':{'dateTime':0},'end':{}}") << -1;
        // Keys the decoder does not know are skipped whatever their type, here an array of
        // numbers.
        QTest::newRow("unknown keys ignored")
            << Record::List << page("{'id':'x','recurringEventId':'r','attendees':[1],'start':{},'end':{}}") << 2;
        // Built without page(), so the only element is a string rather than an object.
        QTest::newRow("an element not an object") << Record::List << json("{'items':['x']}") << -1;

        QTest::newRow("task lists without items") << Record::TaskLists << json("{}") << 0;
        QTest::newRow("task list without id") << Record::TaskLists << json("{'items':[{'title':'t'}]}") << -1;

        QTest::newRow("tasks page without items") << Record::Tasks << json("{'kind':'tasks#tasks'}") << 0;
        QTest::newRow("task deleted null") << Record::Tasks << json("{'items':[{'id':'t','deleted':null}]}") << 1;
        // The first task is valid; the second's string in a bool field still fails the whole body.
        QTest::newRow("task deleted a string")
            << Record::Tasks << json("{'items':[{'id':'t'},{'id':'u','deleted':'true'}]}") << -1;
        QTest::newRow("task due a number") << Record::Tasks << json("{'items':[{'id':'t','due':1}]}") << -1;
    }

    void decoding()
    {
        QFETCH(Record, record);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        // Rows expecting -1 pass only through the DecodeError catch, so a decoder that throws
        // anything else fails here.
        QCOMPARE(decodedCount(record, body), count);
    }

    // Values are kept exactly as sent: the summary keeps its outer spaces, colorId stays the
    // string "5", and start keeps dateTime while its date stays unset.
    void fieldsKeptAsReceived()
    {
        const GList list = GList::decode(json(
            "{'nextPageToken':'p2','items':[{'id':'e1','colorId':'5','transparency':'transparent',"
            "'summary':'  Lecture  ','description':'d','location':'Hall','status':'confirmed',"
            "'htmlLink':'https://www.google.com/calendar/event?eid=1',"
            "'start':{'dateTime':'2025-05-01T09:00:00+02:00'},'end':{'date':'2025-05-02'}}]}"));
        QCOMPARE(list.nextPageToken, std::optional<QString>(QStringLiteral("p2")));
        const GEvent &e = list.items.at(0);
        QCOMPARE(e.id, QStringLiteral("e1"));
        QCOMPARE(e.summary, std::optional<QString>(QStringLiteral("  Lecture  ")));
        QCOMPARE(e.colorId, std::optional<QString>(QStringLiteral("5")));
        QCOMPARE(e.transparency, std::optional<QString>(QStringLiteral("transparent")));
        QCOMPARE(e.status, std::optional<QString>(QStringLiteral("confirmed")));
        QCOMPARE(e.start.dateTime, std::optional<QString>(QStringLiteral("2025-05-01T09:00:00+02:00")));
        QVERIFY(!e.start.date);
        QCOMPARE(e.end.date, std::optional<QString>(QStringLiteral("2025-05-02")));

        const GCalList calendars = GCalList::decode(
            json("{'items':[{'id':'a@b','summary':'S','primary':true,'selected':false,'accessRole':'owner',"
                 "'backgroundColor':'#9fe1e7'}]}"));
        // items is optional for GCalList, so it is dereferenced with ->; this body supplies it.
        const GCal &c = calendars.items->at(0);
        QCOMPARE(c.primary, std::optional<bool>(true));
        QCOMPARE(c.selected, std::optional<bool>(false));
        QCOMPARE(c.backgroundColor, std::optional<QString>(QStringLiteral("#9fe1e7")));

        const GTasks tasks = GTasks::decode(json(
            "{'items':[{'id':'t','title':'T','notes':'n','status':'completed','due':'2025-05-01T00:00:00.000Z',"
            "'webViewLink':'https://tasks.google.com/task/w?sa=6','deleted':false}]}"));
        const GTask &t = tasks.items->at(0);
        QCOMPARE(t.due, std::optional<QString>(QStringLiteral("2025-05-01T00:00:00.000Z")));
        QCOMPARE(t.deleted, std::optional<bool>(false));
        // The body has no nextPageToken key, so the field is nullopt rather than an empty string.
        QVERIFY(!tasks.nextPageToken);
    }

    void failureNamesThePlace()
    {
        try {
            // QFAIL is reached only if decode accepts the page.
            GList::decode(page("{'id':'x','colorId':5,'start':{},'end':{}}"));
            QFAIL("decoded");
        } catch (const DecodeError &error) {
            // The path joins the type name, the key, the element's index and the bad key. The
            // index is 1 because page() put the valid event at 0.
            QCOMPARE(error.where(), QStringLiteral("GList.items[1].colorId"));
        }
    }
};

// Runs every private slot without a GUI application. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestGoogleRecords)
#include "test_google_records.moc"
