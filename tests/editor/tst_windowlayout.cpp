/*
 * Checks the arithmetic that places a tree, a field and a label in a window, and the conversion
 * between twips and pixels. The layout tests start from WindowLayout::storedGeometry and pass an
 * outer size to laidOut; the expected numbers follow from fixed distances to the right and lower
 * edges. The other tests convert rectangles and sizes, with a resolution of its own for each axis.
 */
#include "windowlayout.h"

#include <QTest>

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void layoutRule_data();
    void layoutRule();
    void minimizedWindowKeepsItsLayout();
    void twipsToPixels_data();
    void twipsToPixels();
    void windowSizes();
};

void TestWindowLayout::layoutRule_data()
{
    QTest::addColumn<QSizeF>("outer");
    QTest::addColumn<QRectF>("tree");
    QTest::addColumn<QRectF>("field");
    QTest::addColumn<qreal>("labelTop");

    // The tree is 240 narrower and 990 lower than the outer size: 4755 - 240 = 4515 and 4065 - 990
    // = 3075. The field starts 825 above the lower edge and the label 795, so both move with the
    // height and ignore the width.
    QTest::newRow("a frame of 120 x 405 gives the stored layout back")
        << QSizeF(4755, 4065) << QRectF(60, 60, 4515, 3075) << QRectF(840, 3240, 3735, 315) << qreal(3270);
    QTest::newRow("1000 taller: taller tree, field lower")
        << QSizeF(4755, 5065) << QRectF(60, 60, 4515, 4075) << QRectF(840, 4240, 3735, 315) << qreal(4270);
    QTest::newRow("1000 wider: only the tree widens")
        << QSizeF(5755, 4065) << QRectF(60, 60, 5515, 3075) << QRectF(840, 3240, 3735, 315) << qreal(3270);
    QTest::newRow("maximized on a 1920 x 1080 screen")
        << QSizeF(28800, 16200) << QRectF(60, 60, 28560, 15210) << QRectF(840, 15375, 3735, 315) << qreal(15405);
    QTest::newRow("fractions are kept") << QSizeF(4755.5, 4065.25) << QRectF(60, 60, 4515.5, 3075.25)
                                        << QRectF(840, 3240.25, 3735, 315) << qreal(3270.25);
    QTest::newRow("no frame: the tree loses what the frame would take")
        << QSizeF(4635, 3660) << QRectF(60, 60, 4395, 2670) << QRectF(840, 2835, 3735, 315) << qreal(2865);
    // 200 - 240 and 900 - 990 are negative, so both sides of the tree become 0, while the field
    // still follows the edge: 900 - 825 = 75.
    QTest::newRow("too small for the tree: held at zero")
        << QSizeF(200, 900) << QRectF(60, 60, 0, 0) << QRectF(840, 75, 3735, 315) << qreal(105);
}

void TestWindowLayout::layoutRule()
{
    QFETCH(QSizeF, outer);
    QFETCH(QRectF, tree);
    QFETCH(QRectF, field);
    QFETCH(qreal, labelTop);

    const WindowGeometry stored = WindowLayout::storedGeometry();
    const WindowGeometry laidOut = WindowLayout::laidOut(stored, outer, false);
    QCOMPARE(laidOut.tree, tree);
    QCOMPARE(laidOut.field, field);
    // The label keeps its place beside the field, so it never covers the tree.
    QCOMPARE(laidOut.label, QRectF(60, labelTop, 1455, 255));
}

void TestWindowLayout::minimizedWindowKeepsItsLayout()
{
    const WindowGeometry before = WindowLayout::laidOut(WindowLayout::storedGeometry(), QSizeF(9000, 7000), false);
    // With the last argument true the size is ignored; otherwise 2400 x 400 would squeeze the tree
    // to a width of 2160 and no height.
    const WindowGeometry minimized = WindowLayout::laidOut(before, QSizeF(2400, 400), true);
    QCOMPARE(minimized.tree, before.tree);
    QCOMPARE(minimized.field, before.field);
    QCOMPARE(minimized.label, before.label);
}

void TestWindowLayout::twipsToPixels_data()
{
    QTest::addColumn<qreal>("dpiX");
    QTest::addColumn<qreal>("dpiY");
    QTest::addColumn<QRectF>("twips");
    QTest::addColumn<QRect>("pixels");

    QTest::newRow("15 twips a pixel at 96 dpi") << 96.0 << 96.0 << QRectF(60, 60, 4515, 3075) << QRect(4, 4, 301, 205);
    // 3735 and 315 twips are 373.5 and 31.5 pixels; the halves go up, to 374 and 32.
    QTest::newRow("10 twips a pixel at 144 dpi")
        << 144.0 << 144.0 << QRectF(840, 3240, 3735, 315) << QRect(84, 324, 374, 32);
    // An inch has 1440 twips, so 192 dpi makes 7.5 twips a pixel: 3270 becomes 436.
    QTest::newRow("each axis by its own dpi") << 96.0 << 192.0 << QRectF(60, 3270, 1455, 255) << QRect(4, 436, 97, 34);
}

void TestWindowLayout::twipsToPixels()
{
    QFETCH(qreal, dpiX);
    QFETCH(qreal, dpiY);
    QFETCH(QRectF, twips);
    QFETCH(QRect, pixels);

    QCOMPARE(WindowLayout::toPixels(twips, dpiX, dpiY), pixels);
}

void TestWindowLayout::windowSizes()
{
    QCOMPARE(WindowLayout::toPixels(WindowLayout::storedInnerSize(), 96.0, 96.0), QSize(309, 244));
    QCOMPARE(WindowLayout::toTwips(QSize(317, 271), 96.0, 96.0), QSizeF(4755, 4065));
    // 10 twips a pixel across and 20 down.
    QCOMPARE(WindowLayout::toTwips(QSize(317, 271), 144.0, 72.0), QSizeF(3170, 5420));
}

QTEST_APPLESS_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
