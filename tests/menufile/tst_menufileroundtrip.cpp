/*
 * Generates menus at random, encodes them, decodes the bytes and encodes the result once more. The
 * two encodings must be identical, and the decoded tree must match the generated one in levels,
 * texts and function texts. Keys are checked separately, since the generator hands out running
 * keys while decoding derives them from the position in the tree. The seed is part of the test
 * row, so a failing menu can be generated again.
 */
#include "menufile.h"
#include "menutree.h"
#include "nodetag.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {

// How the generated menus grow: the chance that the next node goes one level deeper, the
// chance that it climbs to some level above, and otherwise it follows on the same level.
struct Shape
{
    double deeper = 0;
    double climb = 0;
    int maxLevel = 0;
    int maxTextLength = 0;
};

class MenuGenerator
{
public:
    explicit MenuGenerator(quint32 seed) : m_random(seed) {}

    // keyAtLevel holds the key of the latest node on each level, down to the current one, and a
    // new node hangs below the entry one level up. With the levels 0, 1, 2, 1 the fourth node
    // therefore becomes the second child of the first.
    void build(MenuTree &tree, const Shape &shape, int nodeCount)
    {
        std::vector<QString> keyAtLevel;
        QString key = u".0"_qs;
        int level = 0;
        for (int i = 0; i < nodeCount; ++i) {
            // The first node has to stay on level 0, as there is no parent yet.
            if (i > 0)
                level = nextLevel(level, shape);
            key = nextKey(key);
            MenuNode *node = level == 0 ? tree.addTopLevel(key, text(shape, false))
                                        : tree.addChild(keyAtLevel[size_t(level - 1)], key, text(shape, false));
            Q_ASSERT(node);
            if (m_random.bounded(4) != 0)
                setFunctionTextOf(tree, node, text(shape, true));
            // bounded leaves out its upper end, so the numbers run from -5 to 299 and include zero
            // and negative ones.
            if (m_random.bounded(5) == 0)
                setMenuNumberOf(tree, node, m_random.bounded(-5, 300));
            // After a climb this drops the keys of the deeper levels, whose nodes can get no more
            // children. Going deeper adds just one entry, since the level rises by one at most.
            keyAtLevel.resize(size_t(level) + 1);
            keyAtLevel[size_t(level)] = key;
        }
    }

private:
    int nextLevel(int level, const Shape &shape)
    {
        // One draw decides both chances. With 0.3 and 0.2, a draw below 0.3 goes deeper, one from
        // 0.3 to below 0.5 climbs, and the rest stays. On the deepest level a draw of 0.1 falls
        // through to the climb.
        const double draw = m_random.generateDouble();
        if (draw < shape.deeper && level < shape.maxLevel)
            return level + 1;
        // The result lies between 0 and the current level, so a climb may also end where it began.
        if (draw < shape.deeper + shape.climb)
            return m_random.bounded(level + 1);
        return level;
    }

    // Node texts hold everything but "|" and line breaks; function texts hold "|" too.
    QString text(const Shape &shape, bool function)
    {
        static const QString nodeCharacters = u"abcXYZ019 -.:üÄ€ß"_qs;
        static const QString functionCharacters = nodeCharacters + u'|';
        const QString &characters = function ? functionCharacters : nodeCharacters;
        // The length runs from 0 to maxTextLength, so empty texts occur too.
        QString text(m_random.bounded(shape.maxTextLength + 1), Qt::Uninitialized);
        for (QChar &c : text)
            c = characters[m_random.bounded(int(characters.size()))];
        return text;
    }

    QRandomGenerator m_random;
};

// Shape, order, texts and function texts of the tree; keys and menu numbers left out.
QStringList entries(const MenuTree &tree)
{
    QStringList entries;
    tree.forEachNode([&](MenuNode *node) {
        entries.append(QString::number(node->level()) + u'\t' + node->text() + u'\t' + functionTextOf(node));
    });
    return entries;
}

// The keys a load gives: "." and the outline number, worked out from the tree's shape.
int keysNotFromOutlineNumbers(const MenuTree &tree)
{
    int wrong = 0;
    tree.forEachNode([&](MenuNode *node) {
        // The second child of node .3 has row 1 and must be called .3.2, while the first top-level
        // node must be .1.
        const QString above = node->parent() ? node->parent()->key() : QString();
        wrong += node->key() == above + u'.' + QString::number(node->row() + 1) ? 0 : 1;
    });
    return wrong;
}

// Gives an empty key for an empty tree, which is what the row with 0 nodes expects of the decoder.
QString lastKeyInWalk(const MenuTree &tree)
{
    QString key;
    tree.forEachNode([&](MenuNode *node) { key = node->key(); });
    return key;
}

} // namespace

// The macro specialises a Qt template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Shape)

class TestMenuFileRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void writeReadWrite_data();
    void writeReadWrite();
};

void TestMenuFileRoundTrip::writeReadWrite_data()
{
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<int>("nodeCount");
    QTest::addColumn<quint32>("seed");

    const struct
    {
        const char *name;
        Shape shape;
        QList<int> nodeCounts;
    } shapes[] = {
        {"flat", {0, 0, 0, 12}, {0, 1, 300}},
        {"chain", {1, 0, 1000, 6}, {2, 40, 500}},
        {"random", {0.3, 0.2, 12, 16}, {10, 200, 3000}},
        {"wide and shallow", {0.05, 0.02, 3, 24}, {50, 2000}},
        {"long texts", {0.3, 0.3, 4, 40000}, {5, 20}},
    };
    // The seed counts on over all rows, so "chain, 2 nodes" gets 4. A row put in between changes
    // the menus of the rows after it.
    quint32 seed = 1;
    for (const auto &shape : shapes) {
        for (int nodeCount : shape.nodeCounts) {
            QTest::addRow("%s, %d nodes", shape.name, nodeCount) << shape.shape << nodeCount << seed;
            ++seed;
        }
    }
}

void TestMenuFileRoundTrip::writeReadWrite()
{
    QFETCH(Shape, shape);
    QFETCH(int, nodeCount);
    QFETCH(quint32, seed);

    MenuTree tree;
    MenuGenerator(seed).build(tree, shape, nodeCount);
    QByteArray written;
    QVERIFY(encodeMenuFile(tree, written));

    MenuTree reread;
    // Filled beforehand, so that a decoder which forgets to set the last key is noticed, even with
    // an empty menu.
    QString lastKey = u"vorher"_qs;
    const Outcome read = decodeMenuFile(written, reread, lastKey);
    QVERIFY2(read.ok(), qPrintable(read.message()));
    QCOMPARE(entries(reread), entries(tree));
    QCOMPARE(keysNotFromOutlineNumbers(reread), 0);
    int notFoundByKey = 0;
    reread.forEachNode([&](MenuNode *node) { notFoundByKey += reread.find(node->keyView()) == node ? 0 : 1; });
    QCOMPARE(notFoundByKey, 0);
    QCOMPARE(lastKey, lastKeyInWalk(reread));
    // The key following the last one must still be free, because the next new node would take it.
    QVERIFY(!reread.find(nextKey(lastKey)));

    QByteArray rewritten;
    QVERIFY(encodeMenuFile(reread, rewritten));
    // The two trees may have different keys, so equal bytes also show that the generated keys
    // leave no trace in the file.
    QCOMPARE(rewritten, written);
}

QTEST_GUILESS_MAIN(TestMenuFileRoundTrip)
#include "tst_menufileroundtrip.moc"
