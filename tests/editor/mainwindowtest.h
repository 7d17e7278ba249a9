#pragma once

// The window as the tests of its popup, keys and files drive it, and helpers that type and
// count keys.
#include "capturingmainwindow.h"
#include "mainwindow.h"
#include "translations.h"
#include "editreplay.h"
#include "menucommands.h"
#include "menufile.h"
#include "recoveryfile.h"
#include "nodetag.h"
#include "popupcommand.h"
#include "testfiles.h"
#include "treetext.h"
#include "teststep.h"
#include "windowfixture.h"
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <tuple>

using namespace MenuCommands;
using TestFiles::readBytes;

namespace {

// Counts the key presses that reach a control.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(QWidget *control) { control->installEventFilter(this); }

    int count(Qt::Key key) const { return int(m_keys.count(key)); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_keys.append(Qt::Key(static_cast<QKeyEvent *>(event)->key()));
        return false;
    }

private:
    QList<Qt::Key> m_keys;
};

// QTest::keyClicks takes Latin-1 letters only.
void typeText(QWidget *control, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(control, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, QString(c), {});
    }
}

// The window in a program directory of its own, shown and active, driven through its
// controls as a user would.
class Window : public WindowFixture
{
public:
    using WindowFixture::WindowFixture;

    QLineEdit *field() const { return form.functionField(); }
    QMenu *menu() const { return form.popupMenu(); }
    QString file(const QString &name) const { return directory.filePath(name); }

    QPoint pointOf(MenuNode *node)
    {
        const QRect rect = view()->visualRect(tree().indexOf(node));
        return rect.isValid() ? rect.center() : QPoint(-1, -1);
    }
    QPoint emptySpace() const { return {5, viewport()->height() - 5}; }

    void click(MenuNode *node, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint point = pointOf(node);
        QVERIFY2(point.x() >= 0, "the node is not on the screen");
        QTest::mouseClick(viewport(), button, {}, point);
    }

    void openPopupAt(const QPoint &point)
    {
        QTest::mouseClick(viewport(), Qt::RightButton, {}, point);
        QTRY_VERIFY(menu()->isVisible());
    }

    void closePopup()
    {
        menu()->close();
        QTRY_VERIFY(!menu()->isVisible());
    }

    // Clicks the item as it stands in the open popup menu.
    void choose(int index)
    {
        QTRY_VERIFY(menu()->isVisible());
        QAction *item = form.popupItem(index);
        QVERIFY(item && item->isVisible());
        QTest::mouseClick(menu(), Qt::LeftButton, {}, menu()->actionGeometry(item).center());
        QTRY_VERIFY(!menu()->isVisible());
    }

    void command(MenuNode *node, int index)
    {
        const QPoint point = pointOf(node);
        QVERIFY2(point.x() >= 0, "the node is not on the screen");
        openPopupAt(point);
        choose(index);
    }

    // The offscreen platform leaves a closed popup menu the active window; a window
    // manager gives the activation back.
    void focusTree()
    {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), view());
    }

    void pressF2(QWidget *control, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(control, Qt::Key_F2, modifiers);
    }

    // The in-place editor of the selected node, while one is open.
    QWidget *editor()
    {
        const MenuNode *selected = form.state().selectedNode();
        return selected ? view()->indexWidget(form.state().tree().indexOf(selected)) : nullptr;
    }

    void typeIntoEditor(const QString &text)
    {
        QTRY_VERIFY(editor());
        QWidget *open = editor();
        typeText(open, text);
        QTest::keyClick(open, Qt::Key_Return);
        QTRY_VERIFY(!editor());
    }

    void rename(MenuNode *node, const QString &text)
    {
        click(node);
        pressF2(view());
        typeIntoEditor(text);
    }

    // The question before "speichern" replaces a file, while it is open.
    QMessageBox *question() const
    {
        auto *box = form.findChild<QMessageBox *>(u"Überschreiben?"_qs);
        return box && box->isVisible() ? box : nullptr;
    }

    // Answers the open question: a click on a button, or a key.
    void answer(const QString &how)
    {
        QTRY_VERIFY(question());
        QMessageBox *box = question();
        if (how == u"Escape"_qs || how == u"Return"_qs) {
            QTest::keyClick(box, how == u"Escape"_qs ? Qt::Key_Escape : Qt::Key_Return);
        } else {
            QAbstractButton *button = nullptr;
            for (QAbstractButton *candidate : box->buttons()) {
                if (candidate->text() == how)
                    button = candidate;
            }
            QVERIFY2(button, qPrintable(how));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(!question());
    }
};

} // namespace
