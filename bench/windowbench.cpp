#include "editorfiles.h"
#include "benchmainwindow.h"
#include "menushapes.h"
#include "registration.h"

#include "mainwindow.h"
#include "menucommands.h"
#include "menufile.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

using MenuShapes::Shape;

namespace {

// The window, shown, on a generated tree; what a user sees after "laden" of a big menu.
class Window
{
public:
    Window(Shape shape, int nodeCount, bool expanded)
        : m_shape(shape), m_nodeCount(nodeCount), m_form(m_directory.path())
    {
        m_form.show();
        if (!QTest::qWaitForWindowExposed(&m_form))
            anyRefused = true;
        if (expanded) {
            rebuild();
        } else {
            tree().clear();
            state().setLastKey(MenuShapes::build(tree(), m_shape, m_nodeCount));
        }
    }

    EditorState &state() { return m_form.state(); }
    MenuTree &tree() { return m_form.state().tree(); }
    MenuTreeView *view() const { return m_form.treeView(); }

    // A fresh tree, fully expanded as after "alles öffnen" on its first node.
    void rebuild()
    {
        m_form.history().clear();
        tree().clear();
        state().setLastKey(MenuShapes::build(tree(), m_shape, m_nodeCount));
        select(MenuShapes::firstNode(tree()));
        command(MenuCommands::ExpandAll);
        settle();
    }

    void empty()
    {
        m_form.history().clear();
        tree().clear();
        settle();
    }

    void select(MenuNode *node) { state().setSelectedNode(node); }

    // As the popup item does when it is clicked.
    void command(int index) { m_form.popupItem(index)->trigger(); }
    void undo() { m_form.history().undo(); }
    void redo() { m_form.history().redo(); }

