/*
 * Runs the case folders through the functions that save, load and decode menu files, and compares
 * the results with the files kept in each folder. The data functions pick the folders that hold
 * the files their test needs, so one folder can serve for saving as well as loading. Each test
 * then works in a ScratchState of its own. Snapshots of the editor state, taken before the call
 * and compared afterwards, show that a save or a refused load leaves it alone.
 */
#include "editorfiles.h"
#include "menufile.h"
#include "goldencases.h"
#include "menufiletesting.h"
#include "editorstate.h"
#include "scratchstate.h"
#include "menutree.h"
#include "nodetag.h"
#include "treetext.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

using namespace MenuFileTesting;

// Every folder below the case directory is one case; the files it holds say what it checks:
//     tree.txt + expected.menu   saving the tree (indented notation) writes exactly these bytes
//     loaded.txt + lastkey.txt   loading input.menu, or expected.menu when there is none, gives
//                                this tree (with keys) and this last key
//     input.menu + refused.txt   loading is refused with this message and changes nothing
class TestMenuFileCases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void save_data();
    void save();
    void load_data();
    void load();
    void refusedLoad_data();
    void refusedLoad();

private:
    static QString caseFile(const QString &caseName, const QString &fileName);
    static void addCases(const QStringList &requiredFiles);
};

QString TestMenuFileCases::caseFile(const QString &caseName, const QString &fileName)
{
    return QStringLiteral(MENUFILE_CASES) + u'/' + caseName + u'/' + fileName;
}

// A folder lacking one of the required files gets no row and raises no failure, so a misspelt file
// name in a case silently takes that case out of the test.
void TestMenuFileCases::addCases(const QStringList &requiredFiles)
{
    QTest::addColumn<QString>("caseName");
    for (const QString &caseName : GoldenCases::names(QStringLiteral(MENUFILE_CASES))) {
        const bool fits = std::all_of(requiredFiles.begin(), requiredFiles.end(),
                                      [&](const QString &file) { return QFileInfo::exists(caseFile(caseName, file)); });
        if (fits)
            QTest::newRow(qPrintable(caseName)) << caseName;
    }
}

void TestMenuFileCases::initTestCase()
{
    // The data functions pass over what they cannot find, so a wrong case path has to fail here by
    // a file known to exist.
    QVERIFY2(QFileInfo::exists(caseFile(u"worked-example"_qs, u"expected.menu"_qs)), "the case folders are missing");
}

void TestMenuFileCases::save_data()
{
    addCases({u"tree.txt"_qs, u"expected.menu"_qs});
}

void TestMenuFileCases::save()
{
    QFETCH(QString, caseName);
    ScratchState editor;
    EditorState &state = editor.state;
    // What is in the tree beforehand would be saved along with the case's nodes.
    state.tree().clear();
    TreeText::build(state.tree(), readLines(caseFile(caseName, u"tree.txt"_qs)));
    const Snapshot before = snapshotOf(state);

    QVERIFY2(saveMenuFile(state).ok(), "first save");
    const QByteArray first = readBytes(state.menuFile());
    QCOMPARE(first, readBytes(caseFile(caseName, u"expected.menu"_qs)));
    QCOMPARE(snapshotOf(state), before);

    // This time the menu file exists already, and the same state must give the same bytes again.
    QVERIFY2(saveMenuFile(state).ok(), "second save");
    QCOMPARE(readBytes(state.menuFile()), first);
}

void TestMenuFileCases::load_data()
{
    addCases({u"loaded.txt"_qs, u"lastkey.txt"_qs});
}

void TestMenuFileCases::load()
{
    QFETCH(QString, caseName);
    const QString input = QFileInfo::exists(caseFile(caseName, u"input.menu"_qs))
                              ? caseFile(caseName, u"input.menu"_qs)
                              : caseFile(caseName, u"expected.menu"_qs);
    ScratchState editor;
    EditorState &state = editor.state;
    // Selection and typed text are set beforehand, so that the last checks can tell a load that
    // resets them from one that never touches them.
    state.selectNode(state.tree().first());
    state.setFunctionText(u"getippt"_qs);
    writeBytes(state.menuFile(), readBytes(input));

    const Outcome outcome = loadMenuFile(state);
    QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
    QCOMPARE(TreeText::flatten(state.tree(), TreeText::Keys::Shown), readLines(caseFile(caseName, u"loaded.txt"_qs)));
    // A node without a function counts as well if its tag is empty: after a load the tag must
    // begin with the bar in any case.
    int withoutBar = 0;
    state.tree().forEachNode([&](MenuNode *node) { withoutBar += node->tag().startsWith(u'|') ? 0 : 1; });
    QCOMPARE(withoutBar, 0);
    const QStringList lastKey = readLines(caseFile(caseName, u"lastkey.txt"_qs));
    // value(0) gives an empty string if there is no line, so a case can also expect an empty last
    // key.
    QCOMPARE(state.lastKey(), lastKey.value(0));
    QCOMPARE(state.functionText(), QString());
    QCOMPARE(state.currentNode(), nullptr);
}

void TestMenuFileCases::refusedLoad_data()
{
    addCases({u"input.menu"_qs, u"refused.txt"_qs});
}

void TestMenuFileCases::refusedLoad()
{
    QFETCH(QString, caseName);
    const QByteArray input = readBytes(caseFile(caseName, u"input.menu"_qs));
    const QString message = readLines(caseFile(caseName, u"refused.txt"_qs)).join(u'\n');

    // The decoder is tried alone first: with bad input it must hand back an empty tree and leave
    // the last key as it was given.
    MenuTree scratch;
    QString lastKey = u"unverändert"_qs;
    const Outcome decoded = decodeMenuFile(input, scratch, lastKey);
    QCOMPARE(decoded.message(), message);
    QVERIFY(scratch.isEmpty());
    QCOMPARE(scratch.nodeCount(), 0);
    QCOMPARE(lastKey, u"unverändert"_qs);

    ScratchState editor;
    EditorState &state = editor.state;
    state.tree().clear();
    TreeText::build(state.tree(), {u"Start"_qs, u"  Info |ShowInfo"_qs, u"Ende"_qs});
    state.selectNode(state.tree().find(u".2"_qs));
    state.setFunctionText(u"getippt"_qs);
    // The tree holds the keys .1 to .3, so .7 is a last key that could not be derived from it
    // again.
    state.setLastKey(u".7"_qs);
    writeBytes(state.menuFile(), input);
    const Snapshot before = snapshotOf(state);

    const Outcome loaded = loadMenuFile(state);
    QCOMPARE(loaded.message(), message);
    QCOMPARE(snapshotOf(state), before);
}

QTEST_GUILESS_MAIN(TestMenuFileCases)
#include "tst_menufilecases.moc"
