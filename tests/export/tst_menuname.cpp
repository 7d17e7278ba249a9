#include "export/menuname.h"
#include "model/menutree.h"
#include "treetext.h"

#include <QTest>

class TestMenuName : public QObject
{
    Q_OBJECT

private slots:
    void namesMenusAndEntries_data();
    void namesMenusAndEntries();
};

void TestMenuName::namesMenusAndEntries_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("menu");

    const QStringList settings{u"Start"_qs, u"  Info"_qs, u"  Einstellungen :Anzeige"_qs, u"    Kontrast"_qs};
    QTest::newRow("top level") << settings << u".1"_qs << u"„Start“"_qs << u"Hauptmenü"_qs;
    QTest::newRow("first level below") << settings << u".2"_qs << u"„Start > Info“"_qs << u"Menü „Start“"_qs;
    QTest::newRow("path of display texts")
        << settings << u".4"_qs << u"„Start > Einstellungen > Kontrast“"_qs << u"Menü „Start > Einstellungen“"_qs;
    QTest::newRow("opener with an empty text")
        << QStringList{QString(), u"  A"_qs, u"  B"_qs} << u".3"_qs << u"„ > B“"_qs << u"Menü „“"_qs;

    QStringList deep;
    for (int level = 0; level < 1000; ++level)
        deep.append(QString(2 * level, u' ') + u"Ebene"_qs + QString::number(level));
    QTest::newRow("deep path keeps its nearest levels")
        << deep << u".1000"_qs
        << u"„… > Ebene994 > Ebene995 > Ebene996 > Ebene997 > Ebene998 > Ebene999“"_qs
        << QString();
    QTest::newRow("long texts cut")
        << QStringList{QString(1000000, u'a'), u"  "_qs + QString(1000000, u'b')} << u".2"_qs
        << u'„' + QString(24, u'a') + u"… > "_qs + QString(24, u'b') + u"…“"_qs << QString();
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
    if (!menu.isNull()) {
        const MenuNode *first = node->parent() ? node->parent()->child() : menuTree.first();
        QCOMPARE(menuName(first), menu);
    }
}

QTEST_GUILESS_MAIN(TestMenuName)
#include "tst_menuname.moc"
