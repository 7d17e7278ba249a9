#include "menutree.h"
#include "treetext.h"
#include "typeahead.h"

#include <QTest>

// Typing the start of a node's text: what each key typed goes to, given whether it came in
// quick succession after the one before.
class TestTypeAhead : public QObject
{
    Q_OBJECT

private slots:
    void keysGoToTheNextNodeWithTheirStart_data();
    void keysGoToTheNextNodeWithTheirStart();
};

void TestTypeAhead::keysGoToTheNextNodeWithTheirStart_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("current");
    // Each key a letter, "+" before it when it follows the one before in quick succession.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("expected");

    const QStringList rows{u"Messen"_qs, u"Licht"_qs, u"Lüfter"_qs, u"Lampe"_qs, u"Info"_qs};
    QTest::newRow("a letter: the next row with it") << rows << 0 << QStringList{u"l"_qs} << QList<int>{1};
    QTest::newRow("the current row's letter goes on from the next")
        << rows << 1 << QStringList{u"l"_qs} << QList<int>{2};
    QTest::newRow("letters in quick succession make a word")
        << rows << 0 << QStringList{u"l"_qs, u"+a"_qs} << QList<int>{1, 3};
    QTest::newRow("a word stays on a row that still matches")
        << rows << 0 << QStringList{u"l"_qs, u"+i"_qs} << QList<int>{1, 1};
    QTest::newRow("one letter again and again steps through its rows")
        << rows << 0 << QStringList{u"l"_qs, u"+l"_qs, u"+l"_qs, u"+l"_qs} << QList<int>{1, 2, 3, 1};
    QTest::newRow("a pause starts a new word") << rows << 0 << QStringList{u"l"_qs, u"i"_qs} << QList<int>{1, 4};
    QTest::newRow("any case, umlauts as typed") << rows << 0 << QStringList{u"L"_qs, u"+Ü"_qs} << QList<int>{1, 2};
    QTest::newRow("round the end") << rows << 4 << QStringList{u"m"_qs} << QList<int>{0};
    QTest::newRow("no row: nothing") << rows << 0 << QStringList{u"x"_qs} << QList<int>{-1};
    QTest::newRow("no current row: from the first") << rows << -1 << QStringList{u"m"_qs} << QList<int>{0};
    QTest::newRow("nothing shown") << QStringList() << -1 << QStringList{u"m"_qs} << QList<int>{-1};
}

void TestTypeAhead::keysGoToTheNextNodeWithTheirStart()
{
    QFETCH(QStringList, rows);
    QFETCH(int, current);
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, expected);

    MenuTree tree;
    TreeText::build(tree, rows);
    std::vector<MenuNode *> shown;
    tree.forEachNode([&](MenuNode *node) { shown.push_back(node); });

    TypeAhead typeAhead;
    QList<int> went;
    for (const QString &key : keys) {
        const bool continued = key.startsWith(u'+');
        const int row = typeAhead.rowFor(continued ? key.sliced(1) : key, continued, current, shown);
        went.append(row);
        if (row >= 0)
            current = row;
    }
    QCOMPARE(went, expected);
}

QTEST_GUILESS_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"
