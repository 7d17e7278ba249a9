#include "capturingmainwindow.h"
#include "devicepreview.h"
#include "teststep.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString openKey = QStringLiteral("Gerätevorschau/offen");

} // namespace

// What the windows keep between starts: whether the preview was open.
class TestWindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void previewOpensAgainUnlessTheUserClosedIt_data();
    void previewOpensAgainUnlessTheUserClosedIt();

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

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
