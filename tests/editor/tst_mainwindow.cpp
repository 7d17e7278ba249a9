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
class Window
{
public:
    explicit Window(const QString &programDirectory = {})
        : form(programDirectory.isEmpty() ? directory.path() : programDirectory)
    {}

    void show()
    {
        QVERIFY(directory.isValid());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    MenuTree &tree() { return form.state().tree(); }
    // Replaces the start-up tree; the keys run .1, .2, ... in line order.
    void setTree(const QStringList &lines)
    {
        tree().clear();
        form.state().setLastKey(TreeText::build(tree(), lines));
    }
    MenuNode *node(const QString &key) { return tree().find(key); }
    MenuTreeView *view() const { return form.treeView(); }
    QWidget *viewport() const { return form.treeView()->viewport(); }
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

    QTemporaryDir directory;
    CapturingMainWindow form;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startUp();
    void popupMenuItems();
    void storedLayout();
    void resizeFollowsTheOuterSize();
    void nodeClickStoresAndShowsFunctionTexts();
    void rightClickOnANodeSelectsWithoutStoring();
    void rightClickBesideTheNodesKeepsTheSelection();
    void otherButtonsOpenNoPopup_data();
    void otherButtonsOpenNoPopup();
    void dismissedPopupDoesNothing();
    void f2StartsEditingWhereverTheFocusIs_data();
    void f2StartsEditingWhereverTheFocusIs();
    void renameRefusesABar();
    void f2WithNothingSelectedOpensNoEditor();
    void otherKeysStartNoEditing();
    void pastedLineBreaksAreDropped();
    void expandedStateFollowsCommandsAndView();
    void expandedLeafShowsItsFirstChild_data();
    void expandedLeafShowsItsFirstChild();
    void failuresShowOneMessage_data();
    void failuresShowOneMessage();
    void worksBuiltThroughTheWindow_data();
    void worksBuiltThroughTheWindow();
    void closingEndsTheProgramWithoutAsking();

    void undoAndRedoKeysInTheTree_data();
    void undoAndRedoKeysInTheTree();
    void undoBringsBackWhatWasDeleted();
    void theFieldKeepsItsOwnUndo();
    void labelStandsBesideTheFieldAtStartUp();
    void rowsWhereTheLabelStoodTakeClicks_data();
    void rowsWhereTheLabelStoodTakeClicks();
    void deleteKeepsTheViewWhereItWas_data();
    void deleteKeepsTheViewWhereItWas();
    void clicksBesideTheNodesKeepTheSelection_data();
    void clicksBesideTheNodesKeepTheSelection();
    void qtTextsAreGerman_data();
    void qtTextsAreGerman();
    void longTextsStayWhole();
    void outdentToTheTopLevelKeepsTheSubtreeInView();
    void randomEditingThroughTheWindowMatchesAReplay_data();
    void randomEditingThroughTheWindowMatchesAReplay();

    void keyboardSelectionRunsTheNodeSelectionStep_data();
    void keyboardSelectionRunsTheNodeSelectionStep();
    void undoOfAStoredFunctionTextRestoresTheField_data();
    void undoOfAStoredFunctionTextRestoresTheField();
    void movedNodeStaysSelectedAndInSight_data();
    void movedNodeStaysSelectedAndInSight();
    void outdentToTheTopLevelKeepsTextsWithoutAKey_data();
    void outdentToTheTopLevelKeepsTextsWithoutAKey();
    void unsavedWorkIsMarked_data();
    void unsavedWorkIsMarked();
    void speichernAsksBeforeReplacingAFileItHasNotSeen_data();
    void speichernAsksBeforeReplacingAFileItHasNotSeen();
    void theQuestionSaysWhatIsOnDisk();
    void aSecondEditorsSaveIsNotReplacedUnasked();
    void closingKeepsUnsavedWork_data();
    void closingKeepsUnsavedWork();
    void unsavedWorkIsKeptWhileTheEditorRuns();
    void aKilledEditorLosesAtMostOneInterval();
    void aFailedWriteOfTheRecoveryFileIsToldOnce();
    void anUnreadableRecoveryFileIsSetAside_data();
    void anUnreadableRecoveryFileIsSetAside();

    void commandKeysDoWhatTheirItemsDo_data();
    void commandKeysDoWhatTheirItemsDo();
    void popupKeysOpenThePopupAtTheSelectedRow_data();
    void popupKeysOpenThePopupAtTheSelectedRow();
    void aPopupOpenedByKeyIsUsedByKeys();
    void popupShowsTheKeys();
    void everyKeyIsOneCommands();
    void textControlsKeepTheirKeys_data();
    void textControlsKeepTheirKeys();

    void aMarkerFollowsTheEditThatMakesAndMendsAFault_data();
    void aMarkerFollowsTheEditThatMakesAndMendsAFault();
    void f8StepsThroughTheFindings_data();
    void f8StepsThroughTheFindings();
    void aRefusalSelectsTheEntryAtFault_data();
    void aRefusalSelectsTheEntryAtFault();

private:
    QTemporaryDir m_dataHome;
};

void TestMainWindow::initTestCase()
{
    QVERIFY2(installGermanTranslations(*qApp), "Qt's German translations are not installed (qt6-translations-l10n)");
    // Recovery files go to a data folder of the run's own, which the second editors share.
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestMainWindow::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void TestMainWindow::startUp()
{
    Window window;
    STEP(window.show());
    MainWindow &form = window.form;

    QCOMPARE(form.windowTitle(), u"Menüeditor[*] – Menü.txt"_qs);
    QVERIFY(!form.isWindowModified());
    QCOMPARE(form.windowHandle()->title(), u"Menüeditor – Menü.txt"_qs);
    QCOMPARE(form.findChild<MenuTreeView *>(u"tvMenü"_qs), window.view());
    QCOMPARE(form.findChild<QLineEdit *>(u"txtLabel"_qs), window.field());
    QCOMPARE(form.findChild<QMenu *>(u"pmnutvMenü"_qs), window.menu());
    QCOMPARE(form.findChild<QLabel *>(u"Label1"_qs)->text(), u"Funktion :"_qs);

    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), QStringList{u"[.1] Start"_qs});
    QVERIFY(window.tree().first()->tag().isEmpty());
    QCOMPARE(form.state().selectedNode(), nullptr);
    QVERIFY(!form.state().hasCurrentNode());
    QVERIFY(window.field()->text().isEmpty());
    QCOMPARE(form.state().lastKey(), u".1"_qs);
    QCOMPARE(form.state().menuFile(), QDir::toNativeSeparators(window.file(u"Menü.txt"_qs)));

    QCOMPARE(QApplication::focusWidget(), window.view());
    QTest::keyClick(window.view(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.field());
    QVERIFY(!window.view()->findChild<QHeaderView *>());
    QCOMPARE(window.view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(window.view()->selectionModel(), form.state().selectionModel());
    QVERIFY(!window.menu()->isVisible());
}

void TestMainWindow::popupMenuItems()
{
    Window window;
    QMenu *menu = window.menu();
    QCOMPARE(menu->title(), u"Menü"_qs);

    QStringList items;
    for (QAction *action : menu->actions()) {
        QString item = QString::number(action->data().toInt()) + u' '
                       + (action->isSeparator() ? u"-"_qs : action->text());
        if (!action->isVisible())
            item += u" (verborgen)"_qs;
        items.append(item);
    }
    QCOMPARE(items, (QStringList{u"1 einfügen"_qs,
                                 u"2 anhängen (verborgen)"_qs,
                                 u"4 neuer Eintrag danach"_qs,
                                 u"3 löschen"_qs,
                                 u"10 -"_qs,
                                 u"11 einrücken"_qs,
                                 u"12 ausrücken"_qs,
                                 u"13 nach oben"_qs,
                                 u"14 nach unten"_qs,
                                 u"50 -"_qs,
                                 u"51 ausschneiden"_qs,
                                 u"52 kopieren"_qs,
                                 u"53 danach einsetzen"_qs,
                                 u"54 als Kinder einsetzen"_qs,
                                 u"55 duplizieren"_qs,
                                 u"20 -"_qs,
                                 u"21 laden"_qs,
                                 u"22 speichern"_qs,
                                 u"23 export"_qs,
                                 u"70 -"_qs,
                                 u"71 suchen"_qs,
                                 u"72 ersetzen"_qs,
                                 u"30 -"_qs,
                                 u"31 alles öffnen"_qs,
                                 u"32 alles schliessen"_qs,
                                 u"40 -"_qs,
                                 u"41 Gerätevorschau"_qs,
                                 u"60 -"_qs,
                                 u"61 rückgängig"_qs,
                                 u"62 wiederholen"_qs}));
}

void TestMainWindow::storedLayout()
{
    Window window;
    MainWindow &form = window.form;
    QCOMPARE(form.logicalDpiX(), 96);
    QCOMPARE(form.logicalDpiY(), 96);
    QCOMPARE(form.size(), QSize(309, 244));
    QCOMPARE(form.functionLabel()->geometry(), QRect(4, 218, 97, 17));
    const QLabel *label = form.functionLabel();
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= window.field()->x() - label->x());
    STEP(window.show());

    // The offscreen platform's frame may be thin or absent; the rule reads it as given.
    const QSize frame = form.frameGeometry().size() - form.size();
    const QRect tree = window.view()->geometry();
    const QRect field = window.field()->geometry();
    QCOMPARE(tree.topLeft(), QPoint(4, 4));
    QCOMPARE(tree.size(), QSize(293 + frame.width(), 178 + frame.height()));
    QCOMPARE(field, QRect(56, 189 + frame.height(), 249, 21));
    // Beside the field, 2 pixels lower, as stored; at the stored outer size that is y 218.
    QCOMPARE(form.functionLabel()->geometry(), QRect(4, field.y() + 2, 97, 17));
}

void TestMainWindow::resizeFollowsTheOuterSize()
{
    Window window;
    STEP(window.show());
    MainWindow &form = window.form;
    const QRect label = form.functionLabel()->geometry();
    const QRect tree = window.view()->geometry();
    const QRect field = window.field()->geometry();

    form.resize(form.width(), form.height() + 100);
    QTRY_COMPARE(window.view()->geometry(), tree.adjusted(0, 0, 0, 100));
    QCOMPARE(window.field()->geometry(), field.translated(0, 100));
    QCOMPARE(form.functionLabel()->geometry(), label.translated(0, 100));

    form.resize(form.width() + 60, form.height());
    QTRY_COMPARE(window.view()->geometry(), tree.adjusted(0, 0, 60, 100));
    QCOMPARE(window.field()->geometry(), field.translated(0, 100));

    const QRect restored = window.view()->geometry();
    const QRect restoredField = window.field()->geometry();
    form.showMaximized();
    QTRY_VERIFY(form.isMaximized());
    QTRY_VERIFY(form.frameGeometry().height() > 300);
    const QSize outer = form.frameGeometry().size();
    QTRY_COMPARE(window.view()->geometry(), QRect(4, 4, outer.width() - 16, outer.height() - 66));
    QCOMPARE(window.field()->geometry(), QRect(56, outer.height() - 55, 249, 21));
    QCOMPARE(form.functionLabel()->geometry(), QRect(4, outer.height() - 53, 97, 17));

    form.showNormal();
    QTRY_VERIFY(!form.isMaximized());
    QTRY_COMPARE(window.view()->geometry(), restored);
    QCOMPARE(window.field()->geometry(), restoredField);

    form.showMinimized();
    QTRY_VERIFY(form.isMinimized());
    QCOMPARE(window.view()->geometry(), restored);
    QCOMPARE(window.field()->geometry(), restoredField);
}

void TestMainWindow::nodeClickStoresAndShowsFunctionTexts()
{
    Window window;
    window.setTree({u"Start"_qs, u"A |alt"_qs});
    STEP(window.show());
    MenuNode *start = window.node(u".1"_qs);
    MenuNode *a = window.node(u".2"_qs);
    EditorState &state = window.form.state();

    QTest::keyClicks(window.field(), u"verworfen"_qs);
    STEP(window.click(start));
    QVERIFY(start->tag().isEmpty());
    QVERIFY(window.field()->text().isEmpty());
    QCOMPARE(state.currentNode(), start);
    QCOMPARE(state.selectedNode(), start);

    QTest::keyClicks(window.field(), u"Init"_qs);
    QCOMPARE(state.functionText(), u"Init"_qs);
    QVERIFY(start->tag().isEmpty());
    STEP(window.click(a));
    QCOMPARE(functionTextOf(start), u"Init"_qs);
    QCOMPARE(window.field()->text(), u"alt"_qs);

    STEP(window.click(start));
    QCOMPARE(window.field()->text(), u"Init"_qs);
    QCOMPARE(functionTextOf(a), u"alt"_qs);

    QTest::keyClicks(window.field(), u"2"_qs);
    STEP(window.click(start));
    QCOMPARE(functionTextOf(start), u"Init2"_qs);
    QCOMPARE(window.field()->text(), u"Init2"_qs);
}

void TestMainWindow::rightClickOnANodeSelectsWithoutStoring()
{
    Window window;
    window.setTree({u"Start"_qs, u"B |fb"_qs});
    STEP(window.show());
    MenuNode *start = window.node(u".1"_qs);
    MenuNode *b = window.node(u".2"_qs);
    EditorState &state = window.form.state();
    QSignalSpy popups(&window.form, &MainWindow::popupAboutToShow);

    STEP(window.click(start));
    QTest::keyClicks(window.field(), u"getippt"_qs);
    STEP(window.openPopupAt(window.pointOf(b)));

    QCOMPARE(state.selectedNode(), b);
    QCOMPARE(state.currentNode(), start);
    QCOMPARE(window.field()->text(), u"getippt"_qs);
    QVERIFY(start->tag().isEmpty());
    QCOMPARE(popups.count(), 1);
    QCOMPARE(popups.at(0).at(0).toPoint(), window.viewport()->mapToGlobal(window.pointOf(b)));
}

void TestMainWindow::rightClickBesideTheNodesKeepsTheSelection()
{
    Window window;
    window.setTree({u"Start"_qs, u"B"_qs});
    STEP(window.show());
    MenuNode *b = window.node(u".2"_qs);
    STEP(window.click(b));
    QVERIFY(!window.view()->indexAt(window.emptySpace()).isValid());

    STEP(window.openPopupAt(window.emptySpace()));
    QCOMPARE(window.form.state().selectedNode(), b);
    STEP(window.closePopup());

    // A left click there keeps the selection too.
    QTest::mouseClick(window.viewport(), Qt::LeftButton, {}, window.emptySpace());
    QVERIFY(!window.menu()->isVisible());
    STEP(window.openPopupAt(window.emptySpace()));
    QCOMPARE(window.form.state().selectedNode(), b);
    STEP(window.choose(Insert));
    QCOMPARE(TreeText::flatten(window.tree()), (QStringList{u"Start"_qs, u"B"_qs, u"  leer"_qs}));
}

void TestMainWindow::otherButtonsOpenNoPopup_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("onNode");
    QTest::addColumn<bool>("runsTheStep");

