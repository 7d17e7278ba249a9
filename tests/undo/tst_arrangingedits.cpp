#include "editorstate.h"
#include "edithistory.h"
#include "entryclipboard.h"
#include "menuedits.h"
#include "menufile.h"
#include "menusearch.h"
#include "nodetag.h"
#include "treetext.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Place = MenuTree::Place;
using TreeText::Keys;

namespace {

//   [.1] Start
//     [.2] Info |ShowInfo
//     [.3] Licht
//       [.4] Ein |On
//       [.5] Aus |Off
//   [.6] Ende |PowerOff
const QStringList fixture{u"Start"_qs,       u"  Info |ShowInfo"_qs, u"  Licht"_qs,
                          u"    Ein |On"_qs, u"    Aus |Off"_qs,     u"Ende |PowerOff"_qs};

// The editor without a window, the model's contract checked throughout.
class Editor
{
public:
    Editor() : tester(&state.tree(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        state.startUp(directory.path());
        state.tree().clear();
        state.setLastKey(TreeText::build(state.tree(), fixture));
    }

    MenuNode *node(const QString &key) { return key.isEmpty() ? nullptr : state.tree().find(key); }
    QString selectedKey() const
    {
        const MenuNode *selected = state.selectedNode();
        return selected ? selected->key() : QString();
    }
    // Everything undo must give back: the menu file's bytes, the keys, the last key issued.
    QStringList everything() const
    {
        QByteArray bytes;
        if (!encodeMenuFile(state.tree(), bytes))
            return {u"(not storable)"_qs};
        return QStringList{QString::fromLatin1(bytes.toHex()), state.lastKey()}
               + TreeText::flatten(state.tree(), Keys::Shown);
    }

    QTemporaryDir directory;
    EditorState state;
    EditHistory history{state};
    QAbstractItemModelTester tester;
};

using Edit = std::function<Outcome(Editor &)>;

Edit handler(Outcome (*edit)(EditorState &))
{
    return [edit](Editor &editor) { return editor.history.runEdit([&] { return edit(editor.state); }); };
}

Edit pasting(Outcome (*paste)(EditorState &), const QString &text)
{
    return [paste, text](Editor &editor) {
        editor.state.clipboard().setEntries(text, QByteArray());
        return editor.history.runEdit([&] { return paste(editor.state); });
    };
}

Edit dropping(const QString &nodeKey, const QString &targetKey, Place place, bool copy)
{
    return [=](Editor &editor) {
        return editor.history.runEdit([&] {
            MenuNode *node = editor.node(nodeKey);
            MenuNode *target = editor.node(targetKey);
            if (copy)
                MenuEdits::copyNode(editor.state, node, target, place);
            else
                MenuEdits::moveNode(editor.state, node, target, place);
            return Outcome::success();
        });
    };
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestArrangingEdits : public QObject
{
    Q_OBJECT

private slots:
    void eachEditIsOneStepUndoneByteForByte_data();
    void eachEditIsOneStepUndoneByteForByte();
    void aRefusedPasteChangesNothing_data();
    void aRefusedPasteChangesNothing();
    void copyAndCutFillTheClipboard();
    void cutAndPasteMoveASubtreeWithFreshKeys();
    void copyReachesNoStep();
    void replaceAllIsOneStepAfterTheTypedText();
};

void TestArrangingEdits::eachEditIsOneStepUndoneByteForByte_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("selected");
    // Empty: the edit changes nothing and is no step.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("selectedAfter");

    using namespace MenuEdits;
    const QStringList unchanged;
    QTest::newRow("entry after a child") << handler(insertAfterSelected) << u".2"_qs
                                         << QStringList{u"[.1] Start"_qs,         u"  [.2] Info |ShowInfo"_qs,
                                                        u"  [.7] leer"_qs,        u"  [.3] Licht"_qs,
                                                        u"    [.4] Ein |On"_qs,   u"    [.5] Aus |Off"_qs,
                                                        u"[.6] Ende |PowerOff"_qs}
                                         << u".7"_qs;
    QTest::newRow("entry after nothing selected")
        << handler(insertAfterSelected) << QString()
        << QStringList{u"[.1] Start"_qs,        u"  [.2] Info |ShowInfo"_qs, u"  [.3] Licht"_qs, u"    [.4] Ein |On"_qs,
                       u"    [.5] Aus |Off"_qs, u"[.6] Ende |PowerOff"_qs,   u"[.7] leer"_qs}
        << u".7"_qs;
    QTest::newRow("up with the subtree")
        << handler(moveSelectedUp) << u".3"_qs
        << QStringList{u"[.1] Start"_qs,        u"  [.3] Licht"_qs,          u"    [.4] Ein |On"_qs,
                       u"    [.5] Aus |Off"_qs, u"  [.2] Info |ShowInfo"_qs, u"[.6] Ende |PowerOff"_qs}
        << u".3"_qs;
    QTest::newRow("up at the top") << handler(moveSelectedUp) << u".2"_qs << unchanged << u".2"_qs;
    QTest::newRow("up without a selection") << handler(moveSelectedUp) << QString() << unchanged << QString();
    QTest::newRow("down at the top level")
        << handler(moveSelectedDown) << u".1"_qs
        << QStringList{u"[.6] Ende |PowerOff"_qs, u"[.1] Start"_qs,       u"  [.2] Info |ShowInfo"_qs,
                       u"  [.3] Licht"_qs,        u"    [.4] Ein |On"_qs, u"    [.5] Aus |Off"_qs}
        << u".1"_qs;
    QTest::newRow("down at the bottom") << handler(moveSelectedDown) << u".5"_qs << unchanged << u".5"_qs;
    QTest::newRow("duplicate") << handler(duplicateSelected) << u".3"_qs
                               << QStringList{u"[.1] Start"_qs,         u"  [.2] Info |ShowInfo"_qs,
                                              u"  [.3] Licht"_qs,       u"    [.4] Ein |On"_qs,
                                              u"    [.5] Aus |Off"_qs,  u"  [.7] Licht"_qs,
                                              u"    [.8] Ein |On"_qs,   u"    [.9] Aus |Off"_qs,
                                              u"[.6] Ende |PowerOff"_qs}
                               << u".7"_qs;
    QTest::newRow("cut") << handler(cutSelected) << u".3"_qs
                         << QStringList{u"[.1] Start"_qs, u"  [.2] Info |ShowInfo"_qs, u"[.6] Ende |PowerOff"_qs}
                         << u".2"_qs;
    QTest::newRow("paste the line form after")
        << pasting(pasteAfterSelected, u"1-Ton|\r\n1.1-Laut|Loud\r\n"_qs) << u".2"_qs
        << QStringList{u"[.1] Start"_qs,          u"  [.2] Info |ShowInfo"_qs, u"  [.7] Ton |"_qs,
                       u"    [.8] Laut |Loud"_qs, u"  [.3] Licht"_qs,          u"    [.4] Ein |On"_qs,
                       u"    [.5] Aus |Off"_qs,   u"[.6] Ende |PowerOff"_qs}
        << u".7"_qs;
    QTest::newRow("paste lines as last children")
        << pasting(pasteIntoSelected, u"Ja\n\tWirklich\nNein\n"_qs) << u".6"_qs
        << QStringList{u"[.1] Start"_qs,       u"  [.2] Info |ShowInfo"_qs, u"  [.3] Licht"_qs,
                       u"    [.4] Ein |On"_qs, u"    [.5] Aus |Off"_qs,     u"[.6] Ende |PowerOff"_qs,
                       u"  [.7] Ja |"_qs,      u"    [.8] Wirklich |"_qs,   u"  [.9] Nein |"_qs}
        << u".7"_qs;
    QTest::newRow("paste with nothing selected")
        << pasting(pasteAfterSelected, u"Neu"_qs) << QString()
        << QStringList{u"[.1] Start"_qs,        u"  [.2] Info |ShowInfo"_qs, u"  [.3] Licht"_qs, u"    [.4] Ein |On"_qs,
                       u"    [.5] Aus |Off"_qs, u"[.6] Ende |PowerOff"_qs,   u"[.7] Neu |"_qs}
        << u".7"_qs;
    QTest::newRow("paste of nothing") << pasting(pasteAfterSelected, u"\n\n"_qs) << u".2"_qs << unchanged << u".2"_qs;
    QTest::newRow("drop before a node of another level")
        << dropping(u".6"_qs, u".4"_qs, Place::Before, false) << u".2"_qs
        << QStringList{u"[.1] Start"_qs,       u"  [.2] Info |ShowInfo"_qs,
                       u"  [.3] Licht"_qs,     u"    [.6] Ende |PowerOff"_qs,
                       u"    [.4] Ein |On"_qs, u"    [.5] Aus |Off"_qs}
        << u".6"_qs;
    QTest::newRow("drop onto a node") << dropping(u".2"_qs, u".5"_qs, Place::LastChild, false) << u".2"_qs
                                      << QStringList{u"[.1] Start"_qs,
                                                     u"  [.3] Licht"_qs,
                                                     u"    [.4] Ein |On"_qs,
                                                     u"    [.5] Aus |Off"_qs,
                                                     u"      [.2] Info |ShowInfo"_qs,
                                                     u"[.6] Ende |PowerOff"_qs}
                                      << u".2"_qs;
    QTest::newRow("drop into its own subtree")
        << dropping(u".3"_qs, u".4"_qs, Place::After, false) << u".2"_qs << unchanged << u".2"_qs;
    QTest::newRow("copy dropped into its own subtree")
        << dropping(u".3"_qs, u".4"_qs, Place::LastChild, true) << u".2"_qs << QStringList{u"[.1] Start"_qs,
                                                                                           u"  [.2] Info |ShowInfo"_qs,
                                                                                           u"  [.3] Licht"_qs,
                                                                                           u"    [.4] Ein |On"_qs,
                                                                                           u"      [.7] Licht"_qs,
                                                                                           u"        [.8] Ein |On"_qs,
                                                                                           u"        [.9] Aus |Off"_qs,
                                                                                           u"    [.5] Aus |Off"_qs,
                                                                                           u"[.6] Ende |PowerOff"_qs}
        << u".7"_qs;
}

// Undo gives back the menu file's bytes, the keys and the last key issued, redo the edit's.
void TestArrangingEdits::eachEditIsOneStepUndoneByteForByte()
{
    QFETCH(Edit, edit);
    QFETCH(QString, selected);
    QFETCH(QStringList, expected);
    QFETCH(QString, selectedAfter);

    Editor editor;
    editor.state.setSelectedNode(editor.node(selected));
    const QStringList before = editor.everything();
    const Outcome outcome = edit(editor);
    QVERIFY2(outcome, qPrintable(outcome.message()));
    QCOMPARE(editor.selectedKey(), selectedAfter);
    if (expected.isEmpty()) {
        QCOMPARE(editor.everything(), before);
        QCOMPARE(editor.history.count(), 0);
        return;
    }
    QCOMPARE(TreeText::flatten(editor.state.tree(), Keys::Shown), expected);
    QCOMPARE(editor.history.count(), 1);
    const QStringList after = editor.everything();
    editor.history.undo();
    QCOMPARE(editor.everything(), before);
    // A moved node is selected where undo brings it back; any other edit gives the selection back.
    if (!QByteArray(QTest::currentDataTag()).startsWith("drop "))
        QCOMPARE(editor.selectedKey(), selected);
    editor.history.redo();
    QCOMPARE(editor.everything(), after);
    QCOMPARE(editor.selectedKey(), selectedAfter);
}

void TestArrangingEdits::aRefusedPasteChangesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("a character outside Windows-1252")
        << u"Eins\nZwei\nDrei ✓\n"_qs
        << u"Zeile 3 des eingefügten Textes: Der Text enthält das Zeichen „✓“ (U+2713), das es in Windows-1252 nicht "
           "gibt. Nichts wurde eingefügt."_qs;
    QTest::newRow("a jump of levels")
        << u"1-A|\n1.1.1-B|\n"_qs
        << u"Zeile 2 des eingefügten Textes: Die Zeile steht 2 Ebenen tiefer als die Zeile "
           "davor; ein Eintrag steht höchstens eine Ebene unter dem davor. Nichts wurde "
           "eingefügt."_qs;
}

void TestArrangingEdits::aRefusedPasteChangesNothing()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    Editor editor;
    editor.state.setSelectedNode(editor.node(u".2"_qs));
    const QStringList before = editor.everything();
    for (auto paste : {MenuEdits::pasteAfterSelected, MenuEdits::pasteIntoSelected}) {
        const Outcome outcome = pasting(paste, text)(editor);
        QVERIFY(!outcome);
        QCOMPARE(outcome.message(), message);
        QCOMPARE(editor.everything(), before);
        QCOMPARE(editor.history.count(), 0);
        QCOMPARE(editor.selectedKey(), u".2"_qs);
    }
}

