/*
 * Checks in tables how the last number of a key is raised, how a leading integer is read, and how
 * the two parts of a node's tag, menu number and function, are read and written around the first
 * bar. A method ending in _data fills the rows that the test of the same name then fetches by
 * column name, so names and types must agree on both sides. The accessor tests change the tag
 * through a MenuTree and read it back from the node, which shows both the stored text and what the
 * getters make of it.
 */
#include "menutree.h"
#include "nodetag.h"

#include <QTest>

#include <limits>

class TestNodeTag : public QObject
{
    Q_OBJECT

private slots:
    void nextKey_data();
    void nextKey();
    void readNumber_data();
    void readNumber();
    void accessors_data();
    void accessors();
    void accessorsTouchOnlyTheirPart();
};

void TestNodeTag::nextKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("next");

    QTest::newRow("top level") << u".1"_qs << u".2"_qs;
    QTest::newRow("carry into a second digit") << u".1.9"_qs << u".1.10"_qs;
    QTest::newRow("without leading dot") << u"1.9"_qs << u"1.10"_qs;
    QTest::newRow("zero") << u"0"_qs << u"1"_qs;
    QTest::newRow("empty") << QString() << u"1"_qs;
    QTest::newRow("deep") << u".3.2.1"_qs << u".3.2.2"_qs;
    // A missing number counts as 0, so nothing after the dot becomes 1. In the next row "x" is no
    // number either and is replaced, not kept.
    QTest::newRow("trailing dot") << u"1."_qs << u"1.1"_qs;
    QTest::newRow("no number after the dot") << u".1.x"_qs << u".1.1"_qs;
    QTest::newRow("leading zeros") << u".2.007"_qs << u".2.8"_qs;
    // Only the leading digits count, and the result replaces the whole last part: 12 is raised to
    // 13 and "ab" is dropped.
    QTest::newRow("digits then letters") << u".2.12ab"_qs << u".2.13"_qs;
    QTest::newRow("blanks before the number") << u".4.  7"_qs << u".4.8"_qs;
    QTest::newRow("negative") << u".-5"_qs << u".-4"_qs;
    QTest::newRow("minus one") << u"-1"_qs << u"0"_qs;
    // The sign belongs to the number, so the value moves towards zero and the text gets shorter,
    // where raising the digits alone would give -11.
    QTest::newRow("negative across a digit") << u"-10"_qs << u"-9"_qs;
    // The last number is above the largest 64-bit value, so the carry has to run through the
    // digits themselves and adds one in front.
    QTest::newRow("beyond 64 bits") << u".1.99999999999999999999"_qs << u".1.100000000000000000000"_qs;
    QTest::newRow("16-bit boundary") << u".32767"_qs << u".32768"_qs;
}

// Runs each row through both forms, the one that returns a new key and the one that changes its
// argument, so the two can't drift apart. The leading :: is needed because the slot of the same
// name hides the free function in here.
void TestNodeTag::nextKey()
{
    QFETCH(QString, text);
    QFETCH(QString, next);
    QCOMPARE(::nextKey(text), next);
    QString raisedInPlace = text;
    raiseLastNumber(raisedInPlace);
    QCOMPARE(raisedInPlace, next);
}

void TestNodeTag::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("stops at the bar") << u"12|34"_qs << 12;
    QTest::newRow("negative") << u"-1|Init"_qs << -1;
    QTest::newRow("plus sign") << u"+7"_qs << 7;
    QTest::newRow("blanks first") << u"  42x"_qs << 42;
    QTest::newRow("bar first") << u"|Init"_qs << 0;
    // A sign without digits reads as 0, just like no number at all.
    QTest::newRow("sign alone") << u"-|"_qs << 0;
    // Values outside int stop at its nearest limit instead of wrapping round; the next row does
    // the same at the lower end.
    QTest::newRow("too large is held") << u"99999999999999|"_qs << std::numeric_limits<int>::max();
    QTest::newRow("too small is held") << u"-99999999999999|"_qs << std::numeric_limits<int>::min();
}

void TestNodeTag::readNumber()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QCOMPARE(::readNumber(text), number);
}

// Each row starts from a node with the given tag, applies one accessor and checks the tag
// and what the getters read from it.
enum class Write { None, Function, MenuNumber };
Q_DECLARE_METATYPE(Write)