    QTest::newRow("left on a node") << Qt::LeftButton << true << true;
    QTest::newRow("left beside the nodes") << Qt::LeftButton << false << false;
    QTest::newRow("middle on a node") << Qt::MiddleButton << true << false;
    QTest::newRow("middle beside the nodes") << Qt::MiddleButton << false << false;
}

void TestMainWindow::otherButtonsOpenNoPopup()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, onNode);
    QFETCH(bool, runsTheStep);

    Window window;
    STEP(window.show());
    MenuNode *start = window.tree().first();
    QSignalSpy popups(&window.form, &MainWindow::popupAboutToShow);

    QTest::mouseClick(window.viewport(), button, {}, onNode ? window.pointOf(start) : window.emptySpace());
    QTest::qWait(0);
    QVERIFY(!window.menu()->isVisible());
    QCOMPARE(popups.count(), 0);
    QCOMPARE(window.form.state().currentNode(), runsTheStep ? start : nullptr);
}

void TestMainWindow::dismissedPopupDoesNothing()
{
    Window window;
    STEP(window.show());
    const QStringList before = TreeText::flatten(window.tree(), TreeText::Keys::Shown);
    STEP(window.openPopupAt(window.pointOf(window.tree().first())));
    QTest::keyClick(window.menu(), Qt::Key_Escape);
    QTRY_VERIFY(!window.menu()->isVisible());
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), before);
    QCOMPARE(window.form.state().lastKey(), u".1"_qs);
    QVERIFY(window.form.failures.isEmpty());
}

void TestMainWindow::f2StartsEditingWhereverTheFocusIs_data()
{
    QTest::addColumn<bool>("fromField");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("tree, F2") << false << Qt::KeyboardModifiers();
    QTest::newRow("tree, Shift+F2") << false << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("tree, Ctrl+F2") << false << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("field, F2") << true << Qt::KeyboardModifiers();
    QTest::newRow("field, Shift+F2") << true << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("field, Ctrl+F2") << true << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestMainWindow::f2StartsEditingWhereverTheFocusIs()
{
    QFETCH(bool, fromField);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Window window;
    STEP(window.show());
    MenuNode *start = window.tree().first();
    STEP(window.click(start));
    QWidget *focused = fromField ? static_cast<QWidget *>(window.field()) : window.view();
    focused->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    KeyCounter reached(focused);

    window.pressF2(focused, modifiers);
    QVERIFY(window.editor());
    QCOMPARE(QApplication::focusWidget(), window.editor());
    QCOMPARE(reached.count(Qt::Key_F2), 1);
    STEP(window.typeIntoEditor(u"Hauptmenü"_qs));

    QCOMPARE(start->text(), u"Hauptmenü"_qs);
    QCOMPARE(start->key(), u".1"_qs);
}

void TestMainWindow::renameRefusesABar()
{
    Window window;
    STEP(window.show());
    MenuNode *start = window.tree().first();
    STEP(window.rename(start, u"Start|Ende"_qs));
    QCOMPARE(start->text(), u"Start"_qs);
    STEP(window.rename(start, u"Ende"_qs));
    QCOMPARE(start->text(), u"Ende"_qs);
}

void TestMainWindow::f2WithNothingSelectedOpensNoEditor()
{
    Window window;
    STEP(window.show());
    window.pressF2(window.view());
    window.pressF2(window.field());
    QTest::qWait(0);
    QVERIFY(!window.view()->findChild<QLineEdit *>());
}

void TestMainWindow::otherKeysStartNoEditing()
{
    Window window;
    STEP(window.show());
    STEP(window.click(window.tree().first()));
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F3, Qt::Key_Space})
        QTest::keyClick(window.view(), key);
    QTest::qWait(0);
    QVERIFY(!window.editor());
    QCOMPARE(window.tree().first()->text(), u"Start"_qs);
}

void TestMainWindow::pastedLineBreaksAreDropped()
{
    Window window;
    STEP(window.show());
    QTest::keyClicks(window.field(), u"Mess"_qs);
    QApplication::clipboard()->setText(u"U\r\nI\n"_qs);
    window.field()->setCursorPosition(2);
    QTest::keyClick(window.field(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.field()->text(), u"MeUIss"_qs);
    QCOMPARE(window.form.state().functionText(), u"MeUIss"_qs);
    QCOMPARE(window.field()->cursorPosition(), 4);
}

void TestMainWindow::expandedStateFollowsCommandsAndView()
{
    Window window;
    window.setTree({u"Start"_qs, u"A"_qs, u"  A1"_qs, u"    A11"_qs});
    STEP(window.show());
    MenuNode *a = window.node(u".2"_qs);
    MenuNode *a1 = window.node(u".3"_qs);
    MenuTreeView *view = window.view();

    STEP(window.command(a, ExpandAll));
    QVERIFY(view->isExpanded(window.tree().indexOf(a)));
    QVERIFY(view->isExpanded(window.tree().indexOf(a1)));
    QVERIFY(!view->isExpanded(window.tree().indexOf(window.tree().first())));

    view->collapse(window.tree().indexOf(a));
    QVERIFY(!a->isExpanded());
    view->expand(window.tree().indexOf(window.tree().first()));
    QVERIFY(window.tree().first()->isExpanded());

    STEP(window.command(window.tree().first(), CollapseAll));
    QVERIFY(!view->isExpanded(window.tree().indexOf(a1)));
    QVERIFY(!window.tree().first()->isExpanded());

    // "einfügen" opens the collapsed node it adds below, so that the new child is seen.
    STEP(window.command(a, Insert));
    QCOMPARE(a->childCount(), 2);
    QVERIFY(view->isExpanded(window.tree().indexOf(a)));
    QVERIFY(a->isExpanded());
}

// "alles öffnen" also marks nodes without children; one that gets a child shows it.
void TestMainWindow::expandedLeafShowsItsFirstChild_data()
{
    QTest::addColumn<int>("command");
    QTest::newRow("einfügen") << int(Insert);
    QTest::newRow("einrücken") << int(Indent);
}

void TestMainWindow::expandedLeafShowsItsFirstChild()
{
    QFETCH(int, command);
    Window window;
    window.setTree({u"Start"_qs, u"A"_qs, u"B"_qs});
    STEP(window.show());
    MenuNode *a = window.node(u".2"_qs);
    STEP(window.command(a, ExpandAll));
    QVERIFY(a->isExpanded());

    STEP(window.command(command == Insert ? a : window.node(u".3"_qs), command));
    QCOMPARE(a->childCount(), 1);
    QVERIFY(window.view()->isExpanded(window.tree().indexOf(a)));
    QVERIFY(window.view()->visualRect(window.tree().indexOf(a->child())).isValid());
}

void TestMainWindow::failuresShowOneMessage_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("menuFile");
    QTest::addColumn<bool>("missingDirectory");

    QTest::newRow("laden of a malformed file") << int(Load) << QByteArray("1-Start|\r\n3.1-Waise|\r\n") << false;
    QTest::newRow("export of an empty tree") << int(Export) << QByteArray() << false;
    QTest::newRow("speichern into a missing directory") << int(Save) << QByteArray() << true;
}

void TestMainWindow::failuresShowOneMessage()
{
    QFETCH(int, command);
    QFETCH(QByteArray, menuFile);
    QFETCH(bool, missingDirectory);

    QTemporaryDir parent;
    const QString missing = parent.filePath(u"fehlt"_qs);
    Window window(missingDirectory ? missing : QString());
    STEP(window.show());
    if (!menuFile.isEmpty()) {
        QFile file(window.file(u"Menü.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(menuFile);
    }
    MenuNode *start = window.tree().first();
    if (command == Export) {
        STEP(window.command(start, Delete));
        QVERIFY(window.tree().isEmpty());
    }
    const QStringList before = TreeText::flatten(window.tree(), TreeText::Keys::Shown);

    if (window.tree().isEmpty())
        STEP(window.openPopupAt(window.emptySpace()));
    else
        STEP(window.openPopupAt(window.pointOf(start)));
    STEP(window.choose(command));

    QCOMPARE(window.form.failures.size(), 1);
    QVERIFY(!window.form.failures.first().isEmpty());
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), before);
    QVERIFY(!QFile::exists(window.file(u"Menü.asm"_qs)));
    QVERIFY(!QFile::exists(missing));
}

void TestMainWindow::worksBuiltThroughTheWindow_data()
{
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("expectedAsm");

    QTest::newRow("six nodes") << QStringList{u"Start"_qs,
                                              u"  Info |ShowInfo"_qs,
                                              u"  Einstellungen"_qs,
                                              u"    Kontrast |SetContrast"_qs,
                                              u"    Licht ein-aus |ToggleLight"_qs,
                                              u"Ende |PowerOff"_qs}
                               << u"six-node"_qs << QStringLiteral(EDITOR_TEST_DATA "/six-node/menu.asm");
    QTest::newRow("measuring menu") << QStringList{u"Start"_qs, u"  Messen"_qs, u"    Spannung |MessU"_qs,
                                                   u"    Strom :I | MessI "_qs, u"  Info"_qs}
                                    << u"measuring"_qs
                                    << QStringLiteral(EXPORT_TEST_CASES "/worked_example/expected.asm");
}

// Everything through the window: right click and "einfügen" for each entry, "ausrücken"
// for a further top-level entry, F2 to name it, the field for its function text, a click
// to store it; then "speichern", "laden" and "export".
void TestMainWindow::worksBuiltThroughTheWindow()
{
    QFETCH(QStringList, menu);
    QFETCH(QString, expected);
    QFETCH(QString, expectedAsm);

    Window window;
    STEP(window.show());
    const QString fixtures = QStringLiteral(EDITOR_TEST_DATA "/") + expected + u'/';

    QList<MenuNode *> parents;
    MenuNode *previousTopLevel = nullptr;
    for (const QString &line : menu) {
        qsizetype spaces = 0;
        while (line.at(spaces) == u' ')
            ++spaces;
        const int level = int(spaces / 2);
        QString text = line.sliced(spaces);
        QString function;
        if (const qsizetype bar = text.indexOf(u" |"); bar >= 0) {
            function = text.sliced(bar + 2);
            text.truncate(bar);
        }

        MenuNode *node = nullptr;
        if (level == 0 && !previousTopLevel) {
            node = window.tree().first();
        } else if (level == 0) {
            STEP(window.command(previousTopLevel, Insert));
            STEP(window.command(previousTopLevel, ExpandAll));
            MenuNode *added = previousTopLevel->childAt(previousTopLevel->childCount() - 1);
            STEP(window.command(added, Outdent));
            node = window.tree().topLevelAt(window.tree().topLevelCount() - 1);
        } else {
            MenuNode *parent = parents.at(level - 1);
            STEP(window.command(parent, Insert));
            STEP(window.command(parent, ExpandAll));
            node = parent->childAt(parent->childCount() - 1);
        }
        QCOMPARE(node->text(), level == 0 && !previousTopLevel ? u"Start"_qs : u"leer"_qs);
        if (node->text() != text)
            STEP(window.rename(node, text));
        STEP(window.click(node));
        QTest::keyClicks(window.field(), function);

        parents.resize(level);
        parents.append(node);
        if (level == 0)
            previousTopLevel = node;
    }
    QCOMPARE(TreeText::flatten(window.tree()).size(), menu.size());

    STEP(window.command(window.tree().first(), Save));
    QCOMPARE(readBytes(window.file(u"Menü.txt"_qs)), readBytes(fixtures + u"menu.txt"_qs));

    STEP(window.command(window.tree().first(), Load));
    QStringList loaded;
    for (const QString &line : menu)
        loaded.append(line.contains(u" |"_qs) ? line : line + u" |"_qs);
    QCOMPARE(TreeText::flatten(window.tree()), loaded);
    QVERIFY(window.field()->text().isEmpty());

    STEP(window.command(window.tree().first(), Export));
    QCOMPARE(readBytes(window.file(u"Menü.asm"_qs)), readBytes(expectedAsm));
    QVERIFY(window.form.failures.isEmpty());
}

