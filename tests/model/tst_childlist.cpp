#include "childlist.h"
#include "menunode.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

// Children named by their keys, which stand for their places in a list.
QStringList keysOf(const ChildList &list)
{
    QStringList keys;
    for (const auto &child : list)
        keys.append(child ? child->key() : QStringLiteral("-"));
    return keys;
}

std::vector<ChildList::Item> nodes(const QStringList &keys)
{
    std::vector<ChildList::Item> made;
    for (const QString &key : keys)
        made.push_back(MenuNode::create(key, QString()));
    return made;
}

QStringList numbered(int count, const QString &prefix)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(prefix + QString::number(i));
    return keys;
}

} // namespace

// A node's children move within their list as rows are inserted and removed; each of them
// must stay once and in order, in a list that grows and in one with room to spare (the
// sanitizer build reports a child lost or freed twice).
class TestChildList : public QObject
{
    Q_OBJECT

private slots:
    void insertKeepsEveryChildInOrder_data();
    void insertKeepsEveryChildInOrder();
    void eraseKeepsTheOthersInOrder_data();
    void eraseKeepsTheOthersInOrder();
    void swapExchangesWithAVector();
};

void TestChildList::insertKeepsEveryChildInOrder_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");

    QTest::newRow("into an empty list") << 0 << 0 << 0 << 3;
    QTest::newRow("at the end, growing") << 4 << 0 << 4 << 1;
    QTest::newRow("at the front, growing") << 4 << 0 << 0 << 2;
    QTest::newRow("in the middle, growing") << 5 << 0 << 2 << 3;
    QTest::newRow("at the front, with room") << 4 << 16 << 0 << 2;
    QTest::newRow("in the middle, with room") << 6 << 16 << 3 << 2;
    QTest::newRow("more than follow, with room") << 5 << 16 << 4 << 4;
    QTest::newRow("fewer than follow, with room") << 8 << 16 << 1 << 2;
    QTest::newRow("nothing") << 3 << 0 << 1 << 0;
}

void TestChildList::insertKeepsEveryChildInOrder()
{
    QFETCH(int, before);
    QFETCH(int, room);
    QFETCH(int, position);
    QFETCH(int, count);
    ChildList list(nodes(numbered(before, QStringLiteral(".a"))));
    list.reserve(size_t(room));
    std::vector<ChildList::Item> added = nodes(numbered(count, QStringLiteral(".b")));

    list.insert(list.begin() + position, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));

    QStringList expected = numbered(before, QStringLiteral(".a"));
    const QStringList inserted = numbered(count, QStringLiteral(".b"));
    for (int i = 0; i < count; ++i)
        expected.insert(position + i, inserted.at(i));
    QCOMPARE(keysOf(list), expected);
    QVERIFY(list.capacity() >= list.size());
}

void TestChildList::eraseKeepsTheOthersInOrder_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("the first") << 0 << 1;
    QTest::newRow("the last") << 5 << 1;
    QTest::newRow("a run in the middle") << 2 << 3;
    QTest::newRow("all") << 0 << 6;
    QTest::newRow("nothing") << 3 << 0;
}

void TestChildList::eraseKeepsTheOthersInOrder()
{
    QFETCH(int, first);
    QFETCH(int, count);
    ChildList list(nodes(numbered(6, QStringLiteral("."))));

    list.erase(list.begin() + first, list.begin() + first + count);

    QStringList expected = numbered(6, QStringLiteral("."));
    expected.remove(first, count);
    QCOMPARE(keysOf(list), expected);
    list.push_back(MenuNode::create(u".x", QString()));
    QCOMPARE(keysOf(list), expected << QStringLiteral(".x"));
}

void TestChildList::swapExchangesWithAVector()
{
    ChildList list(nodes({QStringLiteral(".1"), QStringLiteral(".2")}));
    std::vector<ChildList::Item> other = nodes({QStringLiteral(".3")});

    list.swap(other);

    QCOMPARE(keysOf(list), QStringList{QStringLiteral(".3")});
    QCOMPARE(other.size(), size_t(2));
    QCOMPARE(other.back()->key(), QStringLiteral(".2"));
    const std::vector<ChildList::Item> released = list.release();
    QVERIFY(list.empty());
    QCOMPARE(released.size(), size_t(1));
}

QTEST_APPLESS_MAIN(TestChildList)
#include "tst_childlist.moc"
