#include "fittedfont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QWidget>

// The size reckoned from the width at the font's own size is the one the steps find, one
// half point after the other; it fits, unless the smallest size does not fit either.
class TestFittedFont : public QObject
{
    Q_OBJECT

private slots:
    void reckonedAsStepped_data();
    void reckonedAsStepped();
};

void TestFittedFont::reckonedAsStepped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("pointSize");
    QTest::addColumn<int>("width");

    const QStringList texts{u"Funktion :"_qs, u"W"_qs, u"iiiiiiiiiiii"_qs, u"Schalter für Lüfter und Heizung"_qs};
    for (const QString &text : texts) {
        for (const qreal pointSize : {9.0, 10.5, 14.0, 6.5, 6.0}) {
            QFont font = QApplication::font();
            font.setPointSizeF(pointSize);
            const int ownWidth = QFontMetrics(font).horizontalAdvance(text);
            // From wider than the text, where nothing shrinks, to a sliver no size fits.
            for (int width = ownWidth + 2; width >= 0; width -= std::max(1, ownWidth / 23)) {
                QTest::addRow("%s, %.1f pt, %d px", qPrintable(text), pointSize, width) << text << pointSize << width;
            }
        }
    }
}

void TestFittedFont::reckonedAsStepped()
{
    QFETCH(QString, text);
    QFETCH(qreal, pointSize);
    QFETCH(int, width);
    QFont font = QApplication::font();
    font.setPointSizeF(pointSize);
    const QWidget device;

    const QFont stepped = fittedFontStepByStep(font, text, width);
    const QFont reckoned = fittedFont(font, text, width, device.logicalDpiY());
    QCOMPARE(reckoned.pointSizeF(), stepped.pointSizeF());
    QCOMPARE(reckoned.family(), font.family());
    if (reckoned.pointSizeF() > smallestFittedPointSize)
        QVERIFY(QFontMetrics(reckoned).horizontalAdvance(text) <= width);
    else
        QVERIFY(reckoned.pointSizeF() > smallestFittedPointSize - 0.5);
}

QTEST_MAIN(TestFittedFont)
#include "tst_fittedfont.moc"