void TestMainWindow::closingEndsTheProgramWithoutAsking()
{
    Window window;
    STEP(window.show());
    QTest::keyClicks(window.field(), u"ungespeichert"_qs);

    QTimer::singleShot(0, &window.form, &QWidget::close);
    // Only a program that does not end would meet this guard.
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window.form.isVisible());
    QVERIFY(window.form.failures.isEmpty());
    QVERIFY(!QFile::exists(window.file(u"Menü.txt"_qs)));
}

// A real click at a point of the window, which reaches whatever control stands there.
void clickWindowAt(MainWindow &form, Qt::MouseButton button, const QPoint &point, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(form.windowHandle(), button, modifiers, point);
}

void TestMainWindow::undoAndRedoKeysInTheTree_data()
{
    QTest::addColumn<QKeyCombination>("redoKey");
    QTest::newRow("Ctrl+Y") << QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

void TestMainWindow::undoAndRedoKeysInTheTree()
{
    QFETCH(QKeyCombination, redoKey);
    Window window;
    window.setTree({u"Start"_qs, u"A"_qs});
    STEP(window.show());
    MenuNode *a = window.node(u".2"_qs);
    STEP(window.command(a, Insert));
    STEP(window.rename(a, u"Anders"_qs));
    const QStringList changed{u"[.1] Start"_qs, u"[.2] Anders"_qs, u"  [.3] leer"_qs};
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), changed);
    STEP(window.focusTree());

    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown),
             (QStringList{u"[.1] Start"_qs, u"[.2] A"_qs, u"  [.3] leer"_qs}));
    QCOMPARE(window.form.state().selectedNode(), a);
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), (QStringList{u"[.1] Start"_qs, u"[.2] A"_qs}));
    QCOMPARE(window.form.state().lastKey(), u".2"_qs);
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TreeText::flatten(window.tree()), (QStringList{u"Start"_qs, u"A"_qs}));

    QTest::keyClick(window.view(), redoKey.key(), redoKey.keyboardModifiers());
    QTest::keyClick(window.view(), redoKey.key(), redoKey.keyboardModifiers());
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), changed);
    QTest::keyClick(window.view(), redoKey.key(), redoKey.keyboardModifiers());
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), changed);
}

void TestMainWindow::undoBringsBackWhatWasDeleted()
{
    Window window;
    window.setTree({u"Start"_qs, u"A |fa"_qs, u"  A1 |fa1"_qs, u"B"_qs});
    STEP(window.show());
    MenuNode *a = window.node(u".2"_qs);
    STEP(window.click(a));
    typeText(window.field(), u"neu"_qs);
    STEP(window.command(a, Delete));
    QCOMPARE(TreeText::flatten(window.tree()), (QStringList{u"Start"_qs, u"B"_qs}));

    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown),
             (QStringList{u"[.1] Start"_qs, u"[.2] A |fa"_qs, u"  [.3] A1 |fa1"_qs, u"[.4] B"_qs}));
    QCOMPARE(window.form.state().selectedNode(), a);
    QCOMPARE(window.form.state().currentNode(), a);
    QCOMPARE(window.field()->text(), u"fane"_qs.left(2) + u"neu"_qs);

    // The text typed before the delete is stored by the next click, into the node restored.
    STEP(window.click(window.node(u".4"_qs)));
    QCOMPARE(functionTextOf(a), u"faneu"_qs);
    // Undoing that store takes the text out of the field too.
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(functionTextOf(a), u"fa"_qs);
    QCOMPARE(window.field()->text(), u"fa"_qs);
    QCOMPARE(window.form.state().currentNode(), a);
}

void TestMainWindow::theFieldKeepsItsOwnUndo()
{
    Window window;
    window.setTree({u"Start |f"_qs, u"A"_qs});
    STEP(window.show());
    STEP(window.command(window.node(u".2"_qs), Insert));
    STEP(window.click(window.node(u".1"_qs)));
    window.field()->setFocus();
    typeText(window.field(), u"xy"_qs);
    QTest::keyClick(window.field(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(window.field()->text().size() < 3);
    QVERIFY(window.field()->text().startsWith(u'f'));
    QCOMPARE(window.form.history().index(), 1);
    QCOMPARE(window.tree().nodeCount(), 3);
}

// Under a window manager the frame comes after the window is shown; here the offscreen
// platform's frame is known at once, and the smoke test checks the real one.
void TestMainWindow::labelStandsBesideTheFieldAtStartUp()
{
    Window window;
    STEP(window.show());
    const QLabel *label = window.form.functionLabel();
    const QRect field = window.field()->geometry();
    QVERIFY(label->x() + label->fontMetrics().horizontalAdvance(label->text()) <= field.left());
    QVERIFY(label->geometry().top() >= field.top() && label->geometry().bottom() <= field.bottom());
    QVERIFY(!label->geometry().intersects(window.view()->geometry()));

    // The label's strip reaches under the field; a click there goes to the field.
    const QPoint underTheLabel(field.left() + 4, field.center().y());
    QVERIFY(label->geometry().contains(underTheLabel));
    clickWindowAt(window.form, Qt::LeftButton, underTheLabel);
    QCOMPARE(QApplication::focusWidget(), window.field());
}

void TestMainWindow::rowsWhereTheLabelStoodTakeClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left click") << Qt::LeftButton;
    QTest::newRow("right click") << Qt::RightButton;
}

void TestMainWindow::rowsWhereTheLabelStoodTakeClicks()
{
    QFETCH(Qt::MouseButton, button);
    Window window;
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines.append(u"Eintrag %1 |f%1"_qs.arg(i));
    window.setTree(lines);
    STEP(window.show());
    MainWindow &form = window.form;
    const QPoint storedLabelPlace = form.functionLabel()->geometry().center();
    form.resize(form.width(), form.height() + 200);
    QTRY_VERIFY(form.functionLabel()->y() > storedLabelPlace.y() + 150);

    QWidget *under = form.childAt(storedLabelPlace);
    QCOMPARE(under, window.viewport());
    const QModelIndex row = window.view()->indexAt(window.viewport()->mapFrom(&form, storedLabelPlace));
    MenuNode *node = window.tree().nodeAt(row);
    QVERIFY(node);
    clickWindowAt(form, button, storedLabelPlace);
    QCOMPARE(form.state().selectedNode(), node);
    if (button == Qt::RightButton) {
        QTRY_VERIFY(window.menu()->isVisible());
        STEP(window.closePopup());
    } else {
        QCOMPARE(window.field()->text(), functionTextOf(node));
    }
    const QRect label = form.functionLabel()->geometry();
    QCOMPARE(label.y(), window.field()->y() + 2);
    QVERIFY(!label.intersects(window.view()->geometry()));
}

void TestMainWindow::deleteKeepsTheViewWhereItWas_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("successor");
    QTest::addColumn<bool>("takesItsPlace");
    // Keys: .1 Start, .2 to .21 Vorher, .22 Eltern, .23 Groß with .24 to .1023 below it,
    // .1024 Ziel, .1025 Danach, then the Weiter nodes.
    QTest::newRow("an expanded node, its next sibling takes its place") << u".23"_qs << u".1024"_qs << true;
    QTest::newRow("a last child after a long expanded subtree") << u".1024"_qs << u".23"_qs << false;
}

void TestMainWindow::deleteKeepsTheViewWhereItWas()
{
    QFETCH(QString, deleted);
    QFETCH(QString, successor);
    QFETCH(bool, takesItsPlace);
    Window window;
    QStringList lines{u"Start"_qs};
    for (int i = 0; i < 20; ++i)
        lines.append(u"Vorher %1"_qs.arg(i));
    lines.append(u"Eltern"_qs);
    lines.append(u"  Groß"_qs);
    for (int i = 0; i < 1000; ++i)
        lines.append(u"    Unten %1"_qs.arg(i));
    lines.append(u"  Ziel"_qs);
    lines.append(u"Danach"_qs);
    for (int i = 0; i < 40; ++i)
        lines.append(u"Weiter %1"_qs.arg(i));
    window.setTree(lines);
    STEP(window.show());
    STEP(window.command(window.tree().first(), ExpandAll));
    MenuNode *node = window.node(deleted);
    window.view()->scrollTo(window.tree().indexOf(node), QAbstractItemView::PositionAtTop);
    window.view()->verticalScrollBar()->setValue(window.view()->verticalScrollBar()->value() - 3);
    const int scrolled = window.view()->verticalScrollBar()->value();
    const QModelIndex topRow = window.view()->indexAt(QPoint(5, 2));
    const int rowOfNode = window.pointOf(node).y();
    QVERIFY(scrolled > 0);

    STEP(window.click(node));
    STEP(window.command(node, Delete));
    QApplication::processEvents();
    QCOMPARE(window.view()->verticalScrollBar()->value(), scrolled);
    QCOMPARE(window.view()->indexAt(QPoint(5, 2)), topRow);
    QCOMPARE(window.form.state().selectedNode(), window.node(successor));
    if (takesItsPlace)
        QCOMPARE(window.pointOf(window.node(successor)).y(), rowOfNode);

    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.form.state().selectedNode(), node);
    QCOMPARE(window.pointOf(node).y(), rowOfNode);
}

void TestMainWindow::clicksBesideTheNodesKeepTheSelection_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("onTheNode");
    QTest::addColumn<int>("command");
    QTest::newRow("click below the nodes, speichern") << Qt::KeyboardModifiers() << false << int(Save);
    QTest::newRow("click below the nodes, export") << Qt::KeyboardModifiers() << false << int(Export);
    QTest::newRow("Ctrl+click on the node, speichern")
        << Qt::KeyboardModifiers(Qt::ControlModifier) << true << int(Save);
}

void TestMainWindow::clicksBesideTheNodesKeepTheSelection()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, onTheNode);
    QFETCH(int, command);
    Window window;
    window.setTree({u"Start"_qs, u"B"_qs});
    STEP(window.show());
    MenuNode *b = window.node(u".2"_qs);
    STEP(window.click(b));
    typeText(window.field(), u"fb"_qs);
    QTest::mouseClick(window.viewport(), Qt::LeftButton, modifiers, onTheNode ? window.pointOf(b) : window.emptySpace());
    QCOMPARE(window.form.state().selectedNode(), b);

    STEP(window.openPopupAt(window.emptySpace()));
    STEP(window.choose(command));
    QCOMPARE(functionTextOf(b), u"fb"_qs);
    if (command == Save)
        QCOMPARE(readBytes(window.file(u"Menü.txt"_qs)), QByteArray("1-Start|\r\n2-B|fb\r\n"));
    else
        QVERIFY(QFile::exists(window.file(u"Menü.asm"_qs)));
}

void TestMainWindow::qtTextsAreGerman_data()
{
    QTest::addColumn<bool>("inPlaceEditor");
    QTest::newRow("the field") << false;
    QTest::newRow("the in-place editor") << true;
}

void TestMainWindow::qtTextsAreGerman()
{
    QFETCH(bool, inPlaceEditor);
    Window window;
    STEP(window.show());
    QWidget *control = window.field();
    if (inPlaceEditor) {
        STEP(window.click(window.tree().first()));
        STEP(window.pressF2(window.view()));
        QTRY_VERIFY(window.editor());
        control = window.editor();
    }
    const QPoint point = control->mapTo(&window.form, control->rect().center());
    clickWindowAt(window.form, Qt::RightButton, point);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *contextMenu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(contextMenu != window.menu());
    QStringList texts;
    for (const QAction *action : contextMenu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text().remove(u'&').section(u'\t', 0, 0));
    }
    contextMenu->close();
    QVERIFY2(texts.contains(u"Rückgängig"_qs), qPrintable(texts.join(u", "_qs)));
    QVERIFY2(texts.contains(u"Ausschneiden"_qs), qPrintable(texts.join(u", "_qs)));
    QVERIFY2(texts.contains(u"Alles auswählen"_qs), qPrintable(texts.join(u", "_qs)));
}

void TestMainWindow::longTextsStayWhole()
{
    Window window;
    const QString longFunction = QString(40000, u'f');
    const QString longText = QString(33000, u't');
    TestFiles::writeBytes(window.file(u"Menü.txt"_qs),
                          "1-Start|" + longFunction.toLatin1() + "\r\n2-" + longText.toLatin1() + "|\r\n");
    STEP(window.show());
    STEP(window.openPopupAt(window.emptySpace()));
    STEP(window.choose(Load));
    MenuNode *start = window.tree().first();
    STEP(window.click(start));
    QCOMPARE(window.field()->text().size(), longFunction.size());
    QTest::keyClick(window.field(), Qt::Key_End);
    typeText(window.field(), u"!"_qs);
    STEP(window.click(start));
    QCOMPARE(functionTextOf(start), longFunction + u'!');

    MenuNode *second = window.tree().topLevelAt(1);
    STEP(window.click(second));
    STEP(window.pressF2(window.view()));
    QTRY_VERIFY(window.editor());
    QTest::keyClick(window.editor(), Qt::Key_Return);
    QTRY_VERIFY(!window.editor());
    QCOMPARE(second->text(), longText);
}

