#include "mainwindowtest.h"

// The node-selection step through the window, unsaved work: the caption, the question before "speichern" replaces a file, and the recovery file.
class TestUnsavedWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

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

private:
    QTemporaryDir m_dataHome;
};

void TestUnsavedWork::initTestCase()
{
    QVERIFY2(installGermanTranslations(*qApp), "Qt's German translations are not installed (qt6-translations-l10n)");
    // Recovery files go to a data folder of the run's own, which the second editors share.
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestUnsavedWork::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void TestUnsavedWork::keyboardSelectionRunsTheNodeSelectionStep_data()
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
void TestUnsavedWork::keyboardSelectionRunsTheNodeSelectionStep()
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

void TestUnsavedWork::undoOfAStoredFunctionTextRestoresTheField_data()
{
    QTest::addColumn<int>("storedBy"); // 0: a click on another node; else the popup command
    QTest::newRow("stored by a click") << 0;
    QTest::newRow("stored by speichern") << int(Save);
    QTest::newRow("stored by export") << int(Export);
}

void TestUnsavedWork::undoOfAStoredFunctionTextRestoresTheField()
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

void TestUnsavedWork::movedNodeStaysSelectedAndInSight_data()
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

void TestUnsavedWork::movedNodeStaysSelectedAndInSight()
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

void TestUnsavedWork::outdentToTheTopLevelKeepsTextsWithoutAKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // %1: the new key
    QTest::newRow("a key after the ':'") << u"Licht :.1.2"_qs << u"Licht :%1"_qs;
    QTest::newRow("a unit after ' : '") << u"Spannung : Volt"_qs << u"Spannung : Volt"_qs;
    QTest::newRow("a unit after ':'") << u"Strom:mA"_qs << u"Strom:mA"_qs;
}

void TestUnsavedWork::outdentToTheTopLevelKeepsTextsWithoutAKey()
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

void TestUnsavedWork::unsavedWorkIsMarked_data()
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
void TestUnsavedWork::unsavedWorkIsMarked()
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

void TestUnsavedWork::speichernAsksBeforeReplacingAFileItHasNotSeen_data()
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
void TestUnsavedWork::speichernAsksBeforeReplacingAFileItHasNotSeen()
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

void TestUnsavedWork::theQuestionSaysWhatIsOnDisk()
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

void TestUnsavedWork::closingKeepsUnsavedWork_data()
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
void TestUnsavedWork::closingKeepsUnsavedWork()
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
void TestUnsavedWork::unsavedWorkIsKeptWhileTheEditorRuns()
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

void TestUnsavedWork::aFailedWriteOfTheRecoveryFileIsToldOnce()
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
void TestUnsavedWork::aKilledEditorLosesAtMostOneInterval()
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

void TestUnsavedWork::anUnreadableRecoveryFileIsSetAside_data()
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

void TestUnsavedWork::anUnreadableRecoveryFileIsSetAside()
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
void TestUnsavedWork::aSecondEditorsSaveIsNotReplacedUnasked()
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
    TestUnsavedWork test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unsavedwork.moc"
