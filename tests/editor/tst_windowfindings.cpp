#include "mainwindowtest.h"

// The findings in the window: the markers follow the edits, F8, and a refusal selects the entry at fault.
class TestWindowFindings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aMarkerFollowsTheEditThatMakesAndMendsAFault_data();
    void aMarkerFollowsTheEditThatMakesAndMendsAFault();
    void f8StepsThroughTheFindings_data();
    void f8StepsThroughTheFindings();
    void aRefusalSelectsTheEntryAtFault_data();
    void aRefusalSelectsTheEntryAtFault();

private:
    QTemporaryDir m_dataHome;
};

void TestWindowFindings::initTestCase()
{
    QVERIFY2(installGermanTranslations(*qApp), "Qt's German translations are not installed (qt6-translations-l10n)");
    // Recovery files go to a data folder of the run's own, which the second editors share.
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestWindowFindings::cleanup()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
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

void TestWindowFindings::aMarkerFollowsTheEditThatMakesAndMendsAFault_data()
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

void TestWindowFindings::aMarkerFollowsTheEditThatMakesAndMendsAFault()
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

void TestWindowFindings::f8StepsThroughTheFindings_data()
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

void TestWindowFindings::f8StepsThroughTheFindings()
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

void TestWindowFindings::aRefusalSelectsTheEntryAtFault_data()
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

void TestWindowFindings::aRefusalSelectsTheEntryAtFault()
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

QTEST_MAIN(TestWindowFindings)
#include "tst_windowfindings.moc"