void TestMainWindow::outdentToTheTopLevelKeepsTheSubtreeInView()
{
    Window window;
    window.setTree({u"Start"_qs, u"  Licht :.1.2"_qs, u"    Stufe"_qs, u"      Fein"_qs, u"Ende"_qs});
    STEP(window.show());
    STEP(window.command(window.tree().first(), ExpandAll));
    STEP(window.command(window.node(u".2"_qs), Outdent));
    MenuNode *recreated = window.node(u".6"_qs);
    QVERIFY(recreated);
    QCOMPARE(recreated->text(), u"Licht :.6"_qs);
    QVERIFY(window.view()->isExpanded(window.tree().indexOf(recreated)));
    QVERIFY(window.view()->visualRect(window.tree().indexOf(window.node(u".3"_qs))).isValid());
    QVERIFY(window.view()->visualRect(window.tree().indexOf(window.node(u".4"_qs))).isValid());

    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.view(), Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(window.view()->isExpanded(window.tree().indexOf(recreated)));
    QVERIFY(window.view()->visualRect(window.tree().indexOf(window.node(u".4"_qs))).isValid());
}

void TestMainWindow::randomEditingThroughTheWindowMatchesAReplay_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Clicks, typing, renames and popup commands through the window, with Ctrl+Z and Ctrl+Y
// between them: every undo and redo brings back the picture of its step, and the end is the
// tree that the steps still on the stack make when replayed on an editor without a window.
void TestMainWindow::randomEditingThroughTheWindowMatchesAReplay()
{
    using namespace EditReplay;
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    const QStringList lines{u"Start |"_qs, u"  Info |ShowInfo"_qs, u"  Licht :.1.3"_qs, u"    Kontrast |SetContrast"_qs,
                            u"Ende |PowerOff"_qs};
    Window window;
    window.setTree(lines);
    QAbstractItemModelTester tester(&window.tree(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    STEP(window.show());
    EditorState &state = window.form.state();
    const EditHistory &history = window.form.history();
    StepLog log;

    const auto nodeOnScreen = [&]() -> MenuNode * {
        QList<MenuNode *> shown;
        window.tree().forEachNode([&](MenuNode *node) {
            if (window.viewport()->rect().contains(window.view()->visualRect(window.tree().indexOf(node))))
                shown.append(node);
        });
        return shown.isEmpty() ? nullptr : shown.at(random.bounded(qsizetype(shown.size())));
    };
    // Typed one after the other, they stay a routine's name, which "export" takes.
    const QString typed[] = {u"a"_qs, u"Neu"_qs, u"_x"_qs};
    const QString nodeTexts[] = {u"Eins"_qs, u"Zwei :.9"_qs, u"Drei"_qs};
    const int commands[] = {Insert, Insert, Insert, Delete,    Indent,      Indent, Outdent,  Outdent,
                            Load,   Save,   Export, ExpandAll, CollapseAll, MoveUp, MoveDown, Duplicate};

    for (int move = 0; move < 100; ++move) {
        const int roll = int(random.bounded(100));
        if (roll < 12 && history.canUndo()) {
            STEP(window.focusTree());
            QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(pictureOf(state), log.undoStep());
            continue;
        }
        if (roll < 20 && history.canRedo()) {
            STEP(window.focusTree());
            if (random.bounded(2))
                QTest::keyClick(window.view(), Qt::Key_Y, Qt::ControlModifier);
            else
                QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(pictureOf(state), log.redoStep());
            continue;
        }
        if (roll < 30) {
            typeText(window.field(), typed[random.bounded(3)]);
            continue;
        }
        MenuNode *node = nodeOnScreen();
        RecordedStep step;
        QStringList before;
        const int stepsBefore = history.index();
        if (!node) {
            STEP(window.openPopupAt(window.emptySpace()));
            step = stepFrom(state, Action::Command);
            step.index = Insert;
            before = pictureOf(state);
            STEP(window.choose(Insert));
        } else if (roll < 50) {
            step = stepFrom(state, Action::Click);
            step.argument = node->key();
            before = pictureOf(state);
            STEP(window.click(node));
        } else if (roll < 60) {
            STEP(window.openPopupAt(window.pointOf(node)));
            STEP(window.closePopup());
            STEP(window.focusTree());
            step = stepFrom(state, Action::Rename);
            step.argument = nodeTexts[random.bounded(3)];
            before = pictureOf(state);
            STEP(window.pressF2(window.view()));
            STEP(window.typeIntoEditor(step.argument));
        } else {
            STEP(window.openPopupAt(window.pointOf(node)));
            step = stepFrom(state, Action::Command);
            step.index = commands[random.bounded(int(std::size(commands)))];
            before = pictureOf(state);
            STEP(window.choose(step.index));
        }
        QVERIFY2(window.form.failures.isEmpty(), qPrintable(window.form.failures.join(u'\n')));
        if (history.index() > stepsBefore) {
            log.recordStep(step, before, pictureOf(state));
        }
    }

    QTemporaryDir replayDirectory;
    EditorState replayed;
    replayed.startUp(replayDirectory.path());
    replayed.tree().clear();
    replayed.setLastKey(TreeText::build(replayed.tree(), lines));
    replay(replayed, log.steps());
    QCOMPARE(contentOf(window.tree()), contentOf(replayed.tree()));
    QCOMPARE(pictureOf(state).at(window.tree().nodeCount()), pictureOf(replayed).at(replayed.tree().nodeCount()));
}

void TestMainWindow::keyboardSelectionRunsTheNodeSelectionStep_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("to"); // empty: whichever node the key reaches, not the first

    QTest::newRow("Down") << u".3"_qs << QKeyCombination(Qt::Key_Down) << u".4"_qs;
    QTest::newRow("Up") << u".4"_qs << QKeyCombination(Qt::Key_Up) << u".3"_qs;
    QTest::newRow("Home") << u".5"_qs << QKeyCombination(Qt::Key_Home) << u".1"_qs;
    QTest::newRow("End") << u".2"_qs << QKeyCombination(Qt::Key_End) << u".40"_qs;
    QTest::newRow("Page Down") << u".1"_qs << QKeyCombination(Qt::Key_PageDown) << QString();
    QTest::newRow("Page Up") << u".40"_qs << QKeyCombination(Qt::Key_PageUp) << QString();
    QTest::newRow("Left to the parent") << u".3"_qs << QKeyCombination(Qt::Key_Left) << u".2"_qs;
    QTest::newRow("type to find") << u".3"_qs << QKeyCombination(Qt::Key_Z) << u".40"_qs;
}

// The field follows the selection however it moves: what was typed goes to the node it was
// typed for, and what is typed next to the node now highlighted.
void TestMainWindow::keyboardSelectionRunsTheNodeSelectionStep()
{
    QFETCH(QString, from);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, to);

    Window window;
    QStringList lines{u"Start |fs"_qs, u"Messen"_qs, u"  Spannung |MessU"_qs, u"  Strom |MessI"_qs};
    for (int i = 5; i < 40; ++i)
        lines.append(u"Eintrag %1 |f%1"_qs.arg(i));
    lines.append(u"Ziel |fz"_qs);
    window.setTree(lines);
    STEP(window.show());
    STEP(window.command(window.tree().first(), ExpandAll));
    MenuNode *typedFor = window.node(from);
    window.view()->scrollTo(window.tree().indexOf(typedFor));
    const QString before = functionTextOf(typedFor);
    STEP(window.click(typedFor));
    typeText(window.field(), u"XYZ"_qs);
    STEP(window.focusTree());

    QTest::keyClick(window.view(), key.key(), key.keyboardModifiers());
    MenuNode *selected = window.form.state().selectedNode();
    QVERIFY(selected && selected != typedFor);
    if (!to.isEmpty())
        QCOMPARE(selected, window.node(to));
    QCOMPARE(functionTextOf(typedFor), before + u"XYZ"_qs);
    QCOMPARE(window.form.state().currentNode(), selected);
    const QString shown = functionTextOf(selected);
    QCOMPARE(window.field()->text(), shown);

    typeText(window.field(), u"neu"_qs);
    STEP(window.openPopupAt(window.emptySpace()));
    STEP(window.choose(Save));
    QCOMPARE(functionTextOf(selected), shown + u"neu"_qs);
    QCOMPARE(functionTextOf(typedFor), before + u"XYZ"_qs);
}

void TestMainWindow::undoOfAStoredFunctionTextRestoresTheField_data()
{
    QTest::addColumn<int>("storedBy"); // 0: a click on another node; else the popup command
    QTest::newRow("stored by a click") << 0;
    QTest::newRow("stored by speichern") << int(Save);
    QTest::newRow("stored by export") << int(Export);
}

void TestMainWindow::undoOfAStoredFunctionTextRestoresTheField()
{
    QFETCH(int, storedBy);
    Window window;
    window.setTree({u"Start"_qs, u"  Messen"_qs, u"    Spannung |MessU"_qs, u"    Strom |MessI"_qs});
    STEP(window.show());
    STEP(window.command(window.tree().first(), ExpandAll));
    MenuNode *spannung = window.node(u".3"_qs);
    MenuNode *strom = window.node(u".4"_qs);
    STEP(window.click(strom));
    window.field()->selectAll();
    typeText(window.field(), u"MessI_neu"_qs);
    if (storedBy == 0) {
        STEP(window.click(spannung));
    } else {
        STEP(window.openPopupAt(window.pointOf(strom)));
        STEP(window.choose(storedBy));
    }
    QCOMPARE(functionTextOf(strom), u"MessI_neu"_qs);
    const QString shownAfter = window.field()->text();

    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.form.state().selectedNode(), strom);
    QCOMPARE(window.form.state().currentNode(), strom);
    QCOMPARE(functionTextOf(strom), u"MessI"_qs);
    QCOMPARE(window.field()->text(), u"MessI"_qs);

    // Nothing of the undone text is stored again by the next click.
    STEP(window.click(spannung));
    QCOMPARE(functionTextOf(strom), u"MessI"_qs);
    QCOMPARE(window.field()->text(), u"MessU"_qs);

    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.view(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(functionTextOf(strom), u"MessI_neu"_qs);
    QCOMPARE(window.field()->text(), shownAfter);
    QCOMPARE(window.field()->text(), functionTextOf(window.form.state().currentNode()));
}

void TestMainWindow::movedNodeStaysSelectedAndInSight_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("movedKey"); // where the entry stands afterwards
    QTest::addColumn<bool>("staysInView");

    QStringList longTopLevel{u"Start"_qs, u"  Licht :.1.2"_qs};
    for (int i = 3; i <= 40; ++i)
        longTopLevel.append(u"Eintrag %1"_qs.arg(i));
    QStringList longChildren{u"Start"_qs, u"  Messen"_qs, u"    Strom"_qs};
    for (int i = 4; i <= 40; ++i)
        longChildren.append(u"  Eintrag %1"_qs.arg(i));

    QTest::newRow("einrücken under a collapsed sibling")
        << QStringList{u"Start"_qs, u"A"_qs, u"  A1"_qs, u"  A2"_qs, u"B |fb"_qs, u"C"_qs} << u".5"_qs << int(Indent)
        << u".5"_qs << true;
    QTest::newRow("ausrücken to the end of a long level list")
        << longChildren << u".3"_qs << int(Outdent) << u".3"_qs << false;
    QTest::newRow("ausrücken to the top level below many entries")
        << longTopLevel << u".2"_qs << int(Outdent) << u".41"_qs << false;
}

void TestMainWindow::movedNodeStaysSelectedAndInSight()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, moved);
    QFETCH(int, command);
    QFETCH(QString, movedKey);
    QFETCH(bool, staysInView);

    Window window;
    window.setTree(tree);
    STEP(window.show());
    // Only the levels the entry is moved along are open.
    MenuNode *node = window.node(moved);
    for (MenuNode *up = node->parent(); up; up = up->parent())
        window.view()->expand(window.tree().indexOf(up));
    const int scrolled = window.view()->verticalScrollBar()->value();

    STEP(window.command(node, command));
    MenuNode *after = window.node(movedKey);
    QVERIFY(after);
    QCOMPARE(window.form.state().selectedNode(), after);
    const QRect rect = window.view()->visualRect(window.tree().indexOf(after));
    QVERIFY(rect.isValid());
    QVERIFY(window.viewport()->rect().contains(rect));
    if (staysInView)
        QCOMPARE(window.view()->verticalScrollBar()->value(), scrolled);
    else
        QVERIFY(window.view()->verticalScrollBar()->value() > scrolled);

    // F2 renames the entry the user sees highlighted.
    STEP(window.focusTree());
    window.pressF2(window.view());
    STEP(window.typeIntoEditor(u"Umbenannt"_qs));
    QCOMPARE(after->text(), u"Umbenannt"_qs);
}

