#include "capturingmainwindow.h"
#include "menucommands.h"
#include "teststep.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A menu with an error (a function that is no command), warnings (no routine) and clean rows.
const QByteArray menu = "1-Start|\r\n"
                        "1.1-Messen|\r\n"
                        "1.1.1-Spannung|MessU\r\n"
                        "1.1.2-Falsch|a x\r\n"
                        "1.2-Info|ShowInfo\r\n"
                        "1.3-Ohne|\r\n"
                        "2-Ende|Off\r\n";

// Colours the delegate draws the markers in.
const QRgb errorColour = qRgb(0xd3, 0x2f, 0x2f);
const QRgb warningColour = qRgb(0xf0, 0xa0, 0x00);

} // namespace

// The markers of the rows' findings are the delegate's: painted after the text, mirrored in a
// right-to-left layout, and kept by the window's delegate that edits names.
class TestMenuRowDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markersStandAfterTheText_data();
    void markersStandAfterTheText();

private:
    QTemporaryDir m_settings;
};

void TestMenuRowDelegate::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_settings.filePath(u"data"_qs)));
}

void TestMenuRowDelegate::markersStandAfterTheText_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestMenuRowDelegate::markersStandAfterTheText()
{
    QFETCH(Qt::LayoutDirection, direction);
    QTemporaryDir directory;
    QFile file(directory.filePath(u"Menü.txt"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(menu);
    file.close();
    CapturingMainWindow form(directory.path());
    form.setLayoutDirection(direction);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(form.history().run(MenuCommands::Load));
    MenuTreeView *view = form.treeView();
    view->expandRecursively(form.state().tree().indexOf(form.state().tree().first()));
    QTest::qWait(0);

    const QImage image = view->viewport()->grab().toImage();
    int errors = 0;
    int warnings = 0;
    for (int row = 0; row < view->shownRowCount(); ++row) {
        const QRect rect = view->rowRect(row);
        QList<int> errorXs;
        QList<int> warningXs;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) & 0xffffff;
                if (pixel == (errorColour & 0xffffff))
                    errorXs.append(x);
                else if (pixel == (warningColour & 0xffffff))
                    warningXs.append(x);
            }
        }
        const auto marker = view->markerOfRow(row);
        QCOMPARE(!errorXs.isEmpty(), marker == MenuTreeView::Marker::Error);
        QCOMPARE(!warningXs.isEmpty(), marker == MenuTreeView::Marker::Warning);
        const QList<int> &xs = errorXs.isEmpty() ? warningXs : errorXs;
        if (xs.isEmpty())
            continue;
        errors += !errorXs.isEmpty();
        warnings += !warningXs.isEmpty();
        // After the text's start: right of it, or left of it mirrored.
        if (direction == Qt::LeftToRight)
            QVERIFY(*std::min_element(xs.begin(), xs.end()) > rect.left());
        else
            QVERIFY(*std::max_element(xs.begin(), xs.end()) < rect.right());
    }
    QCOMPARE(errors, 1);
    QVERIFY(warnings >= 1);
}

QTEST_MAIN(TestMenuRowDelegate)
#include "tst_menurowdelegate.moc"