    // Every event the command left is handled, the view lays itself out again, and it
    // paints once: the time until the window answers again.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        view()->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    void clickOn(MenuNode *node)
    {
        const QRect rect = view()->visualRect(tree().indexOf(node));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void key(QWidget *control, Qt::Key key) { QTest::keyClick(control, key); }

private:
    Shape m_shape;
    int m_nodeCount;
    QTemporaryDir m_directory;
    BenchMainWindow m_form;
};

using Body = std::function<void(Window &, benchmark::State &)>;

// A popup command on a fresh expanded tree each time, on the given node.
Body onFreshTree(MenuNode *(*target)(const MenuTree &), int command)
{
    return [target, command](Window &window, benchmark::State &run) {
        for (auto _ : run) {
            run.PauseTiming();
            window.rebuild();
            window.select(target(window.tree()));
            window.settle();
            run.ResumeTiming();
            window.command(command);
            window.settle();
        }
    };
}

// Undoing a command on a fresh expanded tree, or redoing it after it was undone.
Body undoOrRedo(MenuNode *(*target)(const MenuTree &), int command, bool redo)
{
    return [target, command, redo](Window &window, benchmark::State &run) {
        if (command == MenuCommands::Load && !saveMenuFile(window.state()))
            anyRefused = true;
        for (auto _ : run) {
            run.PauseTiming();
            window.rebuild();
            window.select(target(window.tree()));
            window.command(command);
            window.settle();
            if (redo) {
                window.undo();
                window.settle();
            }
            run.ResumeTiming();
            if (redo)
                window.redo();
            else
                window.undo();
            window.settle();
        }
    };
}

// "laden" of a big menu into a window that holds none, then "alles öffnen" on its first
// node: the window's peak memory is that of a loaded, fully expanded tree.
Body openAndExpand()
{
    return [](Window &window, benchmark::State &run) {
        if (!saveMenuFile(window.state()))
            anyRefused = true;
        for (auto _ : run) {
            run.PauseTiming();
            window.empty();
            run.ResumeTiming();
            window.command(MenuCommands::Load);
            window.select(MenuShapes::firstNode(window.tree()));
            window.command(MenuCommands::ExpandAll);
            window.settle();
        }
    };
}

// A popup command that leaves the tree as it found it, or that may run again on its result.
Body repeated(int command, MenuNode *(*target)(const MenuTree &) = MenuShapes::firstNode)
{
    return [command, target](Window &window, benchmark::State &run) {
        window.select(target(window.tree()));
        window.settle();
        for (auto _ : run) {
            window.command(command);
            window.settle();
        }
    };
}

// "laden" of the big menu over the same big menu, expanded.
Body loadMenuFile()
{
    return [](Window &window, benchmark::State &run) {
        if (!saveMenuFile(window.state()))
            anyRefused = true;
        for (auto _ : run) {
            run.PauseTiming();
            window.rebuild();
            run.ResumeTiming();
            window.command(MenuCommands::Load);
            window.settle();
        }
    };
}

// "laden" of the big menu over itself again and again, the history kept as a user's repeated
// loads keep it: each one pushes the oldest tree out of the history, to be freed.
Body reloadMenuFile()
{
    return [](Window &window, benchmark::State &run) {
        if (!saveMenuFile(window.state()))
            anyRefused = true;
        window.command(MenuCommands::Load);
        window.settle();
        for (auto _ : run) {
            window.command(MenuCommands::Load);
            window.settle();
        }
    };
}

// "alles öffnen" on a collapsed tree, or "alles schliessen" on an expanded one, from the
// first node.
Body expandAll(bool expand)
{
    return [expand](Window &window, benchmark::State &run) {
        window.select(MenuShapes::firstNode(window.tree()));
        for (auto _ : run) {
            run.PauseTiming();
            window.command(expand ? MenuCommands::CollapseAll : MenuCommands::ExpandAll);
            window.settle();
            run.ResumeTiming();
            window.command(expand ? MenuCommands::ExpandAll : MenuCommands::CollapseAll);
            window.settle();
        }
    };
}

// F2 on a node in the middle of the tree, until its editor is shown.
Body renameStart()
{
    return [](Window &window, benchmark::State &run) {
        MenuNode *node = MenuShapes::middleNode(window.tree());
        window.select(node);
        window.view()->scrollTo(window.tree().indexOf(node));
        window.settle();
        for (auto _ : run) {
            window.key(window.view(), Qt::Key_F2);
            window.settle();
            run.PauseTiming();
            if (QWidget *editor = window.view()->indexWidget(window.tree().indexOf(node)))
                window.key(editor, Qt::Key_Escape);
            else
                anyRefused = true;
            window.settle();
            run.ResumeTiming();
        }
    };
}

// A left click on a node in the middle of the tree: the node-selection step.
Body click()
{
    return [](Window &window, benchmark::State &run) {
        MenuNode *node = MenuShapes::middleNode(window.tree());
        window.view()->scrollTo(window.tree().indexOf(node));
        window.settle();
        for (auto _ : run) {
            window.clickOn(node);
            window.settle();
        }
    };
}

// Where a node in the middle of the expanded tree is drawn while the view shows its top: a
// thousand look-ups of the row of a node off the screen, as the accessibility events and
// selection repaints make them.
Body offScreenRow()
{
    return [](Window &window, benchmark::State &run) {
        const QModelIndex middle = window.tree().indexOf(MenuShapes::middleNode(window.tree()));
        window.view()->scrollTo(window.tree().indexOf(MenuShapes::firstNode(window.tree())));
        window.settle();
        for (auto _ : run) {
            for (int i = 0; i < 1000; ++i)
                benchmark::DoNotOptimize(window.view()->visualRect(middle));
        }
    };
}

// End then Home, each measured from the other end of the expanded tree.
Body endOrHome(Qt::Key key)
{
    return [key](Window &window, benchmark::State &run) {
        window.select(MenuShapes::firstNode(window.tree()));
        window.view()->setFocus();
        window.settle();
        const Qt::Key back = key == Qt::Key_End ? Qt::Key_Home : Qt::Key_End;
        for (auto _ : run) {
            run.PauseTiming();
            window.key(window.view(), back);
            window.settle();
            run.ResumeTiming();
            window.key(window.view(), key);
            window.settle();
        }
    };
}

struct Operation
{
    const char *name;
    Body body;
    // Export only the shape whose menus fit the device's tables.
    bool wideOnly = false;
    // Starts from a collapsed tree; the others start expanded.
    bool collapsed = false;
};

void registerAll()
{
    using namespace MenuCommands;
    const Operation operations[] = {
        {"load", loadMenuFile()},
        {"reload", reloadMenuFile()},
        {"open", openAndExpand(), false, true},
        {"save", repeated(Save)},
        {"export", repeated(Export), true},
        {"insert", repeated(Insert)},
        {"delete", onFreshTree(MenuShapes::firstNode, Delete)},
        {"deletechild", onFreshTree(MenuShapes::firstChild, Delete)},
        {"indent", onFreshTree(MenuShapes::indentable, Indent)},
        {"outdent", onFreshTree(MenuShapes::outdentable, Outdent)},
        {"expandall", expandAll(true)},
        {"collapseall", expandAll(false)},
        {"f2", renameStart()},
        {"click", click()},
        {"rowof", offScreenRow()},
        {"end", endOrHome(Qt::Key_End)},
        {"home", endOrHome(Qt::Key_Home)},
        {"undo-load", undoOrRedo(MenuShapes::firstNode, Load, false)},
        {"redo-load", undoOrRedo(MenuShapes::firstNode, Load, true)},
        {"undo-delete", undoOrRedo(MenuShapes::firstNode, Delete, false)},
        {"redo-delete", undoOrRedo(MenuShapes::firstNode, Delete, true)},
        {"undo-indent", undoOrRedo(MenuShapes::indentable, Indent, false)},
        {"redo-indent", undoOrRedo(MenuShapes::indentable, Indent, true)},
        {"undo-outdent", undoOrRedo(MenuShapes::outdentable, Outdent, false)},
        {"redo-outdent", undoOrRedo(MenuShapes::outdentable, Outdent, true)},
        {"moveup", onFreshTree(MenuShapes::indentable, MoveUp)},
        {"movedown", onFreshTree(MenuShapes::firstNode, MoveDown)},
        {"duplicate", onFreshTree(MenuShapes::firstNode, Duplicate)},
        {"copy", repeated(Copy)},
        {"undo-moveup", undoOrRedo(MenuShapes::indentable, MoveUp, false)},
        {"undo-duplicate", undoOrRedo(MenuShapes::firstNode, Duplicate, false)},
    };
    for (const Operation &operation : operations) {
        MenuShapes::registerForEveryShape("window", operation.name, operation.wideOnly,
                                          [body = operation.body, collapsed = operation.collapsed](
                                              Shape shape, int nodeCount, benchmark::State &run) {
            Window window(shape, nodeCount, !collapsed);
            body(window, run);
        });
    }
}

} // namespace

// The programs' shared main calls it.
void registerBenchmarks()
{
    registerAll();
}
