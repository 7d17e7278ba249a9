#include "menusearch.h"
#include "menutree.h"
#include "nodetag.h"
#include "treetext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using MenuSearch::Direction;
using MenuSearch::Needle;

namespace {

//   [.1] Start
//     [.2] Licht |SetLight
//       [.3] Lichtstärke |LightLevel
//     [.4] Ton |Beep
//   [.5] Ändern |Change
//     [.6] andern |x
//   [.7] Ende |LightOff
const QStringList fixture{u"Start"_qs,         u"  Licht |SetLight"_qs, u"    Lichtstärke |LightLevel"_qs,
                          u"  Ton |Beep"_qs,   u"Ändern |Change"_qs,    u"  andern |x"_qs,
                          u"Ende |LightOff"_qs};

QString keyOf(const MenuNode *node)
{
    return node ? node->key() : QString();
}

} // namespace

class TestMenuSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void matchesIgnoringCaseAlone_data();
    void matchesIgnoringCaseAlone();
    void findsRoundTheEnd_data();
    void findsRoundTheEnd();
    void countsTheMatches_data();
    void countsTheMatches();
    void replacesInText_data();
    void replacesInText();
    void replacesInEveryFunctionText();

private:
    MenuTree tree;
};

void TestMenuSearch::init()
{
    tree.clear();
    TreeText::build(tree, fixture);
}

void TestMenuSearch::matchesIgnoringCaseAlone_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    QTest::newRow("another case") << u"LICHT"_qs << u"Licht ein"_qs << true;
    QTest::newRow("inside a word") << u"stär"_qs << u"Lichtstärke"_qs << true;
    QTest::newRow("capital umlaut for a small one") << u"Ä"_qs << u"ändern"_qs << true;
    QTest::newRow("small umlaut for a capital one") << u"ö"_qs << u"ÖL"_qs << true;
    QTest::newRow("an umlaut is no vowel") << u"ä"_qs << u"andern"_qs << false;
    QTest::newRow("a vowel is no umlaut") << u"a"_qs << u"Ämter"_qs << false;
    QTest::newRow("sharp s is no double s") << u"ß"_qs << u"Strasse"_qs << false;
    QTest::newRow("double s is no sharp s") << u"ss"_qs << u"Straße"_qs << false;
    QTest::newRow("an accent in another case") << u"É"_qs << u"Café"_qs << true;
    QTest::newRow("at the very end") << u"EIN"_qs << u"aus-ein"_qs << true;
    QTest::newRow("longer than the text") << u"Lichter"_qs << u"Licht"_qs << false;
    QTest::newRow("an empty needle finds nothing") << QString() << u"Licht"_qs << false;
    QTest::newRow("a character beyond the basic plane") << u"😀"_qs << u"a😀b"_qs << true;
}

void TestMenuSearch::matchesIgnoringCaseAlone()
{
    QFETCH(QString, needle);
    QFETCH(QString, text);
    QFETCH(bool, found);

    QCOMPARE(Needle(needle).isIn(text), found);
}

void TestMenuSearch::findsRoundTheEnd_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("fromKey");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("includeFrom");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the next in an entry text") << u"licht"_qs << u".2"_qs << false << false << u".3"_qs;
    QTest::newRow("the from node first as one types") << u"licht"_qs << u".2"_qs << false << true << u".2"_qs;
    QTest::newRow("in a function text") << u"light"_qs << u".3"_qs << false << false << u".7"_qs;
    QTest::newRow("round the end forwards") << u"light"_qs << u".7"_qs << false << false << u".2"_qs;
    QTest::newRow("round the start backwards") << u"light"_qs << u".2"_qs << true << false << u".7"_qs;
    QTest::newRow("backwards into a subtree") << u"light"_qs << u".7"_qs << true << false << u".3"_qs;
    QTest::newRow("backwards to a parent") << u"light"_qs << u".3"_qs << true << false << u".2"_qs;
    QTest::newRow("no selection starts at the first") << u"ä"_qs << QString() << false << false << u".3"_qs;
    QTest::newRow("no selection backwards starts at the last") << u"ä"_qs << QString() << true << false << u".5"_qs;
    QTest::newRow("the only match, found again") << u"beep"_qs << u".4"_qs << false << false << u".4"_qs;
    QTest::newRow("no match") << u"xyz"_qs << u".4"_qs << false << true << QString();
    QTest::newRow("an empty needle") << QString() << u".4"_qs << false << true << QString();
}

