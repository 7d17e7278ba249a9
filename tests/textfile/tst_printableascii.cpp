#include "textfile/printableascii.h"

#include <QTest>

#include <vector>

using CopyLeading = qsizetype (*)(const char16_t *, qsizetype, char *);
Q_DECLARE_METATYPE(CopyLeading)

// Both ways of copying are tested wherever they are built, so that the one a processor without
// SSE2 uses is tested on every machine too.
class TestPrintableAscii : public QObject
{
    Q_OBJECT

private slots:
    void copiesTheLeadingRun_data();
    void copiesTheLeadingRun();
};

void TestPrintableAscii::copiesTheLeadingRun_data()
{
    QTest::addColumn<CopyLeading>("copyLeading");
    QTest::addColumn<bool>("withOther");
    QTest::addColumn<char16_t>("other");

    const std::pair<const char *, CopyLeading> ways[] = {
        {"words", &PrintableAscii::Words::copyLeading},
#if defined(PRINTABLEASCII_SSE2)
        {"sse2", &PrintableAscii::Sse2::copyLeading},
#endif
    };
    // At both edges of printable ASCII, the bytes beyond it, and characters that saturate to
    // a printable byte's neighbours when packed.
    const char16_t others[] = {0x00, 0x0A, 0x0D, 0x1F, 0x80, 0x9F, 0xA0, 0xFF, 0x100, 0x17F, 0x7FFF, 0x8000, 0xD83D, 0xFFFF};
    for (const auto &[name, way] : ways) {
        QTest::addRow("%s, printable ASCII only", name) << way << false << char16_t(0);
        for (const char16_t other : others)
            QTest::addRow("%s, U+%04X", name, unsigned(other)) << way << true << other;
    }
}

// For every length up to 40 and every place of one other character (or none): the bytes of
// the run before it, and a count that stops at or before it, or reaches the end without it;
// nothing is written behind the text.
void TestPrintableAscii::copiesTheLeadingRun()
{
    QFETCH(CopyLeading, copyLeading);
    QFETCH(bool, withOther);
    QFETCH(char16_t, other);
    for (qsizetype size = 0; size <= 40; ++size) {
        // Without another character, one pass with it nowhere; with one, every place in turn.
        const qsizetype places = withOther ? size : 1;
        for (qsizetype place = 0; place < places; ++place) {
            std::vector<char16_t> text(static_cast<size_t>(size));
            for (qsizetype i = 0; i < size; ++i)
                text[size_t(i)] = char16_t(0x20 + (i * 37 + size) % 0x60); // 20h to 7Fh
            if (withOther)
                text[size_t(place)] = other;
            std::vector<char> out(static_cast<size_t>(size + 16), '#');

            const qsizetype copied = copyLeading(text.data(), size, out.data());

            const QByteArray where = QByteArray::number(size) + " characters, other at " + QByteArray::number(place);
            if (withOther)
                QVERIFY2(copied <= place, where.constData());
            else if (size >= 4)
                QVERIFY2(copied == size, where.constData());
            else
                QVERIFY2(copied <= size, where.constData());
            for (qsizetype i = 0; i < copied; ++i)
                QVERIFY2(out[size_t(i)] == char(text[size_t(i)]), where.constData());
            for (qsizetype i = size; i < size + 16; ++i)
                QVERIFY2(out[size_t(i)] == '#', where.constData());
        }
    }
}

QTEST_APPLESS_MAIN(TestPrintableAscii)
#include "tst_printableascii.moc"
