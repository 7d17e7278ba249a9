#include "capturingmainwindow.h"
#include "devicepreview.h"
#include "teststep.h"
#include "windowplace.h"

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString openKey = QStringLiteral("Gerätevorschau/offen");

} // namespace

// What the windows keep between starts: whether the preview was open, where the windows stood.
class TestWindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void previewOpensAgainUnlessTheUserClosedIt_data();
    void previewOpensAgainUnlessTheUserClosedIt();
    void placeIsMovedInside_data();
    void placeIsMovedInside();
    void storedPlaceIsRefusedOutOfRange_data();
    void storedPlaceIsRefusedOutOfRange();
    void previewOpensWhereItWasLeft_data();
    void previewOpensWhereItWasLeft();

private:
    QTemporaryDir m_settings;
};

void TestWindowPlace::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestWindowPlace::init()
{
    DevicePreview::settings()->clear();
}

void TestWindowPlace::previewOpensAgainUnlessTheUserClosedIt_data()
{
    QTest::addColumn<bool>("closedByF4");
    QTest::addColumn<bool>("opensAgain");

    QTest::newRow("the editor closed with the preview open") << false << true;
    QTest::newRow("F4 closed the preview, then the editor closed") << true << false;
}

// The program's end closes every window, the preview after the editor's window; that close is
// not the user's.
void TestWindowPlace::previewOpensAgainUnlessTheUserClosedIt()
{
    QFETCH(bool, closedByF4);
    QFETCH(bool, opensAgain);
    QTemporaryDir directory;
    {
        CapturingMainWindow form(directory.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setPreviewOpen(true);
        QVERIFY(QTest::qWaitForWindowExposed(form.devicePreview()));
        if (closedByF4) {
            QTest::keyClick(form.treeView(), Qt::Key_F4);
            QTRY_VERIFY(!form.devicePreview()->isVisible());
        }
        form.close();
        QApplication::closeAllWindows();
    }
    QCOMPARE(DevicePreview::settings()->value(openKey).toBool(), opensAgain);
    CapturingMainWindow next(directory.path());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    next.restorePreview();
    QCOMPARE(next.devicePreview() && next.devicePreview()->isVisible(), opensAgain);
}

void TestWindowPlace::placeIsMovedInside_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("expectedFrame");
    QTest::addColumn<QSize>("expectedInner");

    // The area below a panel of 30 pixels on a screen of 1000 × 700; the inside is 20 pixels
    // smaller than the frame each way.
    QTest::newRow("inside already") << QRect(100, 100, 300, 200) << QRect(100, 100, 300, 200) << QSize(280, 180);
    QTest::newRow("touching the edges") << QRect(0, 30, 1000, 670) << QRect(0, 30, 1000, 670) << QSize(980, 650);
    QTest::newRow("its title bar under the panel")
        << QRect(100, 10, 300, 200) << QRect(100, 30, 300, 200) << QSize(280, 180);
    QTest::newRow("off the top") << QRect(100, -500, 300, 200) << QRect(100, 30, 300, 200) << QSize(280, 180);
    QTest::newRow("half off the right edge")
        << QRect(850, 300, 300, 200) << QRect(700, 300, 300, 200) << QSize(280, 180);
    QTest::newRow("past the bottom left corner")
        << QRect(-50, 650, 300, 200) << QRect(0, 500, 300, 200) << QSize(280, 180);
    QTest::newRow("larger than the area") << QRect(-10, 0, 1200, 900) << QRect(0, 30, 1000, 670) << QSize(980, 650);
}

void TestWindowPlace::placeIsMovedInside()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, expectedFrame);
    QFETCH(QSize, expectedInner);
    const WindowPlace placed = WindowPlaces::inside({frame, frame.size() - QSize(20, 20)}, QRect(0, 30, 1000, 670));
    QCOMPARE(placed.frame, expectedFrame);
    QCOMPARE(placed.inner, expectedInner);
}