void TestNodeTag::accessors_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("menuNumber");
    QTest::addColumn<QString>("expectedTag");
    QTest::addColumn<QString>("expectedFunction");
    QTest::addColumn<int>("expectedMenuNumber");

    QTest::newRow("no tag reads empty") << QString() << Write::None << QString() << 0 << QString() << QString() << 0;
    // The bar is written even without a number in front, otherwise "Init" would stand where the
    // menu number is read.
    QTest::newRow("function into no tag")
        << QString() << Write::Function << u"Init"_qs << 0 << u"|Init"_qs << u"Init"_qs << 0;
    QTest::newRow("menu number into no tag")
        << QString() << Write::MenuNumber << QString() << 0 << u"0|"_qs << QString() << 0;
    QTest::newRow("menu number before a function")
        << u"|Init"_qs << Write::MenuNumber << QString() << 3 << u"3|Init"_qs << u"Init"_qs << 3;
    QTest::newRow("negative menu number")
        << u"3|Init"_qs << Write::MenuNumber << QString() << -1 << u"-1|Init"_qs << u"Init"_qs << -1;
    QTest::newRow("empty function keeps the number")
        << u"3|Init"_qs << Write::Function << QString() << 0 << u"3|"_qs << QString() << 3;
    // Only the first bar separates. "3|a|b" therefore gives 3 and "a|b", and a function may hold
    // bars of its own.
    QTest::newRow("function with a bar") << u"3|Init"_qs << Write::Function << u"a|b"_qs << 0 << u"3|a|b"_qs
                                         << u"a|b"_qs << 3;
    QTest::newRow("empty menu number reads 0")
        << u"|Init"_qs << Write::None << QString() << 0 << u"|Init"_qs << u"Init"_qs << 0;
    // Each export writes the menu number of every node again, over whatever number it had.
    QTest::newRow("shorter menu number") << u"12|Init"_qs << Write::MenuNumber << QString() << 0 << u"0|Init"_qs
                                         << u"Init"_qs << 0;
    QTest::newRow("longer menu number") << u"7|Init"_qs << Write::MenuNumber << QString() << 32766 << u"32766|Init"_qs
                                        << u"Init"_qs << 32766;
    QTest::newRow("same menu number") << u"4|Init"_qs << Write::MenuNumber << QString() << 4 << u"4|Init"_qs
                                      << u"Init"_qs << 4;
    // The old text already reads as 4, yet it must change. A setter that skipped the write when
    // the numbers are equal would leave "04" and fail here.
    QTest::newRow("menu number written plain")
        << u"04|Init"_qs << Write::MenuNumber << QString() << 4 << u"4|Init"_qs << u"Init"_qs << 4;
    QTest::newRow("menu number before a bar alone")
        << u"|"_qs << Write::MenuNumber << QString() << 0 << u"0|"_qs << QString() << 0;
    // A menu number of 0 is written as a digit, not as an empty part, although both would read as
    // 0.
    QTest::newRow("0 over a number without function")
        << u"5|"_qs << Write::MenuNumber << QString() << 0 << u"0|"_qs << QString() << 0;
    QTest::newRow("menu number before a function with bars")
        << u"|a|b"_qs << Write::MenuNumber << QString() << 9 << u"9|a|b"_qs << u"a|b"_qs << 9;
    // The smallest int has no positive counterpart in int, so code that negates the number before
    // writing its digits would overflow on this row.
    QTest::newRow("smallest int") << u"|Init"_qs << Write::MenuNumber << QString() << std::numeric_limits<int>::min()
                                  << u"-2147483648|Init"_qs << u"Init"_qs << std::numeric_limits<int>::min();
    QTest::newRow("largest int into no tag")
        << QString() << Write::MenuNumber << QString() << std::numeric_limits<int>::max() << u"2147483647|"_qs
        << QString() << std::numeric_limits<int>::max();
    QTest::newRow("function kept untrimmed")
        << QString() << Write::Function << u"  Go "_qs << 0 << u"|  Go "_qs << u"  Go "_qs << 0;
}

void TestNodeTag::accessors()
{
    QFETCH(QString, tag);
    QFETCH(Write, write);
    QFETCH(QString, function);
    QFETCH(int, menuNumber);

    MenuTree tree;
    MenuNode *node = tree.addTopLevel(u".1"_qs, u"Start"_qs);
    tree.setTag(node, tag);
    // With Write::None neither setter runs, and the row checks the getters alone against the tag
    // set above.
    if (write == Write::Function)
        setFunctionTextOf(tree, node, function);
    else if (write == Write::MenuNumber)
        setMenuNumberOf(tree, node, menuNumber);

    // QTEST fetches the expected value by column name itself, so these columns have no QFETCH; the
    // type compared must be that of the column.
    QTEST(node->tag(), "expectedTag");
    QTEST(functionTextOf(node), "expectedFunction");
    QTEST(menuNumberOf(node), "expectedMenuNumber");
}

// Writes both parts in turn on one node: the tag goes to "12|x|y", "7|x|y" and last "7|Run". Key
// and text are compared at the end to catch a setter that reaches beyond the tag.
void TestNodeTag::accessorsTouchOnlyTheirPart()
{
    MenuTree tree;
    MenuNode *node = tree.addTopLevel(u".1"_qs, u"Start"_qs);
    setFunctionTextOf(tree, node, u"x|y"_qs);
    setMenuNumberOf(tree, node, 12);
    setMenuNumberOf(tree, node, 7);
    setFunctionTextOf(tree, node, u"Run"_qs);
    QCOMPARE(node->tag(), u"7|Run"_qs);
    QCOMPARE(node->key(), u".1"_qs);
    QCOMPARE(node->text(), u"Start"_qs);
}

QTEST_GUILESS_MAIN(TestNodeTag)
#include "tst_nodetag.moc"
