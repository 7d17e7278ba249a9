#include "mainwindowtest.h"

// The commands' keys: what they do, where they work, the popup opened and used by keys.
class TestCommandKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void commandKeysDoWhatTheirItemsDo_data();
    void commandKeysDoWhatTheirItemsDo();
    void popupKeysOpenThePopupAtTheSelectedRow_data();
    void popupKeysOpenThePopupAtTheSelectedRow();
    void aPopupOpenedByKeyIsUsedByKeys();
    void popupShowsTheKeys();
    void everyKeyIsOneCommands();
    void textControlsKeepTheirKeys_data();
    void textControlsKeepTheirKeys();

private:
    QTemporaryDir m_dataHome;
};

void TestCommandKeys::initTestCase()
{
    QVERIFY2(installGermanTranslations(*qApp), "Qt's German translations are not installed (qt6-translations-l10n)");
    // Recovery files go to a data folder of the run's own, which the second editors share.
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestCommandKeys::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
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

void TestCommandKeys::commandKeysDoWhatTheirItemsDo_data()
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
void TestCommandKeys::commandKeysDoWhatTheirItemsDo()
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

void TestCommandKeys::popupKeysOpenThePopupAtTheSelectedRow_data()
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

void TestCommandKeys::popupKeysOpenThePopupAtTheSelectedRow()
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
void TestCommandKeys::aPopupOpenedByKeyIsUsedByKeys()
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

void TestCommandKeys::popupShowsTheKeys()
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

void TestCommandKeys::textControlsKeepTheirKeys_data()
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

void TestCommandKeys::textControlsKeepTheirKeys()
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
void TestCommandKeys::everyKeyIsOneCommands()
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

QTEST_MAIN(TestCommandKeys)
#include "tst_commandkeys.moc"