void TestMainWindow::outdentToTheTopLevelKeepsTextsWithoutAKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // %1: the new key
    QTest::newRow("a key after the ':'") << u"Licht :.1.2"_qs << u"Licht :%1"_qs;
    QTest::newRow("a unit after ' : '") << u"Spannung : Volt"_qs << u"Spannung : Volt"_qs;
    QTest::newRow("a unit after ':'") << u"Strom:mA"_qs << u"Strom:mA"_qs;
}

void TestMainWindow::outdentToTheTopLevelKeepsTextsWithoutAKey()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Window window;
    window.setTree({u"Start"_qs, u"  "_qs + text});
    STEP(window.show());
    STEP(window.command(window.tree().first(), ExpandAll));
    STEP(window.command(window.node(u".2"_qs), Outdent));
    const QString key = window.form.state().lastKey();
    QCOMPARE(key, u".3"_qs);
    QCOMPARE(window.node(key)->text(), expected.contains(u"%1"_qs) ? expected.arg(key) : expected);
}

void TestMainWindow::unsavedWorkIsMarked_data()
{
    QTest::addColumn<QByteArray>("menuFile"); // empty: none
    QTest::addColumn<bool>("missingDirectory");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("marks"); // after each action: 1 marked, 0 not

    const QByteArray menu("1-Start|\r\n2-Ende|\r\n");
    QTest::newRow("einfügen, undo, redo")
        << QByteArray() << false << QStringList{u"einfügen"_qs, u"undo"_qs, u"redo"_qs} << u"101"_qs;
    QTest::newRow("a function text stored by a click")
        << QByteArray() << false << QStringList{u"tippen"_qs, u"undo"_qs, u"redo"_qs} << u"101"_qs;
    QTest::newRow("speichern, then undo and redo back to it")
        << QByteArray() << false << QStringList{u"einfügen"_qs, u"speichern"_qs, u"undo"_qs, u"redo"_qs, u"einfügen"_qs}
        << u"10101"_qs;
    QTest::newRow("laden, then undo and redo back to it")
        << menu << false << QStringList{u"einfügen"_qs, u"laden"_qs, u"undo"_qs, u"redo"_qs} << u"1010"_qs;
    QTest::newRow("laden of a missing file")
        << QByteArray() << false << QStringList{u"einfügen"_qs, u"laden"_qs} << u"10"_qs;
    QTest::newRow("an edit after undoing past the save")
        << QByteArray() << false
        << QStringList{u"einfügen"_qs, u"speichern"_qs, u"undo"_qs, u"einfügen"_qs, u"undo"_qs, u"undo"_qs}
        << u"101111"_qs;
    QTest::newRow("a refused laden keeps the mark")
        << QByteArray("1-Start|\r\n3.1-Waise|\r\n") << false << QStringList{u"einfügen"_qs, u"laden"_qs} << u"11"_qs;
    QTest::newRow("a failed speichern keeps the mark")
        << QByteArray() << true << QStringList{u"einfügen"_qs, u"speichern"_qs} << u"11"_qs;
}

// The window shows unsaved work as desktop programs do: marked after any step, unmarked after
// "speichern" or "laden" and whenever undo and redo come back to what was saved or loaded.
void TestMainWindow::unsavedWorkIsMarked()
{
    QFETCH(QByteArray, menuFile);
    QFETCH(bool, missingDirectory);
    QFETCH(QStringList, actions);
    QFETCH(QString, marks);

    QTemporaryDir parent;
    Window window(missingDirectory ? parent.filePath(u"fehlt"_qs) : QString());
    if (!menuFile.isEmpty())
        TestFiles::writeBytes(window.file(u"Menü.txt"_qs), menuFile);
    STEP(window.show());
    MainWindow &form = window.form;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QString &action = actions.at(i);
        MenuNode *first = window.tree().first();
        if (action == u"undo"_qs || action == u"redo"_qs) {
            STEP(window.focusTree());
            QTest::keyClick(window.view(), action == u"undo"_qs ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
        } else if (action == u"tippen"_qs) {
            STEP(window.click(first));
            typeText(window.field(), u"Init"_qs);
            QVERIFY(!form.isWindowModified());
            STEP(window.click(first));
        } else {
            const int command = popupCommand(action);
            QVERIFY2(command != 0, qPrintable(action));
            STEP(window.command(first, command));
        }
        const bool marked = marks.at(i) == u'1';
        QVERIFY2(form.isWindowModified() == marked, qPrintable(u"after %1 (%2)"_qs.arg(action).arg(i + 1)));
        QCOMPARE(form.windowHandle()->title(), marked ? u"Menüeditor* – Menü.txt"_qs : u"Menüeditor – Menü.txt"_qs);
    }
    QCOMPARE(form.windowTitle(), u"Menüeditor[*] – Menü.txt"_qs);
}

namespace {

QByteArray menuOfEntries(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += QByteArray::number(i) + "-Eintrag " + QByteArray::number(i) + "|f" + QByteArray::number(i) + "\r\n";
    return bytes;
}

void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

} // namespace

void TestMainWindow::speichernAsksBeforeReplacingAFileItHasNotSeen_data()
{
    QTest::addColumn<QString>("before"); // what happens before "speichern"
    QTest::addColumn<QString>("answer"); // empty: no question expected
    QTest::addColumn<bool>("replaced");

    for (const QString &answer : {u"Abbrechen"_qs, u"Escape"_qs, u"Return"_qs, u"Überschreiben"_qs}) {
        const bool replaced = answer == u"Überschreiben"_qs;
        for (const QString &before :
             {u"a file saved before the start"_qs, u"laden, then a write from outside"_qs,
              u"speichern, then a write from outside"_qs, u"laden, then a write of the same size"_qs,
              u"laden of a missing file, then a file"_qs, u"a refused laden"_qs})
            QTest::addRow("%s, %s", qPrintable(before), qPrintable(answer)) << before << answer << replaced;
    }
    for (const QString &before : {u"no file"_qs, u"laden"_qs, u"speichern"_qs, u"laden, then the file touched"_qs,
                                  u"laden, then the file deleted"_qs})
        QTest::addRow("%s, no question", qPrintable(before)) << before << QString() << true;
}

// "speichern" replaces, unasked, only a file that is missing or still what the editor read or
// wrote; any other file is replaced only once the user says so, and "Abbrechen", the default
// and the answer for Escape, writes nothing.
void TestMainWindow::speichernAsksBeforeReplacingAFileItHasNotSeen()
{
    QFETCH(QString, before);
    QFETCH(QString, answer);
    QFETCH(bool, replaced);

    Window window;
    const QString path = window.file(u"Menü.txt"_qs);
    const QByteArray refused("1-Start|\r\n3.1-Waise|\r\n");
    if (before == u"a file saved before the start"_qs)
        TestFiles::writeBytes(path, menuOfEntries(25));
    else if (before.startsWith(u"laden,"_qs) || before == u"laden"_qs)
        TestFiles::writeBytes(path, menuOfEntries(3));
    else if (before == u"a refused laden"_qs)
        TestFiles::writeBytes(path, refused);
    STEP(window.show());
    MenuNode *start = window.tree().first();

    QByteArray onDisk;
    if (before.startsWith(u"laden"_qs) || before == u"a refused laden"_qs) {
        STEP(window.command(start, Load));
        start = window.tree().first();
        if (!start) {
            STEP(window.openPopupAt(window.emptySpace()));
            STEP(window.choose(Insert));
            start = window.tree().first();
        }
    } else if (before.startsWith(u"speichern"_qs)) {
        STEP(window.command(start, Save));
        QVERIFY(!window.question());
    }
    if (before.endsWith(u"a write from outside"_qs))
        TestFiles::writeBytes(path, menuOfEntries(7));
    else if (before.endsWith(u"a write of the same size"_qs)) {
        // As a later write would, the change gives the file another time.
        const QDateTime loaded = QFileInfo(path).lastModified();
        TestFiles::writeBytes(path, QByteArray(menuOfEntries(3)).replace("Eintrag 2", "Eintrag X"));
        setModified(path, loaded.addSecs(2));
    } else if (before.endsWith(u"then a file"_qs))
        TestFiles::writeBytes(path, menuOfEntries(2));
    else if (before.endsWith(u"touched"_qs))
        setModified(path, QDateTime::currentDateTime().addSecs(60));
    else if (before.endsWith(u"deleted"_qs))
        QVERIFY(QFile::remove(path));
    if (QFile::exists(path))
        onDisk = readBytes(path);

    STEP(window.command(start, Insert));
    STEP(window.openPopupAt(window.pointOf(start)));
    STEP(window.choose(Save));
    if (answer.isEmpty()) {
        QTest::qWait(0);
        QVERIFY(!window.question());
    } else {
        STEP(window.answer(answer));
    }
    QByteArray expected;
    QVERIFY(encodeMenuFile(window.tree(), expected));
    QCOMPARE(readBytes(path), replaced ? expected : onDisk);
    QCOMPARE(window.form.isWindowModified(), !replaced);
    QVERIFY(!window.question());
    if (!replaced)
        return;

    // Now the file is what the editor wrote: the next "speichern" asks nothing.
    STEP(window.command(start, Insert));
    STEP(window.command(start, Save));
    QTest::qWait(0);
    QVERIFY(!window.question());
    QVERIFY(encodeMenuFile(window.tree(), expected));
    QCOMPARE(readBytes(path), expected);
}

void TestMainWindow::theQuestionSaysWhatIsOnDisk()
{
    Window window;
    const QString path = window.file(u"Menü.txt"_qs);
    TestFiles::writeBytes(path, menuOfEntries(25));
    const QDateTime changed(QDate(2026, 3, 14), QTime(15, 9, 26));
    setModified(path, changed);
    STEP(window.show());
    STEP(window.command(window.tree().first(), Save));
    QTRY_VERIFY(window.question());
    QMessageBox *box = window.question();

    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->windowTitle(), u"Menüeditor"_qs);
    const QString text = box->text();
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    QVERIFY2(text.contains(u"25 Einträge"_qs), qPrintable(text));
    QVERIFY2(text.contains(u"14.03.2026 um 15:09:26"_qs), qPrintable(text));
    QVERIFY2(text.contains(u"„laden“"_qs), qPrintable(text));
    QStringList buttons;
    for (QAbstractButton *button : box->buttons())
        buttons.append(button->text());
    buttons.sort();
    QCOMPARE(buttons, (QStringList{u"Abbrechen"_qs, u"Überschreiben"_qs}));
    QCOMPARE(box->defaultButton()->text(), u"Abbrechen"_qs);
    QCOMPARE(box->escapeButton()->text(), u"Abbrechen"_qs);
    // The question is the only window that takes input while it is open.
    QCOMPARE(QApplication::activeModalWidget(), box);
    STEP(window.answer(u"Abbrechen"_qs));
    QCOMPARE(readBytes(path), menuOfEntries(25));
    QVERIFY(window.form.failures.isEmpty());
}

namespace {

QStringList keyedContent(const MenuTree &tree)
{
    QStringList lines = EditReplay::contentOf(tree);
    tree.forEachNode([&](MenuNode *node) {
        if (node->isExpanded())
            lines.append(node->key() + u" offen"_qs);
    });
    return lines;
}

} // namespace

void TestMainWindow::closingKeepsUnsavedWork_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("kept");

    QTest::newRow("no change") << QStringList() << false;
    QTest::newRow("einfügen") << QStringList{u"einfügen"_qs} << true;
    QTest::newRow("einfügen, speichern") << QStringList{u"einfügen"_qs, u"speichern"_qs} << false;
    QTest::newRow("einfügen, undo") << QStringList{u"einfügen"_qs, u"undo"_qs} << false;
    QTest::newRow("einfügen, laden") << QStringList{u"einfügen"_qs, u"laden"_qs} << false;
    QTest::newRow("speichern, einfügen, rename") << QStringList{u"speichern"_qs, u"einfügen"_qs, u"rename"_qs} << true;
    QTest::newRow("a function text typed, not stored") << QStringList{u"tippen"_qs} << true;
    QTest::newRow("texts no menu file holds") << QStringList{u"einfügen"_qs, u"rename €\\\t→"_qs, u"tippen"_qs} << true;
}

