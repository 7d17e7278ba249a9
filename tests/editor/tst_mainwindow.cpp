#include "mainwindowtest.h"

// The window at start, its popup, its layout, clicks, renaming, failures and closing.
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

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
