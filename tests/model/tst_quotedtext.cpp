#include "quotedtext.h"

#include <QTest>

class TestQuotedText : public QObject
{
    Q_OBJECT

private slots:
    void quotes_data();
    void quotes();
};

void TestQuotedText::quotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    const QString forty(40, u'x');
    QTest::newRow("empty") << QString() << u"„“"_qs;
    QTest::newRow("short text whole") << u"Einstellungen"_qs << u"„Einstellungen“"_qs;
    QTest::newRow("exactly the limit") << forty << u'„' + forty + u'“';
    QTest::newRow("one beyond the limit") << forty + u'y' << u'„' + forty + u"…“"_qs;
    QTest::newRow("a hundred thousand characters") << QString(100000, u'ü') << u'„' + QString(40, u'ü') + u"…“"_qs;
    QTest::newRow("line breaks") << u"a\r\nb\rc\nd"_qs << u"„a↵b↵c↵d“"_qs;
    QTest::newRow("control characters") << u"A\u0000B\u001bC\u007fD"_qs << u"„A␀B␛C␡D“"_qs;
    QTest::newRow("tab kept") << u"A\tB"_qs << u"„A\tB“"_qs;
    QTest::newRow("runs between control characters") << u"ab\u0001cd\ref"_qs << u"„ab␁cd↵ef“"_qs;
    QTest::newRow("line break at the limit") << QString(39, u'x') + u"\nyz"_qs << u'„' + QString(39, u'x') + u"↵…“"_qs;
    QTest::newRow("run cut after a line break")
        << QString(38, u'x') + u"\nyz"_qs << u'„' + QString(38, u'x') + u"↵y…“"_qs;
    QTest::newRow("lone surrogate kept") << u"a"_qs + QChar(0xD800) + u"b"_qs << u"„a"_qs + QChar(0xD800) + u"b“"_qs;
    QTest::newRow("surrogate pair not split") << QString(39, u'x') + u"😀😀"_qs << u'„' + QString(39, u'x') + u"😀…“"_qs;
}

void TestQuotedText::quotes()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);

    QCOMPARE(QuotedText::quoted(text), quoted);
}

QTEST_GUILESS_MAIN(TestQuotedText)
#include "tst_quotedtext.moc"
