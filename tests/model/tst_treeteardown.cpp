#include "menutree.h"

#include <QTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

// While not negative, the number of allocations through new that still succeed before every
// further one fails, as when the memory runs out. A tree must still go: a destructor that
// needs memory can only end the program.
namespace {
std::atomic<int> allocationsLeft{-1};
}

void *operator new(std::size_t size)
{
    if (allocationsLeft < 0 || allocationsLeft-- > 0)
        if (void *memory = std::malloc(size == 0 ? 1 : size))
            return memory;
    throw std::bad_alloc();
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

class TestTreeTeardown : public QObject
{
    Q_OBJECT

private slots:
    void aTreeGoesWithoutMemory_data();
    void aTreeGoesWithoutMemory();
};

void TestTreeTeardown::aTreeGoesWithoutMemory_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("allocations");

    QTest::newRow("one entry") << 1 << 1 << 0;
    QTest::newRow("one menu") << 1 << 300 << 0;
    QTest::newRow("a chain deeper than the stack would take") << 200000 << 1 << 0;
    QTest::newRow("menus of menus") << 4 << 12 << 0;
    QTest::newRow("memory that runs out on the way down") << 200000 << 1 << 1;
    QTest::newRow("menus of menus, memory to spare") << 4 << 12 << 1000;
}

// Every node of a level gets the same number of children, down to the depth.
void TestTreeTeardown::aTreeGoesWithoutMemory()
{
    QFETCH(int, depth);
    QFETCH(int, width);
    QFETCH(int, allocations);
    auto tree = std::make_unique<MenuTree>();
    int made = 0;
    std::vector<MenuNode *> level{nullptr};
    for (int d = 0; d < depth; ++d) {
        std::vector<MenuNode *> below;
        for (MenuNode *parent : level) {
            for (int i = 0; i < width; ++i) {
                ++made;
                MenuNode *node = tree->addChildTo(parent, u'.' + QString::number(made), QString::number(made));
                QVERIFY(node);
                below.push_back(node);
            }
        }
        level = std::move(below);
    }
    QCOMPARE(tree->nodeCount(), made);

    allocationsLeft = allocations;
    tree.reset();
    allocationsLeft = -1;
}

QTEST_GUILESS_MAIN(TestTreeTeardown)
#include "tst_treeteardown.moc"
