#include "capturingmainwindow.h"
#include "characterdisplay.h"
#include "devicepreview.h"
#include "menucommands.h"
#include "teststep.h"
#include "windowfixture.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window with a two-entry menu loaded, its first entry selected.
class Window : public WindowFixture
{
public:
    Window() { writeMenuFile("1-Start|Init\r\n2-Ende|Off\r\n"); }

    void show()
    {
        WindowFixture::show();
        load();
        select(tree().first());
    }

    QWidget *control(const QString &name) const
    {
        return name == u"tree" ? static_cast<QWidget *>(form.treeView()) : form.functionField();
    }
};

} // namespace

// The preview and the keyboard focus: F4 leaves it where it was, F6 moves it into the preview
// and back, and the display shows when it has it.
class TestPreviewFocus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void f4LeavesTheFocusWhereItWas_data();
    void f4LeavesTheFocusWhereItWas();
    void f6MovesTheFocusIntoThePreviewAndBack_data();
    void f6MovesTheFocusIntoThePreviewAndBack();
    void displayDrawsAFocusFrame();

private:
    QTemporaryDir m_settings;
};

void TestPreviewFocus::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestPreviewFocus::init()
{
    DevicePreview::settings()->clear();
}

void TestPreviewFocus::f4LeavesTheFocusWhereItWas_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("the tree") << "tree";
    QTest::newRow("the function field") << "field";
}

// After F4 the next key is the control's: F2 renames in the tree, a letter goes into the field.
void TestPreviewFocus::f4LeavesTheFocusWhereItWas()
{
    QFETCH(QString, focused);
    Window window;
    STEP(window.show());
    QWidget *control = window.control(focused);
    control->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), control);
    QTest::keyClick(control, Qt::Key_F4);
    QVERIFY(window.form.devicePreview() && window.form.devicePreview()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window.form.devicePreview()));
    QTRY_COMPARE(QApplication::activeWindow(), &window.form);
    QCOMPARE(QApplication::focusWidget(), control);
    if (focused == u"tree") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QVERIFY(window.form.treeView()->indexWidget(
            window.form.state().tree().indexOf(window.form.state().tree().first())));
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClicks(QApplication::focusWidget(), u"X"_qs);
        QCOMPARE(window.form.functionField()->text(), u"InitX"_qs);
    }
    // Closed with F4 in the window, the focus stays too.
    QTest::keyClick(control, Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QTRY_VERIFY(!window.form.devicePreview()->isVisible());
    QCOMPARE(QApplication::activeWindow(), &window.form);
}

void TestPreviewFocus::f6MovesTheFocusIntoThePreviewAndBack_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("closeInThePreview");
    QTest::newRow("from the tree, F6 back") << "tree" << false;
    QTest::newRow("from the function field, F6 back") << "field" << false;
    QTest::newRow("from the tree, F4 in the preview") << "tree" << true;
}

void TestPreviewFocus::f6MovesTheFocusIntoThePreviewAndBack()
{
    QFETCH(QString, focused);
    QFETCH(bool, closeInThePreview);
    Window window;
    STEP(window.show());
    QWidget *control = window.control(focused);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_F4);
    DevicePreview *preview = window.form.devicePreview();
    QVERIFY(preview && QTest::qWaitForWindowExposed(preview));
    QTRY_COMPARE(QApplication::activeWindow(), &window.form);
    QTest::keyClick(control, Qt::Key_F6);
    QTRY_COMPARE(QApplication::activeWindow(), preview);
    QTRY_COMPARE(QApplication::focusWidget(), preview->display());
    // The display's keys work at once.
    QTest::keyClick(preview->display(), Qt::Key_Down);
    QCOMPARE(window.form.state().selectedNode()->text(), u"Ende"_qs);
    QTest::keyClick(preview->display(), closeInThePreview ? Qt::Key_F4 : Qt::Key_F6);
    QTRY_COMPARE(QApplication::activeWindow(), &window.form);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    QCOMPARE(preview->isVisible(), !closeInThePreview);
}

// A frame round the display while it has the focus, in the palette's highlight colour.
void TestPreviewFocus::displayDrawsAFocusFrame()
{
    Window window;
    STEP(window.show());
    window.form.setPreviewOpen(true);
    DevicePreview *preview = window.form.devicePreview();
    QVERIFY(preview && QTest::qWaitForWindowExposed(preview));
    CharacterDisplay *display = preview->display();
    const QRect frame = display->focusFrameRect();
    const QImage unfocused = display->grab().toImage();
    preview->activateWindow();
    display->setFocus();
    QTRY_VERIFY(display->hasFocus());
    const QImage focused = display->grab().toImage();
    const QColor highlight = display->palette().color(QPalette::Highlight);
    const auto onFrame = [&](const QImage &image) {
        const qreal ratio = image.devicePixelRatio();
        for (int y = frame.top() - 1; y <= frame.top() + 1; ++y) {
            if (image.pixelColor((QPointF(frame.center().x(), y) * ratio).toPoint()) == highlight)
                return true;
        }
        return false;
    };
    QVERIFY(onFrame(focused));
    QVERIFY(!onFrame(unfocused));
}

QTEST_MAIN(TestPreviewFocus)
#include "tst_previewfocus.moc"
