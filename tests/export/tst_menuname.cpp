/*
 * Checks the texts that name an entry and the menu it stands in: a path of display texts in German
 * quotation marks, with an outline number in front where the path is ambiguous. The cutting of
 * annotations is tested by itself, since the paths are made of texts already cut. The naming test
 * builds a tree from indented lines, finds an entry by its key and compares both names.
 */
#include "menuname.h"
#include "menutree.h"
#include "treetext.h"

#include <QTest>

class TestMenuName : public QObject
{
    Q_OBJECT

private slots:
    void cutsTheAnnotationOff_data();
    void cutsTheAnnotationOff();
    void namesMenusAndEntries_data();
    void namesMenusAndEntries();
};

void TestMenuName::cutsTheAnnotationOff_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");

    QTest::newRow("annotation") << u"Strom :I"_qs << u"Strom"_qs;
    // The last " :" decides, so only " :C" goes and " :B" stays in the text.
    QTest::newRow("last of several") << u"A :B :C"_qs << u"A :B"_qs;
    QTest::newRow("no colon") << u"Spannung"_qs << u"Spannung"_qs;
    QTest::newRow("colon without space") << u"Zeit:12"_qs << u"Zeit:12"_qs;
    QTest::newRow("space after the colon only") << u"Zeit: 12"_qs << u"Zeit: 12"_qs;
    QTest::newRow("annotation at the start") << u" :nur Hinweis"_qs << QString();
    QTest::newRow("empty annotation") << u"Ende :"_qs << u"Ende"_qs;
    // One space goes with the colon; the other of the two stays at the end.
    QTest::newRow("spaces before it stay") << u"Ein  :x"_qs << u"Ein "_qs;
    QTest::newRow("colon alone") << u":"_qs << u":"_qs;
    // The second colon follows a colon, not a space, so the cut is made at the first.
    QTest::newRow("double colon") << u"a ::b"_qs << u"a"_qs;
    QTest::newRow("colon before space") << u"a: b"_qs << u"a: b"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestMenuName::cutsTheAnnotationOff()
{
    QFETCH(QString, text);
    QFETCH(QString, display);

    QCOMPARE(displayText(text).toString(), display);
}

void TestMenuName::namesMenusAndEntries_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("menu");

    // Two spaces of indentation make one level, and the keys count the lines from 1: ".4" is
    // "Kontrast", below "Einstellungen".
    const QStringList settings{u"Start"_qs, u"  Info"_qs, u"  Einstellungen :Anzeige"_qs, u"    Kontrast"_qs};
    QTest::newRow("top level") << settings << u".1"_qs << u"„Start“"_qs << u"Hauptmenü"_qs;
    QTest::newRow("first level below") << settings << u".2"_qs << u"„Start > Info“"_qs << u"Menü „Start“"_qs;
    QTest::newRow("path of display texts")
        << settings << u".4"_qs << u"„Start > Einstellungen > Kontrast“"_qs << u"Menü „Start > Einstellungen“"_qs;
    // Where the path could be another entry's, the outline number says which one it is.
    QTest::newRow("opener with an empty text")
        << QStringList{QString(), u"  A"_qs, u"  B"_qs} << u".3"_qs << u"1.2 „ > B“"_qs << u"Menü 1 „“"_qs;
    QTest::newRow("empty text") << QStringList{u"Start"_qs, u"  A"_qs, u"  "_qs} << u".3"_qs << u"1.2 „Start > “"_qs
                                << u"Menü „Start“"_qs;
    // Without its annotation the second entry reads "A" like the first, so 1.2 has to tell them
    // apart.
    QTest::newRow("text of a sibling") << QStringList{u"Start"_qs, u"  A"_qs, u"  A :zweites"_qs} << u".3"_qs
                                       << u"1.2 „Start > A“"_qs << u"Menü „Start“"_qs;
    QTest::newRow("opener with the text of a sibling")
        << QStringList{u"X"_qs, u"  A"_qs, u"X"_qs, u"  A"_qs} << u".4"_qs << u"2.1 „X > A“"_qs << u"Menü 2 „X“"_qs;
    // The texts differ in their 31st character, but 24 are shown, so the number 2 has to tell them
    // apart.
    QTest::newRow("siblings alike in the characters shown")
        << QStringList{QString(30, u'a') + u'1', QString(30, u'a') + u'2'} << u".2"_qs
        << u"2 „"_qs + QString(24, u'a') + u"…“"_qs << u"Hauptmenü"_qs;

    QStringList deep;
    for (int level = 0; level < 1000; ++level)
        deep.append(QString(2 * level, u' ') + u"Ebene"_qs + QString::number(level));
    // Of 1000 levels the last six are named, and one ellipsis stands for all those above.
    QTest::newRow("deep path keeps its nearest levels")
        << deep << u".1000"_qs << u"„… > Ebene994 > Ebene995 > Ebene996 > Ebene997 > Ebene998 > Ebene999“"_qs
        << QString();
    QTest::newRow("long texts cut") << QStringList{QString(1000000, u'a'), u"  "_qs + QString(1000000, u'b')}
                                    << u".2"_qs << u'„' + QString(24, u'a') + u"… > "_qs + QString(24, u'b') + u"…“"_qs
                                    << QString();
}

void TestMenuName::namesMenusAndEntries()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, key);
    QFETCH(QString, entry);
    QFETCH(QString, menu);
    MenuTree menuTree;
    TreeText::build(menuTree, tree);
    const MenuNode *node = menuTree.find(key);
    QVERIFY(node);

    QCOMPARE(entryName(node), entry);
    // A null menu marks a row that checks the entry's name alone.
    if (!menu.isNull()) {
        // menuName is given the first entry of the node's menu. A top-level node has no parent, so
        // there the tree's own first entry is taken.
        const MenuNode *first = node->parent() ? node->parent()->child() : menuTree.first();
        QCOMPARE(menuName(first), menu);
    }
}

QTEST_GUILESS_MAIN(TestMenuName)
#include "tst_menuname.moc"
