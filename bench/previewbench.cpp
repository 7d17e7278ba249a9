#include "benchmainwindow.h"
#include "menushapes.h"
#include "registration.h"

#include "characterdisplay.h"
#include "devicepreview.h"
#include "mainwindow.h"
#include "menunode.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using MenuShapes::Shape;

namespace {

// The window on a generated tree, shown collapsed, with the preview open, or closed to tell the
// preview's share; each operation is measured until its events are handled and the preview has
// painted.
class Window
{
public:
    Window(Shape shape, int nodeCount, bool withPreview) : m_form(m_directory.path())
    {
        m_form.show();
        tree().clear();
        m_form.state().setLastKey(MenuShapes::build(tree(), shape, nodeCount));
        if (withPreview) {
            m_form.setPreviewOpen(true);
            if (!QTest::qWaitForWindowExposed(m_form.devicePreview()))
                anyRefused = true;
        }
        if (!QTest::qWaitForWindowExposed(&m_form))
            anyRefused = true;
        QApplication::processEvents();
    }

    MenuTree &tree() { return m_form.state().tree(); }
    BenchMainWindow &form() { return m_form; }

    // Until the events are handled and the preview's display, when open, has painted once.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (DevicePreview *preview = m_form.devicePreview())
            preview->display()->repaint();
        QCoreApplication::processEvents();
    }

    // What the preview shows must be what was measured: the node under its cursor.
    void checkShown(const MenuNode *node) const
    {
        if (const DevicePreview *preview = m_form.devicePreview()) {
            const CharacterDisplay *display = preview->display();
            if (display->cursorRow() < 0 || !node->text().startsWith(display->lines()[display->cursorRow()].trimmed()))
                anyRefused = true;
        }
    }

private:
    QTemporaryDir m_directory;
    BenchMainWindow m_form;
};

// Two nodes in the middle of the tree, chosen in turn: a click on a node, as the window's
// selection step runs it, and the preview following it.
void select(Window &window, benchmark::State &run)
{
    MenuNode *middle = MenuShapes::middleNode(window.tree());
    MenuNode *other = middle->next() ? middle->next() : middle->previous() ? middle->previous() : middle->parent();
    bool first = true;
    for (auto _ : run) {
        MenuNode *node = first ? middle : other;
        window.form().state().setSelectedNode(node);
        window.form().history().selectNode(node);
        window.settle();
        first = !first;
    }
    window.checkShown(first ? other : middle);
}

// A rename of the selected node, an edit of the menu shown, one step of the history.
void rename(Window &window, benchmark::State &run)
{
    MenuNode *middle = MenuShapes::middleNode(window.tree());
    window.form().state().setSelectedNode(middle);
    int count = 0;
    for (auto _ : run) {
        window.form().history().rename(middle, QStringLiteral("Eintrag %1").arg(++count));
        window.settle();
    }
    window.checkShown(middle);
}

// Its undo: the preview follows the tree back.
void undoRename(Window &window, benchmark::State &run)
{
    MenuNode *middle = MenuShapes::middleNode(window.tree());
    window.form().state().setSelectedNode(middle);
    for (auto _ : run) {
        run.PauseTiming();
        window.form().history().rename(middle, QStringLiteral("Umbenannt"));
        window.settle();
        run.ResumeTiming();
        window.form().history().undo();
        window.settle();
    }
    window.checkShown(middle);
}

struct Operation
{
    const char *name;
    std::function<void(Window &, benchmark::State &)> body;
    bool withPreview;
};

void registerAll()
{
    // The preview keeps its place in a scratch folder, never in the user's settings.
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const Operation operations[] = {
        {"select", select, true},         {"select-closed", select, false},  {"rename", rename, true},
        {"rename-closed", rename, false}, {"undo-rename", undoRename, true}, {"undo-rename-closed", undoRename, false},
    };
    for (const Operation &operation : operations) {
        MenuShapes::registerForEveryShape("preview", operation.name, false,
                                          [operation](Shape shape, int nodeCount, benchmark::State &run) {
            Window window(shape, nodeCount, operation.withPreview);
            operation.body(window, run);
        });
    }
}

} // namespace

// The programs' shared main calls it.
void registerBenchmarks()
{
    registerAll();
}
