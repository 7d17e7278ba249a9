#include "capturingmainwindow.h"
#include "menuclip.h"
#include "teststep.h"
#include "treedragdrop.h"
#include "treetext.h"
#include "windowfixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Place = MenuTree::Place;

QStringList shownTree(const MenuTree &tree)
{
    return TreeText::flatten(tree, TreeText::Keys::Shown);
}

class Window : public WindowFixture
{
public:
    explicit Window(const QStringList &lines) { setTree(lines); }

    // A point in the row of the node: in its top quarter for Before, the bottom quarter for
    // After, the middle for LastChild; below the last row for no node.
    QPoint pointAt(const QString &key, Place place)
    {
        if (key.isEmpty())
            return {10, viewport()->height() - 3};
        const QRect row = form.treeView()->visualRect(tree().indexOf(node(key)));
        const int y = place == Place::Before  ? row.top() + 1
                      : place == Place::After ? row.bottom() - 1
                                              : row.center().y();
        return {row.center().x(), y};
    }

    // Hovers the data over the point and drops it there; whether the drop was taken.
    bool dragAndDrop(QMimeData *data, const QPoint &point, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent enter(point, actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(point, actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport(), &move);
        hoverAccepted = move.isAccepted();
        QDropEvent drop(QPointF(point), actions, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport(), &drop);
        return drop.isAccepted();
    }

    bool hoverAccepted = false;
};

//   [.1] A
//     [.2] A1 |f1
//     [.3] A2
//   [.4] B |fb
//   [.5] C
const QStringList menu{u"A"_qs, u"  A1 |f1"_qs, u"  A2"_qs, u"B |fb"_qs, u"C"_qs};

} // namespace

Q_DECLARE_METATYPE(MenuTree::Place)

// Entries dragged with the mouse, their drop as the events of a drag give it.
class TestTreeDragDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropsInTheWindow_data();
    void dropsInTheWindow();
    void aDragCarriesTextAndEntries();
    void fromAnotherWindowADropCopies();
    void textFromAnotherProgramIsDroppedIn();
    void aClosedEntryHoveredOpens();
    void aDragEntersOverItsOwnRow();

private:
    QTemporaryDir m_dataHome;
};

void TestTreeDragDrop::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
}

void TestTreeDragDrop::dropsInTheWindow_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QStringList>("expected"); // empty: refused, nothing changes

    QTest::newRow("before an entry") << u".4"_qs << u".1"_qs << Place::Before << false
                                     << QStringList{u"[.4] B |fb"_qs, u"[.1] A"_qs, u"  [.2] A1 |f1"_qs,
                                                    u"  [.3] A2"_qs, u"[.5] C"_qs};
    QTest::newRow("after an entry, out of its menu")
        << u".2"_qs << u".5"_qs << Place::After << false
        << QStringList{u"[.1] A"_qs, u"  [.3] A2"_qs, u"[.4] B |fb"_qs, u"[.5] C"_qs, u"[.2] A1 |f1"_qs};
    QTest::newRow("onto an entry: its last child")
        << u".5"_qs << u".4"_qs << Place::LastChild << false
        << QStringList{u"[.1] A"_qs, u"  [.2] A1 |f1"_qs, u"  [.3] A2"_qs, u"[.4] B |fb"_qs, u"  [.5] C"_qs};
    QTest::newRow("below the last row: the end of the top level")
        << u".2"_qs << QString() << Place::LastChild << false
        << QStringList{u"[.1] A"_qs, u"  [.3] A2"_qs, u"[.4] B |fb"_qs, u"[.5] C"_qs, u"[.2] A1 |f1"_qs};
    QTest::newRow("with Ctrl a copy with fresh keys")
        << u".1"_qs << u".5"_qs << Place::After << true
        << QStringList{u"[.1] A"_qs, u"  [.2] A1 |f1"_qs, u"  [.3] A2"_qs,     u"[.4] B |fb"_qs,
                       u"[.5] C"_qs, u"[.6] A"_qs,        u"  [.7] A1 |f1"_qs, u"  [.8] A2"_qs};
    QTest::newRow("with Ctrl into its own subtree")
        << u".1"_qs << u".3"_qs << Place::LastChild << true
        << QStringList{
               u"[.1] A"_qs,        u"  [.2] A1 |f1"_qs, u"  [.3] A2"_qs, u"    [.6] A"_qs, u"      [.7] A1 |f1"_qs,
               u"      [.8] A2"_qs, u"[.4] B |fb"_qs,    u"[.5] C"_qs};
    QTest::newRow("onto itself: refused") << u".4"_qs << u".4"_qs << Place::LastChild << false << QStringList();
    QTest::newRow("into its own subtree: refused") << u".1"_qs << u".2"_qs << Place::After << false << QStringList();
}

