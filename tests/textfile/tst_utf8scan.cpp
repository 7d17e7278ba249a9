/*
 * Feeds scanUtf8 byte strings from a table and compares three results: whether the bytes are valid
 * UTF-8, whether a valid sequence of more than one byte was met, and where the first invalid
 * sequence starts. Each row of scans_data is one run of scans.
 */
#include "utf8scan.h"

#include <QTest>

class TestUtf8Scan : public QObject
{
    Q_OBJECT

private slots:
    void scans_data();
    void scans();
};

void TestUtf8Scan::scans_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("multiByte");
    // -1 means that nothing is invalid; otherwise it is the offset of the bad sequence's first
    // byte, so one cut off after "abc" gives 3.
    QTest::addColumn<int>("firstInvalid");

    QTest::newRow("empty") << QByteArray() << true << false << -1;
    QTest::newRow("ASCII longer than a word") << QByteArray("1-Start|\r\n1.1-Info|ShowInfo\r\n") << true << false << -1;
    QTest::newRow("two bytes after a word of ASCII")
        << QByteArray("1-Einstellungen-Men\xc3\xbc|") << true << true << -1;
    QTest::newRow("three bytes") << QByteArray("\xe2\x82\xac") << true << true << -1;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true << true << -1;
    // The literal is split before the e, which would otherwise be read as one more digit of the
    // escape before it.
    QTest::newRow("Windows-1252 umlauts") << QByteArray("Gr\xf6\xdf"
                                                        "e")
                                          << false << false << 2;
    QTest::newRow("overlong two bytes") << QByteArray("A\xc0\x80") << false << false << 1;
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\x80") << false << false << 0;
    // The valid two bytes at 0 set multiByte before the invalid sequence at 2; an invalid sequence
    // alone leaves it false.
    QTest::newRow("surrogate") << QByteArray("\xc3\xbc\xed\xa0\x80") << false << true << 2;
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false << false << 0;
    QTest::newRow("cut off at the end") << QByteArray("abc\xe2\x82") << false << false << 3;
    QTest::newRow("lone continuation byte") << QByteArray("\x80") << false << false << 0;
}

void TestUtf8Scan::scans()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, multiByte);
    QFETCH(int, firstInvalid);

    const Utf8Scan scan = scanUtf8(bytes);
    QCOMPARE(scan.valid, valid);
    QCOMPARE(scan.multiByte, multiByte);
    QCOMPARE(scan.firstInvalid, qsizetype(firstInvalid));
}

QTEST_GUILESS_MAIN(TestUtf8Scan)
#include "tst_utf8scan.moc"