void TestMenuSearch::findsRoundTheEnd()
{
    QFETCH(QString, needle);
    QFETCH(QString, fromKey);
    QFETCH(bool, backward);
    QFETCH(bool, includeFrom);
    QFETCH(QString, expected);

    const MenuNode *from = fromKey.isEmpty() ? nullptr : tree.find(fromKey);
    QCOMPARE(keyOf(MenuSearch::find(tree, Needle(needle), from, backward ? Direction::Backward : Direction::Forward,
                                    includeFrom)),
             expected);
}

void TestMenuSearch::countsTheMatches_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("currentKey");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<qsizetype>("total");

    QTest::newRow("the second of three") << u"light"_qs << u".3"_qs << qsizetype(2) << qsizetype(3);
    QTest::newRow("the last") << u"light"_qs << u".7"_qs << qsizetype(3) << qsizetype(3);
    QTest::newRow("a node that does not match") << u"light"_qs << u".4"_qs << qsizetype(0) << qsizetype(3);
    QTest::newRow("text and function count once") << u"e"_qs << u".1"_qs << qsizetype(0) << qsizetype(6);
    QTest::newRow("none") << u"xyz"_qs << u".1"_qs << qsizetype(0) << qsizetype(0);
}

void TestMenuSearch::countsTheMatches()
{
    QFETCH(QString, needle);
    QFETCH(QString, currentKey);
    QFETCH(qsizetype, index);
    QFETCH(qsizetype, total);

    const MenuSearch::Count count = MenuSearch::count(tree, Needle(needle), tree.find(currentKey));
    QCOMPARE(count.index, index);
    QCOMPARE(count.total, total);
}

void TestMenuSearch::replacesInText_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qsizetype>("count");

    QTest::newRow("in any case") << u"light"_qs << u"SetLIGHT_light"_qs << u"Lamp"_qs << u"SetLamp_Lamp"_qs
                                 << qsizetype(2);
    QTest::newRow("matches do not overlap") << u"aa"_qs << u"aaaaa"_qs << u"b"_qs << u"bba"_qs << qsizetype(2);
    QTest::newRow("a replacement holding the needle")
        << u"a"_qs << u"aXa"_qs << u"aa"_qs << u"aaXaa"_qs << qsizetype(2);
    QTest::newRow("by nothing") << u"_old"_qs << u"Init_OLD"_qs << QString() << u"Init"_qs << qsizetype(1);
    QTest::newRow("no match") << u"ä"_qs << u"abc"_qs << u"x"_qs << u"abc"_qs << qsizetype(0);
}

void TestMenuSearch::replacesInText()
{
    QFETCH(QString, needle);
    QFETCH(QString, text);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QFETCH(qsizetype, count);

    QCOMPARE(Needle(needle).replacedIn(text, replacement), expected);
    QCOMPARE(Needle(needle).countIn(text), count);
}

// Only function texts change, menu numbers stay, and views hear of the change in runs.
void TestMenuSearch::replacesInEveryFunctionText()
{
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::QtTest);
    setMenuNumberOf(tree, tree.find(u".3"_qs), 4);
    QSignalSpy changes(&tree, &QAbstractItemModel::dataChanged);
    const MenuSearch::Replaced replaced = MenuSearch::replaceInFunctionTexts(tree, Needle(u"light"_qs), u"Lampe"_qs);
    QCOMPARE(replaced.entries, 3);
    QCOMPARE(replaced.matches, 3);
    QCOMPARE(TreeText::flatten(tree),
             (QStringList{u"Start"_qs, u"  Licht |SetLampe"_qs, u"    Lichtstärke |LampeLevel"_qs, u"  Ton |Beep"_qs,
                          u"Ändern |Change"_qs, u"  andern |x"_qs, u"Ende |LampeOff"_qs}));
    QCOMPARE(tree.find(u".3"_qs)->tag(), u"4|LampeLevel"_qs);
    QCOMPARE(changes.count(), 3);
    QCOMPARE(MenuSearch::replaceInFunctionTexts(tree, Needle(u"lampe"_qs), u"Lampe"_qs).entries, 0);
    QCOMPARE(MenuSearch::replaceInFunctionTexts(tree, Needle(QString()), u"x"_qs).entries, 0);
}

QTEST_GUILESS_MAIN(TestMenuSearch)
#include "tst_menusearch.moc"