// Closing asks nothing and ends the program, but unsaved work stays in the recovery file, and
// the next start for the same menu file begins with it.
void TestMainWindow::closingKeepsUnsavedWork()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, kept);

    QTemporaryDir directory;
    QStringList closedContent;
    QString closedLastKey;
    QString recoveryPath;
    {
        Window window(directory.path());
        STEP(window.show());
        recoveryPath = RecoveryFile::pathFor(window.form.state().menuFile());
        MenuNode *start = window.tree().first();
        for (const QString &action : actions) {
            if (action == u"einfügen"_qs) {
                STEP(window.command(start, Insert));
                STEP(window.command(start, ExpandAll));
            } else if (action == u"speichern"_qs || action == u"laden"_qs) {
                STEP(window.command(start, action == u"laden"_qs ? Load : Save));
                start = window.tree().first();
            } else if (action == u"undo"_qs) {
                STEP(window.focusTree());
                QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
            } else if (action.startsWith(u"rename"_qs)) {
                const QString text = action == u"rename"_qs ? u"Gerettet"_qs : action.sliced(7);
                STEP(window.rename(start->child(), text.contains(u'\\') ? text.section(u'\\', 0, 0) : text));
                if (text.contains(u'\\'))
                    window.tree().setText(start->child(), text);
            } else if (action == u"tippen"_qs) {
                STEP(window.click(start->child() ? start->child() : start));
                typeText(window.field(), u"Messen ✓"_qs);
            }
        }
        closedContent = keyedContent(window.tree());
        if (actions.contains(u"tippen"_qs)) {
            const qsizetype line = window.tree().first()->child() ? 1 : 0;
            closedContent[line] += u"Messen ✓"_qs;
        }
        closedLastKey = window.form.state().lastKey();
        QVERIFY(window.form.close());
        QVERIFY(window.form.failures.isEmpty());
    }
    QCOMPARE(QFile::exists(recoveryPath), kept);
    QVERIFY(recoveryPath.startsWith(m_dataHome.path()));
    QVERIFY(QFileInfo(recoveryPath).fileName().startsWith(u"Menü.txt."_qs));

    // Another menu file has a recovery file of its own: nothing of this one comes back there.
    {
        Window elsewhere;
        STEP(elsewhere.show());
        QCOMPARE(TreeText::flatten(elsewhere.tree(), TreeText::Keys::Shown), QStringList{u"[.1] Start"_qs});
        QVERIFY(RecoveryFile::pathFor(elsewhere.form.state().menuFile()) != recoveryPath);
    }

    Window again(directory.path());
    STEP(again.show());
    CapturingMainWindow &form = again.form;
    QTRY_COMPARE(form.notices.size(), kept ? 1 : 0);
    if (!kept) {
        QCOMPARE(TreeText::flatten(again.tree(), TreeText::Keys::Shown), QStringList{u"[.1] Start"_qs});
        QVERIFY(!form.isWindowModified());
        return;
    }
    QVERIFY2(!form.notices.first().contains(u'\n'), qPrintable(form.notices.first()));
    QVERIFY2(form.notices.first().contains(u"„laden“"_qs), qPrintable(form.notices.first()));
    QCOMPARE(keyedContent(again.tree()), closedContent);
    QCOMPARE(form.state().lastKey(), closedLastKey);
    QVERIFY(form.isWindowModified());
    QVERIFY(again.field()->text().isEmpty());
    QVERIFY(!form.history().canUndo());
    QVERIFY(form.failures.isEmpty());

    // "laden" shows the saved file; the recovery file is stale then and goes, and the
    // recovered tree is one undo away.
    STEP(again.command(again.tree().first(), Load));
    QVERIFY(!form.isWindowModified());
    QVERIFY(!QFile::exists(recoveryPath));
    STEP(again.focusTree());
    QTest::keyClick(again.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(keyedContent(again.tree()).mid(0, 1), closedContent.mid(0, 1));
    QVERIFY(form.isWindowModified());
}

// While changes are unsaved, the recovery file follows them within one interval; a save or a
// load, or undo back to what was saved, takes it away.
void TestMainWindow::unsavedWorkIsKeptWhileTheEditorRuns()
{
    QCOMPARE(MainWindow::recoveryInterval, 30000);
    MainWindow::setRecoveryIntervalForTesting(50);
    Window window;
    MainWindow::setRecoveryIntervalForTesting(-1);
    STEP(window.show());
    const QString recoveryPath = RecoveryFile::pathFor(window.form.state().menuFile());
    MenuNode *start = window.tree().first();
    QTest::qWait(150);
    QVERIFY(!QFile::exists(recoveryPath));

    STEP(window.command(start, Insert));
    QTRY_VERIFY(QFile::exists(recoveryPath));
    QVERIFY(readBytes(recoveryPath).contains("\t.2\tleer\t"));
    STEP(window.command(start, Save));
    QVERIFY(!QFile::exists(recoveryPath));

    STEP(window.command(start, Insert));
    QTRY_VERIFY(QFile::exists(recoveryPath));
    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!window.form.isWindowModified());
    QVERIFY(!QFile::exists(recoveryPath));
    QTest::qWait(150);
    QVERIFY(!QFile::exists(recoveryPath));

    // A function text typed and not yet stored is unsaved work too.
    STEP(window.click(start));
    typeText(window.field(), u"Init"_qs);
    QTRY_VERIFY(QFile::exists(recoveryPath));
    QVERIFY(readBytes(recoveryPath).contains("\t.1\tStart\t|Init\r\n"));
    STEP(window.command(start, Load));
    QVERIFY(!QFile::exists(recoveryPath));
}

void TestMainWindow::aFailedWriteOfTheRecoveryFileIsToldOnce()
{
    MainWindow::setRecoveryIntervalForTesting(30);
    Window window;
    MainWindow::setRecoveryIntervalForTesting(-1);
    STEP(window.show());
    const QString recoveryPath = RecoveryFile::pathFor(window.form.state().menuFile());
    // A file where the folder of the recovery files belongs: nothing can be written there.
    const QString folder = QFileInfo(recoveryPath).absolutePath();
    const QString moved = folder + u".beiseite"_qs;
    const bool folderThere = QFileInfo(folder).isDir();
    if (folderThere)
        QVERIFY(QDir().rename(folder, moved));
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    TestFiles::writeBytes(folder, "kein Ordner");
    MenuNode *start = window.tree().first();

    STEP(window.command(start, Insert));
    QTRY_COMPARE(window.form.failures.size(), 1);
    QVERIFY2(window.form.failures.first().contains(u"„speichern“"_qs), qPrintable(window.form.failures.first()));
    STEP(window.command(start, Insert));
    QTest::qWait(150);
    QCOMPARE(window.form.failures.size(), 1);
    QVERIFY(window.form.close());
    QCOMPARE(window.form.failures.size(), 1);

    QVERIFY(QFile::remove(folder));
    if (folderThere)
        QVERIFY(QDir().rename(moved, folder));
    QVERIFY(!QFile::exists(recoveryPath));
}

// A killed editor cannot write on close: what it kept one interval after the change is there.
void TestMainWindow::aKilledEditorLosesAtMostOneInterval()
{
    QTemporaryDir directory;
    const QString menuFile = QDir::toNativeSeparators(directory.filePath(u"Menü.txt"_qs));
    const QString recoveryPath = RecoveryFile::pathFor(menuFile);
    TestFiles::writeBytes(directory.filePath(u"Menü.txt"_qs), "1-Gespeichert|\r\n");

    QProcess killed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TST_FORM1_SECOND_EDITOR"_qs, directory.path());
    environment.insert(u"TST_FORM1_KILLED_EDITOR"_qs, u"300"_qs);
    killed.setProcessEnvironment(environment);
    killed.setProcessChannelMode(QProcess::ForwardedChannels);
    killed.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(killed.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recoveryPath) && readBytes(recoveryPath).contains("\tGerettet\t"), 30000);
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QCOMPARE(killed.exitStatus(), QProcess::CrashExit);

    Window again(directory.path());
    STEP(again.show());
    QTRY_COMPARE(again.form.notices.size(), 1);
    QCOMPARE(TreeText::flatten(again.tree(), TreeText::Keys::Shown),
             (QStringList{u"[.1] Start"_qs, u"  [.2] Gerettet"_qs}));
    QCOMPARE(again.form.state().lastKey(), u".2"_qs);
    QVERIFY(again.form.isWindowModified());
    STEP(again.command(again.tree().first(), Load));
    QCOMPARE(TreeText::flatten(again.tree()), QStringList{u"Gespeichert |"_qs});
}

void TestMainWindow::anUnreadableRecoveryFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray head("Menüeditor-Wiederherstellung 1\r\nMenüdatei: /x/Menü.txt\r\nLetzter Schlüssel: .2\r\n");
    QTest::newRow("not a recovery file") << QByteArray("1-Start|\r\n");
    QTest::newRow("cut short") << head + "0\t-\t.1\tStart\t\r\n";
    QTest::newRow("a count that does not fit") << head + "0\t-\t.1\tStart\t\r\nEnde: 2\r\n";
    QTest::newRow("a level too deep") << head + "0\t-\t.1\tStart\t\r\n2\t-\t.2\tTief\t\r\nEnde: 2\r\n";
    QTest::newRow("a key twice") << head + "0\t-\t.1\tStart\t\r\n1\t-\t.1\tNoch einmal\t\r\nEnde: 2\r\n";
    QTest::newRow("a broken escape") << head + "0\t-\t.1\tSt\\art\t\r\nEnde: 1\r\n";
    QTest::newRow("LF alone") << QByteArray(head).replace("\r\n", "\n") + "Ende: 0\n";
}

void TestMainWindow::anUnreadableRecoveryFileIsSetAside()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir directory;
    const QString recoveryPath = RecoveryFile::pathFor(QDir::toNativeSeparators(directory.filePath(u"Menü.txt"_qs)));
    QDir().mkpath(QFileInfo(recoveryPath).absolutePath());
    TestFiles::writeBytes(recoveryPath, bytes);

    Window window(directory.path());
    STEP(window.show());
    QTRY_COMPARE(window.form.notices.size(), 1);
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), QStringList{u"[.1] Start"_qs});
    QVERIFY(!window.form.isWindowModified());
    QVERIFY(!QFile::exists(recoveryPath));
    const QStringList aside =
        QDir(QFileInfo(recoveryPath).absolutePath()).entryList({QFileInfo(recoveryPath).fileName() + u".unlesbar-*"_qs});
    QCOMPARE(aside.size(), 1);
    const QString asidePath = QFileInfo(recoveryPath).absolutePath() + u'/' + aside.first();
    QCOMPARE(readBytes(asidePath), bytes);
    QVERIFY2(window.form.notices.first().contains(QDir::toNativeSeparators(asidePath)),
             qPrintable(window.form.notices.first()));

    // Work of this run gets a new recovery file; the one set aside stays.
    STEP(window.command(window.tree().first(), Insert));
    QVERIFY(window.form.close());
    QVERIFY(QFile::exists(recoveryPath));
    QCOMPARE(readBytes(asidePath), bytes);
    QVERIFY(QFile::remove(asidePath));
}

namespace {

// Runs this test program as a second editor on the folder, which loads the menu file, adds
// an entry and saves; see SecondEditor below.
bool runSecondEditor(const QString &directory)
{
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TST_FORM1_SECOND_EDITOR"_qs, directory);
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(), {});
    return second.waitForFinished(60000) && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
}

} // namespace

// Two editors on one folder: the second one's save is not dropped by the first one's.
void TestMainWindow::aSecondEditorsSaveIsNotReplacedUnasked()
{
    Window window;
    const QString path = window.file(u"Menü.txt"_qs);
    TestFiles::writeBytes(path, menuOfEntries(3));
    STEP(window.show());
    STEP(window.command(window.tree().first(), Load));

    QVERIFY(runSecondEditor(window.directory.path()));
    const QByteArray secondsSave = readBytes(path);
    QCOMPARE(secondsSave, "1-Eintrag 1|f1\r\n1.1-leer|\r\n2-Eintrag 2|f2\r\n3-Eintrag 3|f3\r\n");

    STEP(window.command(window.tree().topLevelAt(2), Insert));
    STEP(window.command(window.tree().first(), Save));
    STEP(window.answer(u"Abbrechen"_qs));
    QCOMPARE(readBytes(path), secondsSave);
    QVERIFY(window.form.isWindowModified());

    STEP(window.command(window.tree().first(), Save));
    QTRY_VERIFY(window.question());
    QVERIFY2(window.question()->text().contains(u"4 Einträge"_qs), qPrintable(window.question()->text()));
    STEP(window.answer(u"Überschreiben"_qs));
    QCOMPARE(readBytes(path), menuOfEntries(3) + "3.1-leer|\r\n");

    // The second editor loads that before it saves: it asks nothing and keeps the entry.
    QVERIFY(runSecondEditor(window.directory.path()));
    QCOMPARE(readBytes(path), "1-Eintrag 1|f1\r\n1.1-leer|\r\n2-Eintrag 2|f2\r\n3-Eintrag 3|f3\r\n3.1-leer|\r\n");
}
namespace {

// The menu a command key is tried on: each tree command changes it its own way with "C"
// selected, and a menu file on disk differs from it.
const QStringList keyTestMenu{u"A"_qs, u"  B"_qs, u"  C"_qs, u"D"_qs};
const QByteArray keyTestMenuFile("1-Geladen|\r\n1.1-Eintrag|Routine\r\n");

QByteArray fileOrNothing(const QString &path)
{
    return QFile::exists(path) ? readBytes(path) : QByteArray("(keine Datei)");
}

// What a window holds after a command: the tree with its keys, the last key and the files.
QStringList outcomeOf(Window &window)
{
    QStringList outcome = TreeText::flatten(window.tree(), TreeText::Keys::Shown);
    outcome.append(u"last key "_qs + window.form.state().lastKey());
    outcome.append(QString::fromLatin1(fileOrNothing(window.file(u"Menü.txt"_qs))));
    outcome.append(QString::fromLatin1(fileOrNothing(window.file(u"Menü.asm"_qs))));
    outcome.append(window.form.failures);
    return outcome;
}

} // namespace