void TestArrangingEdits::copyAndCutFillTheClipboard()
{
    Editor editor;
    editor.state.setSelectedNode(editor.node(u".3"_qs));
    QVERIFY(MenuEdits::copySelected(editor.state));
    QCOMPARE(editor.state.clipboard().plainText(), u"1-Licht|\n1.1-Ein|On\n1.2-Aus|Off\n"_qs);
    QVERIFY(editor.state.clipboard().privateForm().startsWith("Menüeditor-Einträge 1\n"));

    editor.state.setSelectedNode(editor.node(u".6"_qs));
    QVERIFY(editor.history.runEdit([&] { return MenuEdits::cutSelected(editor.state); }));
    QCOMPARE(editor.state.clipboard().plainText(), u"1-Ende|PowerOff\n"_qs);
    QVERIFY(!editor.node(u".6"_qs));
    editor.history.undo();
    QCOMPARE(editor.selectedKey(), u".6"_qs);
    QCOMPARE(editor.state.clipboard().plainText(), u"1-Ende|PowerOff\n"_qs);
}

// The private form goes first: a paste repeats the cut subtree exactly, under fresh keys.
void TestArrangingEdits::cutAndPasteMoveASubtreeWithFreshKeys()
{
    Editor editor;
    editor.state.setSelectedNode(editor.node(u".3"_qs));
    QVERIFY(editor.history.runEdit([&] { return MenuEdits::cutSelected(editor.state); }));
    editor.state.clipboard().setEntries(u"1-Nicht dies|\n"_qs, editor.state.clipboard().privateForm());
    editor.state.setSelectedNode(editor.node(u".6"_qs));
    QVERIFY(editor.history.runEdit([&] { return MenuEdits::pasteIntoSelected(editor.state); }));
    QCOMPARE(TreeText::flatten(editor.state.tree(), Keys::Shown),
             (QStringList{u"[.1] Start"_qs, u"  [.2] Info |ShowInfo"_qs, u"[.6] Ende |PowerOff"_qs,
                          u"  [.7] Licht |"_qs, u"    [.8] Ein |On"_qs, u"    [.9] Aus |Off"_qs}));
    QCOMPARE(editor.history.count(), 2);
    QCOMPARE(editor.state.lastKey(), u".9"_qs);
    QVERIFY(editor.history.runEdit([&] { return MenuEdits::pasteAfterSelected(editor.state); }));
    QCOMPARE(editor.selectedKey(), u".10"_qs);
    QCOMPARE(editor.node(u".10"_qs)->row(), 1);
}