// Each drop is one step: undo gives the tree back, keys and all.
void TestTreeDragDrop::dropsInTheWindow()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(Place, place);
    QFETCH(bool, ctrl);
    QFETCH(QStringList, expected);

    Window window(menu);
    window.tree().setExpanded(window.node(u".1"_qs), true);
    STEP(window.show());
    const QStringList before = shownTree(window.tree());
    const int steps = window.form.history().index();
    QMimeData *data = window.form.dragDrop()->mimeDataOf(window.node(dragged));
    const std::unique_ptr<QMimeData> owned(data);

    const bool taken = window.dragAndDrop(data, window.pointAt(target, place),
                                          ctrl ? Qt::ControlModifier : Qt::NoModifier);

    if (expected.isEmpty()) {
        QVERIFY(!taken);
        QVERIFY(!window.hoverAccepted);
        QCOMPARE(shownTree(window.tree()), before);
        QCOMPARE(window.form.history().index(), steps);
        return;
    }
    QVERIFY(taken);
    QCOMPARE(shownTree(window.tree()), expected);
    QCOMPARE(window.form.history().index(), steps + 1);
    window.form.history().undo();
    QCOMPARE(shownTree(window.tree()), before);
}

void TestTreeDragDrop::aDragCarriesTextAndEntries()
{
    Window window(menu);
    const std::unique_ptr<QMimeData> data(window.form.dragDrop()->mimeDataOf(window.node(u".1"_qs)));
    QCOMPARE(data->text(), u"1-A|\n1.1-A1|f1\n1.2-A2|\n"_qs);
    QVERIFY(data->hasFormat(QString::fromLatin1(MenuClip::privateMimeType)));
}

void TestTreeDragDrop::fromAnotherWindowADropCopies()
{
    Window source(menu);
    Window window({u"X"_qs});
    STEP(window.show());
    const std::unique_ptr<QMimeData> data(source.form.dragDrop()->mimeDataOf(source.node(u".1"_qs)));
    QVERIFY(window.dragAndDrop(data.get(), window.pointAt(u".1"_qs, Place::After)));
    QCOMPARE(shownTree(window.tree()),
             (QStringList{u"[.1] X"_qs, u"[.2] A |"_qs, u"  [.3] A1 |f1"_qs, u"  [.4] A2 |"_qs}));
    QCOMPARE(shownTree(source.tree()).size(), 5);
}

void TestTreeDragDrop::textFromAnotherProgramIsDroppedIn()
{
    Window window({u"X"_qs});
    STEP(window.show());
    QMimeData text;
    text.setText(u"Eins\n\tZwei\n"_qs);
    QVERIFY(window.dragAndDrop(&text, window.pointAt(u".1"_qs, Place::LastChild)));
    QCOMPARE(shownTree(window.tree()), (QStringList{u"[.1] X"_qs, u"  [.2] Eins |"_qs, u"    [.3] Zwei |"_qs}));

    // Text the menu file cannot hold is refused with the line at fault, and nothing comes in.
    text.setText(u"Drei\nVier ✓\n"_qs);
    QVERIFY(!window.dragAndDrop(&text, window.pointAt(u".1"_qs, Place::After)));
    QCOMPARE(window.tree().nodeCount(), 3);
    QCOMPARE(window.form.failures.size(), 1);
    QVERIFY2(window.form.failures.at(0).contains(u"Zeile 2"_qs), qPrintable(window.form.failures.at(0)));
}

void TestTreeDragDrop::aClosedEntryHoveredOpens()
{
    Window window(menu);
    STEP(window.show());
    MenuNode *a = window.node(u".1"_qs);
    QVERIFY(!a->isExpanded());
    const std::unique_ptr<QMimeData> data(window.form.dragDrop()->mimeDataOf(window.node(u".5"_qs)));
    const QPoint point = window.pointAt(u".1"_qs, Place::LastChild);
    QDragEnterEvent enter(point, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.viewport(), &enter);
    QDragMoveEvent move(point, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.viewport(), &move);
    QVERIFY(move.isAccepted());
    QVERIFY(window.viewport()->findChild<QWidget *>(u"Ablagestelle"_qs)->isVisible());
    QTRY_VERIFY(a->isExpanded());
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.viewport(), &leave);
    QVERIFY(!window.viewport()->findChild<QWidget *>(u"Ablagestelle"_qs)->isVisible());
}

// A drag starts over the row it takes: the view must take the drag in there, though it may
// not land there, or it hears of no move that follows and no drop (as a real drag showed).
void TestTreeDragDrop::aDragEntersOverItsOwnRow()
{
    Window window(menu);
    STEP(window.show());
    const std::unique_ptr<QMimeData> data(window.form.dragDrop()->mimeDataOf(window.node(u".4"_qs)));
    const QPoint point = window.pointAt(u".4"_qs, Place::LastChild);
    QDragEnterEvent enter(point, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::IgnoreAction);
    QDragMoveEvent move(point, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(window.viewport(), &move);
    QVERIFY(!move.isAccepted());
}

QTEST_MAIN(TestTreeDragDrop)
#include "tst_treedragdrop.moc"