void TestMainWindow::commandKeysDoWhatTheirItemsDo_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Einfg einfügen") << int(Insert) << int(Qt::Key_Insert) << Qt::KeyboardModifiers();
    QTest::newRow("Entf löschen") << int(Delete) << int(Qt::Key_Delete) << Qt::KeyboardModifiers();
    QTest::newRow("Alt+Rechts einrücken")
        << int(Indent) << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Alt+Links ausrücken") << int(Outdent) << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Strg+L laden") << int(Load) << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Strg+S speichern") << int(Save) << int(Qt::Key_S) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Strg+E export") << int(Export) << int(Qt::Key_E) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

// The key, with the tree's focus, does what the item does in a second window that is the
// same but for the way the command came.
void TestMainWindow::commandKeysDoWhatTheirItemsDo()
{
    QFETCH(int, command);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QStringList outcomes[2];
    QStringList before;
    for (const bool byKey : {false, true}) {
        Window window;
        window.setTree(keyTestMenu);
        window.tree().setExpanded(window.node(u".1"_qs), true);
        STEP(window.show());
        if (command == Load)
            TestFiles::writeBytes(window.file(u"Menü.txt"_qs), keyTestMenuFile);
        MenuNode *c = window.node(u".3"_qs);
        STEP(window.click(c));
        QTest::keyClicks(window.field(), u"RoutineC"_qs);
        before = outcomeOf(window);
        if (byKey) {
            STEP(window.focusTree());
            QTest::keyClick(window.view(), Qt::Key(key), modifiers);
            QTest::qWait(0);
            QVERIFY(!window.menu()->isVisible());
        } else {
            STEP(window.command(c, command));
        }
        outcomes[byKey] = outcomeOf(window);
    }
    QCOMPARE(outcomes[true], outcomes[false]);
    QVERIFY(outcomes[true] != before);
}

void TestMainWindow::popupKeysOpenThePopupAtTheSelectedRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("scrolledAway");
    QTest::addColumn<bool>("rightToLeft");

    for (const auto &[name, key, modifiers] :
         {std::tuple{"Menu", Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::tuple{"Shift+F10", Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::addRow("%s, a row", name) << int(key) << modifiers << u".3"_qs << false << false;
        QTest::addRow("%s, a row scrolled away", name) << int(key) << modifiers << u".3"_qs << true << false;
        QTest::addRow("%s, the last row", name) << int(key) << modifiers << u".40"_qs << false << false;
        QTest::addRow("%s, nothing selected", name) << int(key) << modifiers << QString() << false << false;
    }
    QTest::newRow("right to left, a row") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << u".3"_qs << false << true;
    QTest::newRow("right to left, nothing selected")
        << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << QString() << false << true;
}

void TestMainWindow::popupKeysOpenThePopupAtTheSelectedRow()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, selected);
    QFETCH(bool, scrolledAway);
    QFETCH(bool, rightToLeft);

    // Right to left is the application's, as a translation sets it, and reaches the popup.
    if (rightToLeft)
        QApplication::setLayoutDirection(Qt::RightToLeft);
    const auto leftToRightAgain = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    Window window;
    QStringList menu;
    for (int i = 1; i <= 40; ++i)
        menu.append(u"Eintrag "_qs + QString::number(i));
    window.setTree(menu);
    STEP(window.show());
    MenuNode *node = selected.isEmpty() ? nullptr : window.node(selected);
    if (node) {
        STEP(window.focusTree());
        window.view()->scrollTo(window.tree().indexOf(node));
        STEP(window.click(node));
    }
    QScrollBar *scrollBar = window.view()->verticalScrollBar();
    if (scrolledAway) {
        scrollBar->setValue(scrollBar->maximum());
        QVERIFY(!window.view()->visualRect(window.tree().indexOf(node)).intersects(window.viewport()->rect()));
    }
    STEP(window.focusTree());
    const QStringList before = TreeText::flatten(window.tree(), TreeText::Keys::Shown);
    QSignalSpy popups(&window.form, &MainWindow::popupAboutToShow);

    QTest::keyClick(window.view(), Qt::Key(key), modifiers);
    QTRY_VERIFY(window.menu()->isVisible());

    // The popup hangs below the row from where its text starts, or from the corner.
    QPoint expected = rightToLeft ? window.viewport()->rect().topRight() : QPoint(0, 0);
    if (node) {
        const QRect row = window.view()->visualRect(window.tree().indexOf(node));
        QVERIFY(window.viewport()->rect().contains(row.topLeft()));
        expected = QPoint(rightToLeft ? row.right() : row.left(), row.bottom() + 1);
    }
    QRect wanted(window.viewport()->mapToGlobal(expected), window.menu()->size());
    if (rightToLeft)
        wanted.moveRight(wanted.left());
    QCOMPARE(popups.count(), 1);
    QCOMPARE(popups.at(0).at(0).toPoint(), wanted.topLeft());
    if (window.menu()->screen()->availableGeometry().contains(wanted))
        QCOMPARE(window.menu()->geometry(), wanted);
    QCOMPARE(window.form.state().selectedNode(), node);
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), before);
    STEP(window.closePopup());
}

// A keyboard user opens the popup, walks it with the arrows and runs an item with Return.
void TestMainWindow::aPopupOpenedByKeyIsUsedByKeys()
{
    Window window;
    window.setTree(keyTestMenu);
    window.tree().setExpanded(window.node(u".1"_qs), true);
    STEP(window.show());
    STEP(window.click(window.node(u".3"_qs)));
    STEP(window.focusTree());

    QTest::keyClick(window.view(), Qt::Key_Menu);
    QTRY_VERIFY(window.menu()->isVisible());
    QTest::keyClick(window.menu(), Qt::Key_Down);
    QCOMPARE(window.menu()->activeAction(), window.form.popupItem(Insert));
    QTest::keyClick(window.menu(), Qt::Key_Down);
    QCOMPARE(window.menu()->activeAction(), window.form.popupItem(EntryAfter));
    QTest::keyClick(window.menu(), Qt::Key_Down);
    QCOMPARE(window.menu()->activeAction(), window.form.popupItem(Delete));
    QTest::keyClick(window.menu(), Qt::Key_Return);
    QTRY_VERIFY(!window.menu()->isVisible());
    QCOMPARE(TreeText::flatten(window.tree()), (QStringList{u"A"_qs, u"  B"_qs, u"D"_qs}));
    QCOMPARE(window.form.state().selectedNode(), window.node(u".2"_qs));

    // Shift+F10 opens it again, and Escape closes it with nothing done.
    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(window.menu()->isVisible());
    QTest::keyClick(window.menu(), Qt::Key_Escape);
    QTRY_VERIFY(!window.menu()->isVisible());
    QCOMPARE(TreeText::flatten(window.tree()), (QStringList{u"A"_qs, u"  B"_qs, u"D"_qs}));

    // A key the open popup shows runs its item once, and the popup closes.
    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Menu);
    QTRY_VERIFY(window.menu()->isVisible());
    QTest::keyClick(window.menu(), Qt::Key_Insert);
    QTRY_VERIFY(!window.menu()->isVisible());
    QCOMPARE(TreeText::flatten(window.tree()), (QStringList{u"A"_qs, u"  B"_qs, u"    leer"_qs, u"D"_qs}));
}

void TestMainWindow::popupShowsTheKeys()
{
    Window window;
    STEP(window.show());
    QStringList items;
    for (QAction *action : window.menu()->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        items.append(key.isEmpty() ? action->text() : action->text() + u' ' + key);
    }
    QCOMPARE(items, (QStringList{u"einfügen Einfg"_qs,
                                 u"neuer Eintrag danach Return"_qs,
                                 u"löschen Entf"_qs,
                                 u"einrücken Alt+Rechts"_qs,
                                 u"ausrücken Alt+Links"_qs,
                                 u"nach oben Alt+Hoch"_qs,
                                 u"nach unten Alt+Herunter"_qs,
                                 u"ausschneiden Strg+X"_qs,
                                 u"kopieren Strg+C"_qs,
                                 u"danach einsetzen Strg+V"_qs,
                                 u"als Kinder einsetzen Strg+Umschalt+V"_qs,
                                 u"duplizieren Strg+D"_qs,
                                 u"laden Strg+L"_qs,
                                 u"speichern Strg+S"_qs,
                                 u"export Strg+E"_qs,
                                 u"suchen Strg+F"_qs,
                                 u"ersetzen Strg+H"_qs,
                                 u"alles öffnen"_qs,
                                 u"alles schliessen"_qs,
                                 u"Gerätevorschau F4"_qs,
                                 u"rückgängig Strg+Z"_qs,
                                 u"wiederholen Strg+Y"_qs}));
}

void TestMainWindow::textControlsKeepTheirKeys_data()
{
    QTest::addColumn<bool>("inPlaceEditor");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("runs");

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers alt(Qt::AltModifier);
    const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
    for (const bool editor : {false, true}) {
        const char *control = editor ? "editor" : "field";
        QTest::addRow("%s: Entf deletes a letter", control)
            << editor << int(Qt::Key_Delete) << none << u"ac"_qs << 1 << 0;
        QTest::addRow("%s: Einfg", control) << editor << int(Qt::Key_Insert) << none << u"abc"_qs << 1 << 0;
        // The in-place editor leaves Alt with the arrows to the tree, which moves on as with the
        // arrow alone and ends the edit.
        if (!editor) {
            QTest::addRow("%s: Alt+Rechts", control) << editor << int(Qt::Key_Right) << alt << u"abc"_qs << 1 << 0;
            QTest::addRow("%s: Alt+Links", control) << editor << int(Qt::Key_Left) << alt << u"abc"_qs << 1 << 0;
        }
        QTest::addRow("%s: Menu", control) << editor << int(Qt::Key_Menu) << none << u"abc"_qs << 1 << 0;
        QTest::addRow("%s: Shift+F10", control)
            << editor << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << u"abc"_qs << 1 << 0;
    }
    // The file commands act on no node, and "speichern" and "export" store the text just
    // typed: in the field they run, but not while a node's text is edited in place.
    QTest::newRow("field: Strg+S speichern") << false << int(Qt::Key_S) << ctrl << u"abc"_qs << 1 << int(Save);
    QTest::newRow("field: Strg+E export") << false << int(Qt::Key_E) << ctrl << u"abc"_qs << 1 << int(Export);
    QTest::newRow("field: Strg+L laden") << false << int(Qt::Key_L) << ctrl << QString() << 0 << int(Load);
    QTest::newRow("editor: Strg+S") << true << int(Qt::Key_S) << ctrl << u"abc"_qs << 1 << 0;
    QTest::newRow("editor: Strg+E") << true << int(Qt::Key_E) << ctrl << u"abc"_qs << 1 << 0;
    QTest::newRow("editor: Strg+L") << true << int(Qt::Key_L) << ctrl << u"abc"_qs << 1 << 0;
}

void TestMainWindow::textControlsKeepTheirKeys()
{
    QFETCH(bool, inPlaceEditor);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, runs);

    Window window;
    window.setTree(keyTestMenu);
    window.tree().setExpanded(window.node(u".1"_qs), true);
    STEP(window.show());
    MenuNode *c = window.node(u".3"_qs);
    STEP(window.click(c));
    QLineEdit *control = window.field();
    if (inPlaceEditor) {
        window.pressF2(window.view());
        QTRY_VERIFY(window.editor());
        control = qobject_cast<QLineEdit *>(window.editor());
        QVERIFY(control);
        control->clear();
    } else {
        control->setFocus();
    }
    QTRY_COMPARE(QApplication::focusWidget(), control);
    typeText(control, u"abc"_qs);
    QTest::keyClick(control, Qt::Key_Home);
    QTest::keyClick(control, Qt::Key_Right);
    const QStringList before = TreeText::flatten(window.tree(), TreeText::Keys::Shown);
    QSignalSpy popups(&window.form, &MainWindow::popupAboutToShow);
    if (runs == Load)
        TestFiles::writeBytes(window.file(u"Menü.txt"_qs), keyTestMenuFile);

    QTest::keyClick(control, Qt::Key(key), modifiers);
    QTest::qWait(0);

    QCOMPARE(popups.count(), 0);
    QVERIFY(!window.menu()->isVisible());
    QVERIFY(window.form.failures.isEmpty());
    QCOMPARE(control->text(), text);
    QCOMPARE(control->cursorPosition(), cursor);
    QCOMPARE(QFile::exists(window.file(u"Menü.asm"_qs)), runs == Export);
    if (runs == Load) {
        QCOMPARE(TreeText::flatten(window.tree()), (QStringList{u"Geladen |"_qs, u"  Eintrag |Routine"_qs}));
        return;
    }
    QCOMPARE(QFile::exists(window.file(u"Menü.txt"_qs)), runs == Save);
    if (runs == Save || runs == Export) {
        QCOMPARE(functionTextOf(c), u"abc"_qs);
        return;
    }
    QCOMPARE(TreeText::flatten(window.tree(), TreeText::Keys::Shown), before);
    if (inPlaceEditor)
        QCOMPARE(window.editor(), control);
}

