/*
 * Checks pathSegment against a table. Each identifier must come back percent-encoded as a single
 * URL path segment. Unreserved characters stay as they are, while slash, query, fragment, percent,
 * at-sign, space and the UTF-8 bytes of non-ASCII text are escaped. An empty identifier, a single
 * dot or two dots must throw IdentifierError instead.
 */
#include "Vandrel/data/google/PathSegment.h"

#include <QTest>

using namespace vandrel;

class TestPathSegment : public QObject
{
    Q_OBJECT

private slots:
    void encodesOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain") << "abc_123-x.y~z" << "abc_123-x.y~z";
        QTest::newRow("slash") << "a/b" << "a%2Fb";
        QTest::newRow("query and fragment") << "a?b#c" << "a%3Fb%23c";
        // An escape already in the identifier is encoded again, so one decoding gives back the
        // identifier exactly.
        QTest::newRow("percent") << "a%2Fb" << "a%252Fb";
        QTest::newRow("e-mail") << "me@example.com" << "me%40example.com";
        QTest::newRow("climbing") << "../../x" << "..%2F..%2Fx";
        QTest::newRow("non-ASCII") << "caf\u00e9" << "caf%C3%A9";
        QTest::newRow("space") << "a b" << "a%20b";
    }

    void encodesOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(QString, segment);
        QCOMPARE(pathSegment(id), segment);
    }

    void refusesWhatNamesNoResource_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
    }

    void refusesWhatNamesNoResource()
    {
        QFETCH(QString, id);
        QVERIFY_THROWS_EXCEPTION(IdentifierError, pathSegment(id));
    }
};

QTEST_GUILESS_MAIN(TestPathSegment)
#include "test_pathsegment.moc"