void TestWindowPlace::storedPlaceIsRefusedOutOfRange_data()
{
    QTest::addColumn<QVariant>("frame");
    QTest::addColumn<QVariant>("inner");
    QTest::addColumn<bool>("used");

    QTest::newRow("on the screen") << QVariant(QRect(10, 20, 300, 200)) << QVariant(QSize(290, 170)) << true;
    QTest::newRow("partly on the screen") << QVariant(QRect(-200, -100, 300, 200)) << QVariant(QSize(290, 170)) << true;
    QTest::newRow("none kept") << QVariant() << QVariant() << false;
    QTest::newRow("the frame only") << QVariant(QRect(10, 20, 300, 200)) << QVariant() << false;
    QTest::newRow("text") << QVariant(u"10 20 300 200"_qs) << QVariant(u"290 170"_qs) << false;
    QTest::newRow("off every screen") << QVariant(QRect(-30000, -30000, 300, 200)) << QVariant(QSize(290, 170))
                                      << false;
    QTest::newRow("no width") << QVariant(QRect(10, 20, 0, 200)) << QVariant(QSize(0, 170)) << false;
    QTest::newRow("a negative size") << QVariant(QRect(10, 20, 300, 200)) << QVariant(QSize(-5, 170)) << false;
    QTest::newRow("an inside larger than the frame")
        << QVariant(QRect(10, 20, 300, 200)) << QVariant(QSize(310, 170)) << false;
    QTest::newRow("larger than any screen")
        << QVariant(QRect(0, 0, 100000, 200)) << QVariant(QSize(99990, 170)) << false;
}

// A hand-edited settings file gives nothing that a window could not have had.
void TestWindowPlace::storedPlaceIsRefusedOutOfRange()
{
    QFETCH(QVariant, frame);
    QFETCH(QVariant, inner);
    QFETCH(bool, used);
    QSettings settings(m_settings.filePath(u"place.ini"_qs), QSettings::IniFormat);
    settings.clear();
    if (frame.isValid())
        settings.setValue(u"Fenster/Rahmen"_qs, frame);
    if (inner.isValid())
        settings.setValue(u"Fenster/Innen"_qs, inner);
    const std::optional<WindowPlace> place = WindowPlaces::stored(settings, u"Fenster"_qs, {QRect(0, 0, 1024, 768)});
    QCOMPARE(place.has_value(), used);
    if (used) {
        QCOMPARE(place->frame, frame.toRect());
        QCOMPARE(place->inner, inner.toSize());
    }
}

void TestWindowPlace::previewOpensWhereItWasLeft_data()
{
    QTest::addColumn<QPoint>("leftAt");
    QTest::addColumn<QString>("displaySize");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QString>("expectedSize");

    QTest::newRow("where it was left") << QPoint(220, 140) << u"16x4"_qs << true << u"16x4"_qs;
    QTest::newRow("half off the screen, a display too wide")
        << QPoint(-200, -120) << u"180x4"_qs << false << u"20x4"_qs;
}

// The place and the display size come back from the settings; out of range, the place is
// moved into the screen and the display size is the default.
void TestWindowPlace::previewOpensWhereItWasLeft()
{
    QFETCH(QPoint, leftAt);
    QFETCH(QString, displaySize);
    QFETCH(bool, inside);
    QFETCH(QString, expectedSize);
    QTemporaryDir directory;
    QRect left;
    {
        CapturingMainWindow form(directory.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setPreviewOpen(true);
        DevicePreview *preview = form.devicePreview();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        preview->resize(preview->size() + QSize(40, 30));
        preview->move(leftAt);
        left = preview->frameGeometry();
    }
    DevicePreview::settings()->setValue(u"Gerätevorschau/Anzeige"_qs, displaySize);
    CapturingMainWindow next(directory.path());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    next.restorePreview();
    DevicePreview *preview = next.devicePreview();
    QVERIFY(preview && QTest::qWaitForWindowExposed(preview));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.contains(preview->frameGeometry()), "the preview stands off the screen");
    QCOMPARE(preview->frameGeometry().size(), left.size());
    if (inside)
        QCOMPARE(preview->frameGeometry(), left);
    else
        QCOMPARE(preview->frameGeometry().topLeft(), available.topLeft());
    QCOMPARE(u"%1x%2"_qs.arg(preview->displaySize().columns).arg(preview->displaySize().rows), expectedSize);
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
