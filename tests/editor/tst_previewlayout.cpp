#include "capturingmainwindow.h"
#include "characterdisplay.h"
#include "devicepreview.h"
#include "menucommands.h"
#include "teststep.h"
#include "windowfixture.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Below this width a cell's dots run together.
constexpr qreal readableCellWidth = 7.0;

// The preview open beside a window with a menu whose entries have short findings, long ones
// and none.
class Window : public WindowFixture
{
public:
    Window()
    {
        writeMenuFile("1-Start|Init\r\n"
                      "2-Ein Eintrag mit einem Text weit über jede Breite der Anzeige hinaus|Lang\r\n"
                      "3-Ohne|\r\n");
    }

    void show()
    {
        QVERIFY(directory.isValid());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        load();
        form.setPreviewOpen(true);
        QVERIFY(preview() && QTest::qWaitForWindowExposed(preview()));
    }

    void select(int row)
    {
        MenuNode *node = tree().first();
        for (int i = 0; i < row; ++i)
            node = node->next();
        WindowFixture::select(node);
        settle();
    }

    void settle() const
    {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }

    DevicePreview *preview() const { return form.devicePreview(); }
    CharacterDisplay *display() const { return preview()->display(); }
    QScrollArea *area() const { return preview()->findChild<QScrollArea *>(QStringLiteral("Anzeigebereich")); }
};

} // namespace

// The preview's layout: the display keeps its size whatever the lines below it say, every
// display size is drawn whole, scaled to the window down to a readable cell and scrolled below.
class TestPreviewLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void displayKeepsItsSizeWhateverTheTextBelow_data();
    void displayKeepsItsSizeWhateverTheTextBelow();
    void everySizeIsDrawnWhole_data();
    void everySizeIsDrawnWhole();
    void displayScalesWithTheWindow();

private:
    QTemporaryDir m_settings;
};

void TestPreviewLayout::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestPreviewLayout::init()
{
    DevicePreview::settings()->clear();
}

void TestPreviewLayout::displayKeepsItsSizeWhateverTheTextBelow_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("enter");

    QTest::newRow("a finding that wraps") << 0 << 1 << false;
    QTest::newRow("no finding after one that wraps") << 1 << 0 << false;
    QTest::newRow("a warning without a routine") << 0 << 2 << false;
    QTest::newRow("the status line names a routine") << 1 << 1 << true;
}

void TestPreviewLayout::displayKeepsItsSizeWhateverTheTextBelow()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, enter);
    Window window;
    STEP(window.show());
    window.select(from);
    const QSize size = window.display()->size();
    const QRectF cell = window.display()->cellRect(0, 0);
    const QSize windowSize = window.preview()->size();
    window.select(to);
    if (enter) {
        QTest::keyClick(window.display(), Qt::Key_Return);
        window.settle();
        QVERIFY(!window.preview()->statusLine()->text().isEmpty());
    }
    QVERIFY(window.preview()->findingsLine()->text().contains(u'\n') == (to != 0));
    QCOMPARE(window.display()->size(), size);
    QCOMPARE(window.display()->cellRect(0, 0), cell);
    QCOMPARE(window.preview()->size(), windowSize);
}

void TestPreviewLayout::everySizeIsDrawnWhole_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");

    QTest::newRow("16 × 2") << 16 << 2;
    QTest::newRow("20 × 4") << 20 << 4;
    QTest::newRow("40 × 2") << 40 << 2;
    QTest::newRow("80 × 2") << 80 << 2;
    QTest::newRow("16 × 16") << 16 << 16;
    QTest::newRow("80 × 16") << 80 << 16;
}

// The bezel and its focus frame lie inside the display, and its cells are readable; what the
// window does not show, the scroll bars reach.
void TestPreviewLayout::everySizeIsDrawnWhole()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    Window window;
    STEP(window.show());
    window.preview()->setDisplaySize({columns, rows});
    window.settle();
    CharacterDisplay *display = window.display();
    QVERIFY(display->rect().contains(display->focusFrameRect()));
    QVERIFY(display->bezelRect().left() > 0 && display->bezelRect().right() < display->width());
    QVERIFY(display->bezelRect().top() > 0 && display->bezelRect().bottom() < display->height());
    const QRectF last = display->cellRect(rows - 1, columns - 1);
    QVERIFY(display->bezelRect().contains(last));
    QVERIFY2(display->cellRect(0, 0).width() >= readableCellWidth - 0.01,
             qPrintable(QString::number(display->cellRect(0, 0).width())));
    const QSize viewport = window.area()->viewport()->size();
    QCOMPARE(window.area()->horizontalScrollBar()->maximum(), std::max(0, display->width() - viewport.width()));
    QCOMPARE(window.area()->verticalScrollBar()->maximum(), std::max(0, display->height() - viewport.height()));
    // The bezel's right edge is drawn: the last column of pixels is the window's, not the bezel's.
    const QImage image = display->grab().toImage();
    const QColor background = display->palette().color(QPalette::Window);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() / 2), background);
}

// Larger, the window shows larger cells; smaller than a readable display, it scrolls.
void TestPreviewLayout::displayScalesWithTheWindow()
{
    Window window;
    STEP(window.show());
    window.preview()->setDisplaySize({20, 4});
    window.settle();
    const qreal cell = window.display()->cellRect(0, 0).width();
    window.preview()->resize(window.preview()->size() * 2);
    window.settle();
    QVERIFY(window.display()->cellRect(0, 0).width() > 1.5 * cell);
    QCOMPARE(window.area()->horizontalScrollBar()->maximum(), 0);
    window.preview()->setDisplaySize({80, 4});
    window.preview()->resize(window.preview()->minimumSizeHint());
    window.settle();
    QVERIFY(qAbs(window.display()->cellRect(0, 0).width() - readableCellWidth) < 0.05);
    QVERIFY(window.area()->horizontalScrollBar()->maximum() > 0);
}

QTEST_MAIN(TestPreviewLayout)
#include "tst_previewlayout.moc"
