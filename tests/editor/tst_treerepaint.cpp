#include "capturingmainwindow.h"
#include "menucommands.h"
#include "menutree.h"
#include "menutreeview.h"
#include "treetext.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using namespace MenuCommands;

namespace {

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Handles whatever the window has left to do, as its event loop would before it waits again.
void handleEvents()
{
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

// A large tree shows only its screenful of rows, but every paint draws all of them: an edit
// whose rows and findings change together must paint the tree once, not once for the findings
// and again for the layout of the new rows.
class TestTreeRepaint : public QObject
{
    Q_OBJECT

private slots:
    void anEditPaintsTheTreeOnce_data();
    void anEditPaintsTheTreeOnce();
};

void TestTreeRepaint::anEditPaintsTheTreeOnce_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("key");

    // The new entry has no routine: a warning, and new counts.
    QTest::newRow("einfügen") << int(Insert) << ".2";
    QTest::newRow("löschen") << int(Delete) << ".3";
    QTest::newRow("einrücken") << int(Indent) << ".3";
    QTest::newRow("ausrücken") << int(Outdent) << ".4";
}

void TestTreeRepaint::anEditPaintsTheTreeOnce()
{
    QFETCH(int, command);
    QFETCH(QString, key);

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    CapturingMainWindow window(directory.path());
    MenuTree &tree = window.state().tree();
    tree.clear();
    window.state().setLastKey(
        TreeText::build(tree, {u"Start |Init"_qs, u"Info |ShowInfo"_qs, u"Hilfe |Help"_qs, u"  Mehr |More"_qs}));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.state().setSelectedNode(tree.find(key));
    handleEvents();

    PaintCounter counter;
    window.treeView()->viewport()->installEventFilter(&counter);
    QAction *item = window.popupItem(command);
    QVERIFY(item);
    item->trigger();
    handleEvents();
    QVERIFY(window.failures.isEmpty());
    QCOMPARE(counter.paints, 1);
}

QTEST_MAIN(TestTreeRepaint)
#include "tst_treerepaint.moc"
