#pragma once

// The window as every window test starts it: in a folder of its own, its model watched by
// QAbstractItemModelTester for as long as the test changes the tree. A test's own fixture
// adds the controls it drives.
#include "capturingmainwindow.h"
#include "menucommands.h"
#include "treetext.h"
#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

class WindowFixture
{
public:
    explicit WindowFixture(const QString &programDirectory = {})
        : form(programDirectory.isEmpty() ? directory.path() : programDirectory),
          tester(&form.state().tree(), QAbstractItemModelTester::FailureReportingMode::QtTest)
    {}

    // Replaces the start-up tree; the keys run .1, .2, ... in line order.
    void setTree(const QStringList &lines)
    {
        tree().clear();
        form.state().setLastKey(TreeText::build(tree(), lines));
    }

    // The folder's Menü.txt, for "laden".
    void writeMenuFile(const QByteArray &bytes)
    {
        QFile file(directory.filePath(QStringLiteral("Menü.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    void show()
    {
        QVERIFY(directory.isValid());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    // "laden" of the folder's Menü.txt through the history, as the popup's item runs it.
    void load() { QVERIFY(form.history().run(MenuCommands::Load)); }

    MenuTree &tree() { return form.state().tree(); }
    MenuNode *node(const QString &key) { return tree().find(key); }
    // The first node in line order that shows the text.
    MenuNode *nodeWithText(const QString &text)
    {
        MenuNode *found = nullptr;
        tree().forEachNode([&](MenuNode *node) {
            if (!found && node->text() == text)
                found = node;
        });
        return found;
    }
    MenuTreeView *view() const { return form.treeView(); }
    QWidget *viewport() const { return form.treeView()->viewport(); }

    // The node selected as a click selects it, in the editor's state and in the history.
    void select(MenuNode *node)
    {
        form.state().setSelectedNode(node);
        form.history().selectNode(node);
    }

    QTemporaryDir directory;
    CapturingMainWindow form;
    QAbstractItemModelTester tester;
};

} // namespace