// A key written wrong in the table of commands reads as no key, and a key that two actions
// share runs neither of them.
void TestMainWindow::everyKeyIsOneCommands()
{
    for (const Command &command : commands()) {
        if (!command.shortcut)
            continue;
        const QString text = QString::fromLatin1(command.shortcut);
        const QKeySequence key(text, QKeySequence::PortableText);
        QCOMPARE(key.count(), 1);
        QCOMPARE(key.toString(QKeySequence::PortableText), text);
    }

    Window window;
    STEP(window.show());
    QHash<QKeySequence, QString> owners;
    for (QAction *action : window.form.findChildren<QAction *>()) {
        const QList<QObject *> places = action->associatedObjects();
        const bool works = std::any_of(places.begin(), places.end(),
                                       [&](QObject *place) { return place != window.menu(); });
        if (!works)
            continue;
        for (const QKeySequence &key : action->shortcuts()) {
            const QString name = action->text().isEmpty() ? action->objectName() : action->text();
            QVERIFY2(!owners.contains(key), qPrintable(key.toString() + u": "_qs + owners.value(key) + u", "_qs + name));
            owners.insert(key, name);
        }
    }
    for (const char *key : {"Ins", "Del", "Alt+Right", "Alt+Left", "Ctrl+L", "Ctrl+S", "Ctrl+E", "F4", "Menu",
                            "Shift+F10", "Ctrl+Z", "Ctrl+Y"})
        QVERIFY2(owners.contains(QKeySequence(QString::fromLatin1(key))), key);
}

namespace {

// Gives the node the text, or the function text through the field, as a user does.
void editNode(Window &window, const QString &how, MenuNode *node, const QString &text)
{
    if (how == u"rename"_qs) {
        STEP(window.rename(node, text));
        return;
    }
    STEP(window.click(node));
    QTest::keyClick(window.field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.field(), Qt::Key_Backspace);
    typeText(window.field(), text);
    STEP(window.click(window.tree().first()));
}

int rowOfNode(Window &window, const MenuNode *node)
{
    return window.view()->rowOfIndex(window.tree().indexOf(node));
}

// What the row shows of its findings: the tooltip a help event asks for, and the accessible
// description a screen reader reads; both must be the same.
QString findingsShown(Window &window, const MenuNode *node)
{
    const int row = rowOfNode(window, node);
    const QPoint point = window.pointOf(const_cast<MenuNode *>(node));
    QHelpEvent help(QEvent::ToolTip, point, window.viewport()->mapToGlobal(point));
    QToolTip::hideText();
    QCoreApplication::sendEvent(window.viewport(), &help);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(window.view());
    QAccessibleInterface *rowItem = tree ? tree->child(row) : nullptr;
    const QString description = rowItem ? rowItem->text(QAccessible::Description) : u"(keine Zeile)"_qs;
    return tip == description ? tip : u"Tooltip „"_qs + tip + u"“, Beschreibung „"_qs + description + u"“"_qs;
}

} // namespace

void TestMainWindow::aMarkerFollowsTheEditThatMakesAndMendsAFault_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("mend");
    QTest::addColumn<MenuTreeView::Marker>("marker");
    QTest::addColumn<QString>("shown");

    using Marker = MenuTreeView::Marker;
    // One menu: a routine of value 1 is what the device takes for a menu number.
    QTest::newRow("function text with a comma") << "function"
                                                << ".2"
                                                << "a, b"
                                                << "ShowInfo" << Marker::Error << "Fehler: Die Funktion";
    QTest::newRow("routine the device takes for a menu") << "function"
                                                         << ".2"
                                                         << "0001h"
                                                         << "ShowInfo" << Marker::Error << "Fehler: ";
    QTest::newRow("function text emptied")
        << "function"
        << ".2"
        << ""
        << "ShowInfo" << Marker::Warning << "Warnung: Eintrag „Info“ hat keine Routine";
    QTest::newRow("text wider than the display")
        << "rename"
        << ".3"
        << "Ende des Programms jetzt"
        << "Ende" << Marker::Warning << "Warnung: Eintrag „Ende des Programms jetzt“ ist 24 Bytes lang";
}

void TestMainWindow::aMarkerFollowsTheEditThatMakesAndMendsAFault()
{
    QFETCH(QString, how);
    QFETCH(QString, key);
    QFETCH(QString, fault);
    QFETCH(QString, mend);
    QFETCH(MenuTreeView::Marker, marker);
    QFETCH(QString, shown);
    using Marker = MenuTreeView::Marker;

    Window window;
    window.setTree({u"Start |Init"_qs, u"Info |ShowInfo"_qs, u"Ende |Off"_qs});
    STEP(window.show());
    MenuNode *node = window.node(key);
    for (int row = 0; row < window.view()->shownRowCount(); ++row)
        QCOMPARE(window.view()->markerOfRow(row), Marker::None);
    QCOMPARE(findingsShown(window, node), QString());

    STEP(editNode(window, how, node, fault));
    QCOMPARE(window.view()->markerOfRow(rowOfNode(window, node)), marker);
    QCOMPARE(window.view()->markerOfRow(0), Marker::None);
    QVERIFY2(findingsShown(window, node).startsWith(shown), qPrintable(findingsShown(window, node)));

    STEP(editNode(window, how, node, mend));
    QCOMPARE(window.view()->markerOfRow(rowOfNode(window, node)), Marker::None);
    QCOMPARE(findingsShown(window, node), QString());

    STEP(window.focusTree());
    QTest::keyClick(window.view(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.view()->markerOfRow(rowOfNode(window, node)), marker);
    QVERIFY2(findingsShown(window, node).startsWith(shown), qPrintable(findingsShown(window, node)));
    QTest::keyClick(window.view(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(window.view()->markerOfRow(rowOfNode(window, node)), Marker::None);
}

void TestMainWindow::f8StepsThroughTheFindings_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("inTheField");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("selected");

    // .3 has an error and hides in the closed menu .2; .5 has a warning (no routine).
    const QStringList faults{u"Start |Init"_qs, u"Menü"_qs, u"  A |a, b"_qs, u"  B |Run"_qs, u"Ende"_qs};
    QTest::newRow("F8 opens the menu that hides the next") << faults << ".1" << false << QStringList{u"F8"_qs} << ".3";
    QTest::newRow("F8 goes on from there") << faults << ".1" << false << QStringList{u"F8"_qs, u"F8"_qs} << ".5";
    QTest::newRow("F8 round the end") << faults << ".5" << false << QStringList{u"F8"_qs} << ".3";
    QTest::newRow("Shift+F8 goes back") << faults << ".5" << false << QStringList{u"Shift+F8"_qs} << ".3";
    QTest::newRow("Shift+F8 round the start") << faults << ".1" << false << QStringList{u"Shift+F8"_qs} << ".5";
    QTest::newRow("F8 and back") << faults << ".5" << false << QStringList{u"F8"_qs, u"Shift+F8"_qs} << ".5";
    QTest::newRow("F8 in the field stores what was typed") << faults << ".1" << true << QStringList{u"F8"_qs} << ".3";
    QTest::newRow("F8 without findings keeps the selection") << QStringList{u"Start |Init"_qs, u"Ende |Off"_qs} << ".2"
                                                             << false << QStringList{u"F8"_qs, u"Shift+F8"_qs} << ".2";
    QTest::newRow("F8 on the only finding stays there")
        << QStringList{u"Start |Init"_qs, u"Ende"_qs} << ".2" << false << QStringList{u"F8"_qs} << ".2";
}

void TestMainWindow::f8StepsThroughTheFindings()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, from);
    QFETCH(bool, inTheField);
    QFETCH(QStringList, keys);
    QFETCH(QString, selected);

    Window window;
    window.setTree(tree);
    STEP(window.show());
    STEP(window.click(window.node(from)));
    QWidget *control = window.view();
    if (inTheField) {
        control = window.field();
        QTest::mouseClick(control, Qt::LeftButton);
        QTest::keyClick(control, Qt::Key_End);
        typeText(control, u"2"_qs);
    } else {
        STEP(window.focusTree());
    }
    for (const QString &key : keys) {
        const QKeySequence sequence(key);
        QTest::keyClick(control, sequence[0].key(), sequence[0].keyboardModifiers());
    }

    MenuNode *node = window.node(selected);
    QCOMPARE(window.form.state().selectedNode(), node);
    QCOMPARE(window.form.state().currentNode(), node);
    QVERIFY(window.view()->rowOfIndex(window.tree().indexOf(node)) >= 0);
    QVERIFY(window.view()->visualRect(window.tree().indexOf(node)).intersects(window.viewport()->rect()));
    QCOMPARE(window.field()->text(), functionTextOf(node));
    if (inTheField)
        QCOMPARE(functionTextOf(window.node(from)), u"Init2"_qs);
}

void TestMainWindow::aRefusalSelectsTheEntryAtFault_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("entry");

    const QKeyCombination exportKey(Qt::CTRL | Qt::Key_E);
    const QKeyCombination saveKey(Qt::CTRL | Qt::Key_S);
    // The entry at fault stands in a closed menu, after entries without findings.
    QTest::newRow("export: a function text with a comma")
        << QStringList{u"Start |Init"_qs, u"Menü"_qs, u"  A |Run"_qs, u"  B |a, b"_qs, u"Ende |Off"_qs} << exportKey
        << ".4";
    QTest::newRow("export: a routine the device takes for a menu")
        << QStringList{u"Start |Init"_qs, u"Menü"_qs, u"  A |0002h"_qs, u"Ende |Off"_qs} << exportKey << ".3";
    QTest::newRow("export: a warning before the error")
        << QStringList{u"Start"_qs, u"  Leer"_qs, u"Zwei |a, b"_qs} << exportKey << ".3";
    QTest::newRow("speichern: a text without a Windows-1252 byte")
        << QStringList{u"Start |Init"_qs, u"Menü"_qs, u"  A ☃ |Run"_qs, u"Ende |Off"_qs} << saveKey << ".3";
    QTest::newRow("speichern: a function text without a Windows-1252 byte")
        << QStringList{u"Start |Init"_qs, u"Menü"_qs, u"  A |Ru☃n"_qs, u"Ende |Off"_qs} << saveKey << ".3";
    QTest::newRow("speichern: what would look like UTF-8")
        << QStringList{u"Start |Init"_qs, u"Unter"_qs, u"  MenÃ¼ |Run"_qs} << saveKey << ".3";
}

void TestMainWindow::aRefusalSelectsTheEntryAtFault()
{
    QFETCH(QStringList, tree);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, entry);

    Window window;
    window.setTree(tree);
    STEP(window.show());
    STEP(window.click(window.node(u".1"_qs)));
    STEP(window.focusTree());
    QTest::keyClick(window.view(), key.key(), key.keyboardModifiers());

    QCOMPARE(window.form.failures.size(), 1);
    MenuNode *node = window.node(entry);
    QCOMPARE(window.form.state().selectedNode(), node);
    QVERIFY(window.view()->visualRect(window.tree().indexOf(node)).intersects(window.viewport()->rect()));
    QCOMPARE(window.field()->text(), functionTextOf(node));
    QVERIFY(!QFile::exists(window.file(u"Menü.asm"_qs)));
    QVERIFY(!QFile::exists(window.file(u"Menü.txt"_qs)));
}

// The second editor of the tests above: "laden", "einfügen" on the first entry, "speichern";
// or, as a killed editor, "einfügen" and a rename, then waiting to be killed.
class SecondEditor : public QObject
{
    Q_OBJECT

private slots:
    void loadInsertAndSave()
    {
        if (qEnvironmentVariableIsSet("TST_FORM1_KILLED_EDITOR"))
            QSKIP("a killed editor");
        Window window(qEnvironmentVariable("TST_FORM1_SECOND_EDITOR"));
        STEP(window.show());
        STEP(window.command(window.tree().first(), Load));
        STEP(window.command(window.tree().first(), Insert));
        STEP(window.command(window.tree().first(), Save));
        QTest::qWait(0);
        QVERIFY(!window.question());
        QVERIFY(window.form.failures.isEmpty());
    }

    void changeAndWaitToBeKilled()
    {
        if (!qEnvironmentVariableIsSet("TST_FORM1_KILLED_EDITOR"))
            QSKIP("a second editor that saves");
        MainWindow::setRecoveryIntervalForTesting(qEnvironmentVariableIntValue("TST_FORM1_KILLED_EDITOR"));
        Window window(qEnvironmentVariable("TST_FORM1_SECOND_EDITOR"));
        STEP(window.show());
        MenuNode *start = window.tree().first();
        STEP(window.command(start, Insert));
        STEP(window.command(start, ExpandAll));
        STEP(window.focusTree());
        STEP(window.rename(start->child(), u"Gerettet"_qs));
        QTest::qWait(120000);
        QFAIL("not killed");
    }
};

int main(int argc, char *argv[])
{
    QTEST_MAIN_SETUP()
    if (qEnvironmentVariableIsSet("TST_FORM1_SECOND_EDITOR")) {
        SecondEditor editor;
        char silent[] = "-silent";
        char *arguments[] = {argv[0], silent};
        return QTest::qExec(&editor, 2, arguments);
    }
    TestMainWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
