#include "mainwindowtest.h"

// Editing through the window: undo and redo, the label's place, the view after a command, German texts, long texts, and random editing against a replay.
class TestWindowEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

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

private:
    QTemporaryDir m_dataHome;
};

void TestWindowEditing::initTestCase()
{
    QVERIFY2(installGermanTranslations(*qApp), "Qt's German translations are not installed (qt6-translations-l10n)");
    // Recovery files go to a data folder of the run's own, which the second editors share.
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestWindowEditing::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// A real click at a point of the window, which reaches whatever control stands there.
void clickWindowAt(MainWindow &form, Qt::MouseButton button, const QPoint &point, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(form.windowHandle(), button, modifiers, point);
}

void TestWindowEditing::undoAndRedoKeysInTheTree_data()
{
    QTest::addColumn<QKeyCombination>("redoKey");
    QTest::newRow("Ctrl+Y") << QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
    QTest::newRow("Ctrl+Shift+Z") << QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

void TestWindowEditing::undoAndRedoKeysInTheTree()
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

void TestWindowEditing::undoBringsBackWhatWasDeleted()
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

void TestWindowEditing::theFieldKeepsItsOwnUndo()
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
void TestWindowEditing::labelStandsBesideTheFieldAtStartUp()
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

void TestWindowEditing::rowsWhereTheLabelStoodTakeClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left click") << Qt::LeftButton;
    QTest::newRow("right click") << Qt::RightButton;
}

void TestWindowEditing::rowsWhereTheLabelStoodTakeClicks()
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

void TestWindowEditing::deleteKeepsTheViewWhereItWas_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("successor");
    QTest::addColumn<bool>("takesItsPlace");
    // Keys: .1 Start, .2 to .21 Vorher, .22 Eltern, .23 Groß with .24 to .1023 below it,
    // .1024 Ziel, .1025 Danach, then the Weiter nodes.
    QTest::newRow("an expanded node, its next sibling takes its place") << u".23"_qs << u".1024"_qs << true;
    QTest::newRow("a last child after a long expanded subtree") << u".1024"_qs << u".23"_qs << false;
}

void TestWindowEditing::deleteKeepsTheViewWhereItWas()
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

void TestWindowEditing::clicksBesideTheNodesKeepTheSelection_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("onTheNode");
    QTest::addColumn<int>("command");
    QTest::newRow("click below the nodes, speichern") << Qt::KeyboardModifiers() << false << int(Save);
    QTest::newRow("click below the nodes, export") << Qt::KeyboardModifiers() << false << int(Export);
    QTest::newRow("Ctrl+click on the node, speichern")
        << Qt::KeyboardModifiers(Qt::ControlModifier) << true << int(Save);
}

void TestWindowEditing::clicksBesideTheNodesKeepTheSelection()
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

void TestWindowEditing::qtTextsAreGerman_data()
{
    QTest::addColumn<bool>("inPlaceEditor");
    QTest::newRow("the field") << false;
    QTest::newRow("the in-place editor") << true;
}

void TestWindowEditing::qtTextsAreGerman()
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

void TestWindowEditing::longTextsStayWhole()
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

void TestWindowEditing::outdentToTheTopLevelKeepsTheSubtreeInView()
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

void TestWindowEditing::randomEditingThroughTheWindowMatchesAReplay_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Clicks, typing, renames and popup commands through the window, with Ctrl+Z and Ctrl+Y
// between them: every undo and redo brings back the picture of its step, and the end is the
// tree that the steps still on the stack make when replayed on an editor without a window.
void TestWindowEditing::randomEditingThroughTheWindowMatchesAReplay()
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

QTEST_MAIN(TestWindowEditing)
#include "tst_windowediting.moc"