void TestArrangingEdits::copyReachesNoStep()
{
    Editor editor;
    editor.state.setSelectedNode(editor.node(u".1"_qs));
    QVERIFY(editor.history.runEdit([&] { return MenuEdits::copySelected(editor.state); }));
    QCOMPARE(editor.history.count(), 0);
    QCOMPARE(editor.state.clipboard().plainText().count(u'\n'), 5);
}

// The function text typed for the current node is stored first and replaced with the others;
// undo gives back the file's bytes, and the field shows what the node holds again, as after the
// undo of any store.
void TestArrangingEdits::replaceAllIsOneStepAfterTheTypedText()
{
    Editor editor;
    editor.state.setSelectedNode(editor.node(u".4"_qs));
    editor.state.selectNode(editor.node(u".4"_qs));
    editor.state.setFunctionText(u"OffSide"_qs);
    const QStringList before = editor.everything();
    MenuSearch::Replaced replaced;
    QVERIFY(editor.history.runEdit([&] {
        replaced = MenuSearch::replaceAll(editor.state, MenuSearch::Needle(u"OFF"_qs), u"An"_qs);
        return Outcome::success();
    }));
    QCOMPARE(replaced.entries, 3);
    QCOMPARE(replaced.matches, 3);
    QCOMPARE(editor.history.count(), 1);
    QCOMPARE(functionTextOf(editor.node(u".4"_qs)), u"AnSide"_qs);
    QCOMPARE(functionTextOf(editor.node(u".5"_qs)), u"An"_qs);
    QCOMPARE(functionTextOf(editor.node(u".6"_qs)), u"PowerAn"_qs);
    QCOMPARE(functionTextOf(editor.node(u".2"_qs)), u"ShowInfo"_qs);
    QCOMPARE(editor.state.functionText(), u"AnSide"_qs);
    const QStringList after = editor.everything();
    editor.history.undo();
    QCOMPARE(editor.everything(), before);
    QCOMPARE(editor.state.functionText(), u"On"_qs);
    editor.history.redo();
    QCOMPARE(editor.everything(), after);
    QCOMPARE(editor.state.functionText(), u"AnSide"_qs);
}

QTEST_GUILESS_MAIN(TestArrangingEdits)
#include "tst_arrangingedits.moc"
