#include "mainwindow.h"

#include "editorfiles.h"
#include "afterfirstframe.h"
#include "characterdisplay.h"
#include "devicepreview.h"
#include "findbar.h"
#include "fittedfont.h"
#include "treedragdrop.h"
#include "menusearch.h"
#include "editoricon.h"
#include "menucommands.h"
#include "menurowdelegate.h"
#include "menutreeview.h"
#include "menufile.h"
#include "recoveryfile.h"
#include "recoveryslot.h"
#include "nodetag.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <functional>
#include <limits>
#include <utility>

namespace {

// The table writes its keys in Qt's portable names ("Ctrl+X"); read as such, they are not looked
// up among the translated names of the keys first, which took the start-up a few percent.
QKeySequence keyOfTable(const char *key)
{
    return QKeySequence::fromString(QString::fromLatin1(key), QKeySequence::PortableText);
}

// Sees every key press meant for the window before the control with the focus does, and
// lets it through. An ignored key travels on to the control's parents; only its first
// stop, the control with the focus, counts, so each press is seen once.
class KeyPreview : public QObject
{
public:
    KeyPreview(QWidget *window, std::function<void(const QKeyEvent *)> onKeyPress)
        : m_window(window), m_onKeyPress(std::move(onKeyPress))
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == focusedControl())
            m_onKeyPress(static_cast<const QKeyEvent *>(event));
        return false;
    }

private:
    QObject *focusedControl() const
    {
        QWidget *focused = m_window->focusWidget();
        return focused ? focused : m_window;
    }

    QWidget *m_window;
    std::function<void(const QKeyEvent *)> m_onKeyPress;
};

// A rename in place becomes a step of the edit history instead of a bare change of the
// model.
class RenameDelegate : public MenuRowDelegate
{
public:
    RenameDelegate(EditHistory &history, MenuTree &tree, QObject *parent)
        : MenuRowDelegate(parent), m_history(history), m_tree(tree)
    {}

    // A node text may be as long as the menu file holds.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = MenuRowDelegate::createEditor(parent, option, index);
        if (auto *field = qobject_cast<QLineEdit *>(editor))
            field->setMaxLength(std::numeric_limits<int>::max());
        return editor;
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const auto *field = qobject_cast<QLineEdit *>(editor);
        if (MenuNode *node = m_tree.nodeAt(index); node && field)
            m_history.rename(node, field->text());
    }

private:
    EditHistory &m_history;
    MenuTree &m_tree;
};

QString withoutLineBreaks(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// The question before "speichern" replaces a menu file the editor has not seen: what the file
// holds, when it changed, and that "laden" shows it.
QString overwriteQuestion(const QString &path, const UnseenMenuFile &unseen)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString since =
        unseen.seenBefore
            ? QStringLiteral(
                "Die Menüdatei „%1“ hat sich geändert, seit der Editor sie zuletzt gelesen oder geschrieben hat.")
            : QStringLiteral(
                "Die Menüdatei „%1“ gibt es schon; der Editor hat sie seit dem Start weder geladen noch gespeichert.");
    const QLocale german(QLocale::German);
    const QString content = unseen.entryCount < 0 ? QStringLiteral("Sie lässt sich nicht als Menü lesen")
                            : unseen.entryCount == 1
                                ? QStringLiteral("Sie enthält 1 Eintrag")
                                : QStringLiteral("Sie enthält %1 Einträge").arg(german.toString(unseen.entryCount));
    const QString changed = german.toString(unseen.modified, QStringLiteral("dd.MM.yyyy 'um' HH:mm:ss 'Uhr'"));
    return since.arg(file) + u' '
           + QStringLiteral("%1 und wurde am %2 zuletzt geändert; „laden“ zeigt sie.").arg(content, changed)
           + QStringLiteral("\n\nSoll „speichern“ sie durch das Menü im Editor ersetzen?");
}

int recoveryIntervalUsed = MainWindow::recoveryInterval;
// How long a message of the start-up waits for a window manager to activate the window.
constexpr int startUpNoticeDelay = 1000;

} // namespace

MainWindow::MainWindow(const QString &programDirectory, QWidget *parent)
    : MainWindow(MenuFilePath{menuFileIn(programDirectory)}, parent)
{}

MainWindow::MainWindow(const MenuFilePath &menuFile, QWidget *parent) : MainWindow(menuFile, StartUpLoad::None, parent)
{}

MainWindow::MainWindow(const MenuFilePath &menuFile, StartUpLoad load, QWidget *parent)
    : QWidget(parent), m_history(m_state), m_findings(m_state.tree(), DevicePreview::storedDisplaySize().columns),
      m_geometry(WindowLayout::storedGeometry())
{
    setObjectName(QStringLiteral("Form1"));
    m_state.setClipboard(&m_clipboard);
    setEditorIconAfterFirstFrame(this);
    createControls();
    runAfterFirstFrame(this, [this] { findBar()->addClearButton(); });
    createPopupMenu();
    createPreviewKey();
    createCommandKeys();
    createFindingKeys();
    createMatchKeys();
    connectState();
    resize(WindowLayout::toPixels(WindowLayout::storedInnerSize(), logicalDpiX(), logicalDpiY()));
    placeControls();
    // The label's strip is meant for a small system font; a larger default font would run under
    // the field.
    m_functionLabel->setFont(fittedFont(m_functionLabel->font(), m_functionLabel->text(),
                                        m_functionField->x() - m_functionLabel->x(), m_functionLabel->logicalDpiY()));

    m_state.startUp(menuFile);
    // The display's character set chosen for this menu file, which "export" writes for.
    const DisplayCharset charset = DevicePreview::storedCharset(m_state.menuFile());
    m_state.setDisplayCharset(charset);
    m_findings.setCharset(charset);
    updateCaption();
    m_recoverySlot = std::make_unique<RecoverySlot>(m_state.menuFile());
    restoreRecoveryFile();
    if (load == StartUpLoad::MenuFile && m_history.isSaved() && QFileInfo::exists(m_state.menuFile()))
        loadAtStartUp();
    m_functionField->setText(m_state.functionText());

    m_keyPreview = std::make_unique<KeyPreview>(this, [this](const QKeyEvent *event) { previewKey(event); });
    qApp->installEventFilter(m_keyPreview.get());
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(m_keyPreview.get());
    m_treeViewport->removeEventFilter(this);
    for (QWidget *field : textFields())
        field->removeEventFilter(this);
    m_treeView->removeEventFilter(this);
    m_popupMenu->removeEventFilter(this);
    // The view and the preview go before the tree and the selection they show, which are
    // members and would otherwise be destroyed first; the drag and drop before its view.
    delete m_dragDrop;
    delete m_preview;
    delete m_treeView;
}

void MainWindow::createControls()
{
    m_treeView = new MenuTreeView(this);
    m_treeView->setObjectName(QStringLiteral("tvMenü"));
    m_treeView->setModel(&m_state.tree());
    m_treeView->setFindings(&m_findings);
    m_treeView->setSelectionModel(m_state.selectionModel());
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming starts only with F2, which the window handles itself.
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The right button opens the popup menu on press; no second menu on release.
    m_treeView->setContextMenuPolicy(Qt::PreventContextMenu);
    m_treeView->setItemDelegate(new RenameDelegate(m_history, m_state.tree(), m_treeView));
    m_treeViewport = m_treeView->viewport();
    m_treeViewport->installEventFilter(this);

    m_functionField = new QLineEdit(this);
    m_functionField->setObjectName(QStringLiteral("txtLabel"));
    // A function text may be as long as the menu file holds; a line edit cuts at 32,767
    // characters unless told otherwise.
    m_functionField->setMaxLength(std::numeric_limits<int>::max());

    m_functionLabel = new QLabel(QStringLiteral("Funktion :"), this);
    m_functionLabel->setObjectName(QStringLiteral("Label1"));
    // The label's strip reaches under the field; clicks there are the field's.
    m_functionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_dragDrop = new TreeDragDrop(
        m_treeView, m_state, m_history, [this](const QString &message) { showFailure(message); }, this);

    setTabOrder(m_treeView, m_functionField);
    m_treeView->setFocus();
}

void MainWindow::createPopupMenu()
{
    m_popupMenu = new QMenu(QStringLiteral("Menü"), this);
    m_popupMenu->setObjectName(QStringLiteral("pmnutvMenü"));
    for (const MenuCommands::Command &command : MenuCommands::commands()) {
        QAction *action = command.isSeparator() ? m_popupMenu->addSeparator()
                                                : m_popupMenu->addAction(command.text().toString());
        action->setObjectName(QStringLiteral("pmnuitvMenü(%1)").arg(command.index));
        action->setData(command.index);
        if (command.id)
            action->setProperty("commandId", QString::fromLatin1(command.id));
        action->setVisible(command.shown);
        QList<QKeySequence> keys;
        for (const char *key : {command.shortcut, command.otherShortcut}) {
            if (key)
                keys.append(keyOfTable(key));
        }
        action->setShortcuts(keys);
        m_popupItems.append(action);
    }
    connect(m_popupMenu, &QMenu::triggered, this, [this](QAction *action) { runCommand(action->data().toInt()); });
}

// The popup's items are also the keys of their commands, so the popup shows the key that
// works. A key works only where its item is added besides the popup, as a popup that is not
// open has no window to take a key; the rows the window gives an action of its own stay out.
void MainWindow::createCommandKeys()
{
    for (const MenuCommands::Command &command : MenuCommands::commands()) {
        if (!command.shortcut || command.keyScope == MenuCommands::KeyScope::Window)
            continue;
        if (command.keyScope == MenuCommands::KeyScope::TreeKeyPress) {
            m_treeKeyPresses.append(popupItem(command.index));
            continue;
        }
        QAction *item = popupItem(command.index);
        item->setShortcutContext(Qt::WidgetShortcut);
        m_treeView->addAction(item);
        if (command.keyScope == MenuCommands::KeyScope::TreeAndField) {
            for (QWidget *field : textFields())
                field->addAction(item);
            m_fieldCommandItems.append(item);
            m_fieldCommandKeys.append(item->shortcut());
        }
    }
    // The Menu key and Shift+F10 open the popup as a right click does, at the selected row.
    auto *popupKey = new QAction(m_treeView);
    popupKey->setObjectName(QStringLiteral("Menütaste"));
    popupKey->setShortcuts({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)});
    popupKey->setShortcutContext(Qt::WidgetShortcut);
    connect(popupKey, &QAction::triggered, this, &MainWindow::openPopupAtSelection);
    m_treeView->addAction(popupKey);
    for (QWidget *field : textFields())
        field->installEventFilter(this);
    m_popupMenu->installEventFilter(this);
    m_treeView->installEventFilter(this);
}

// The key works in both windows, whichever has the focus.
void MainWindow::createPreviewKey()
{
    m_previewAction = new QAction(QStringLiteral("Gerätevorschau"), this);
    m_previewAction->setObjectName(QStringLiteral("Gerätevorschau"));
    m_previewAction->setShortcut(keyOfTable(MenuCommands::find(MenuCommands::Preview)->shortcut));
    m_previewAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_previewAction, &QAction::triggered, this, [this] { runCommand(MenuCommands::Preview); });
    addAction(m_previewAction);

    m_focusAction = new QAction(QStringLiteral("Fokus zur Gerätevorschau"), this);
    m_focusAction->setObjectName(QStringLiteral("Fokuswechsel"));
    m_focusAction->setShortcut(QKeySequence(Qt::Key_F6));
    m_focusAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_focusAction, &QAction::triggered, this, &MainWindow::switchFocus);
    addAction(m_focusAction);
}

// The preview opens and closes without taking the keyboard focus from where it is: the next
// key goes where the user left it. The preview gets the focus with F6 only.
void MainWindow::setPreviewOpen(bool open)
{
    DevicePreview::keepOpen(open);
    if (!open) {
        if (!m_preview)
            return;
        const bool hadFocus = m_preview->isActiveWindow();
        m_preview->close();
        if (hadFocus)
            activateWindow();
        return;
    }
    if (!m_preview) {
        m_preview = new DevicePreview(m_state, this);
        m_preview->setAttribute(Qt::WA_ShowWithoutActivating);
        m_preview->setFindings(&m_findings);
        m_preview->addAction(m_previewAction);
        m_preview->addAction(m_focusAction);
        m_preview->addActions(m_findingKeys);
        m_preview->restorePlace();
        connect(m_preview, &DevicePreview::nodeChosen, this, &MainWindow::selectInSight);
        m_preview->installEventFilter(this);
    }
    QWidget *active = QApplication::activeWindow();
    m_focusReturn = active != m_preview ? active : nullptr;
    m_preview->show();
    m_preview->raise();
}

// F6 moves the focus between the window and the preview, as desktop programs move it between
// their panes; in each window the control that had the focus gets it again.
void MainWindow::switchFocus()
{
    if (!m_preview || !m_preview->isVisible())
        return;
    if (m_preview->isActiveWindow()) {
        activateWindow();
        return;
    }
    m_focusReturn = nullptr;
    m_preview->raise();
    m_preview->activateWindow();
    if (!m_preview->focusWidget())
        m_preview->display()->setFocus(Qt::OtherFocusReason);
}

void MainWindow::restorePreview()
{
    if (DevicePreview::wasOpen())
        setPreviewOpen(true);
}

// The keys work in both windows, and in the "Funktion :" field: the text typed there is
// stored as a click on another node stores it.
void MainWindow::createFindingKeys()
{
    const auto addKey = [this](const QString &name, const QKeySequence &key, bool forward) {
        auto *action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, forward] { selectFinding(forward); });
        addAction(action);
        m_findingKeys.append(action);
    };
    addKey(QStringLiteral("nächster Befund"), QKeySequence(Qt::Key_F8), true);
    addKey(QStringLiteral("voriger Befund"), QKeySequence(Qt::SHIFT | Qt::Key_F8), false);
}

// F3 and Shift+F3, anywhere in the window: the next and the previous match of the find bar's
// search, also once the bar is closed again.
void MainWindow::createMatchKeys()
{
    const auto addKey = [this](const QString &name, const QKeySequence &key, bool forward) {
        auto *action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, forward] { findBar()->findNext(forward); });
        addAction(action);
    };
    addKey(QStringLiteral("nächster Treffer"), QKeySequence(Qt::Key_F3), true);
    addKey(QStringLiteral("voriger Treffer"), QKeySequence(Qt::SHIFT | Qt::Key_F3), false);
}

// The bar is hidden until Strg+F or Strg+H opens it, and its search field's icon is looked up on
// disk: it is made after the window's first frame, or where it is needed before.
FindBar *MainWindow::findBar() const
{
    if (!m_findBar)
        const_cast<MainWindow *>(this)->createFindBar();
    return m_findBar;
}

void MainWindow::createFindBar()
{
    m_findBar = new FindBar(
        m_state.tree(), [this]() -> const MenuNode * { return m_state.selectedNode(); }, this);
    connect(m_findBar, &FindBar::found, this, &MainWindow::selectInSight);
    connect(m_findBar, &FindBar::closeRequested, this, &MainWindow::closeFindBar);
    connect(m_findBar, &FindBar::replaceAllRequested, this, &MainWindow::replaceAll);
    for (QWidget *field : {m_findBar->searchField(), m_findBar->replaceField()}) {
        field->addActions(m_fieldCommandItems);
        field->installEventFilter(this);
    }
}

void MainWindow::closeFindBar()
{
    m_findBar->hide();
    placeControls();
    m_treeView->setFocus(Qt::OtherFocusReason);
}

// "alle ersetzen" is one step, the function text typed last stored in it first.
void MainWindow::replaceAll(const QString &needle, const QString &replacement)
{
    MenuSearch::Replaced replaced;
    const Outcome outcome = m_history.runEdit([&] {
        replaced = MenuSearch::replaceAll(m_state, MenuSearch::Needle(needle), replacement);
        return Outcome::success();
    });
    if (!outcome) {
        showFailure(outcome.message());
        return;
    }
    m_findBar->showReplaced(replaced.entries, replaced.matches);
}

// Asked by the event filter also while the controls are being made.
QList<QWidget *> MainWindow::textFields() const
{
    if (!m_findBar)
        return {m_functionField};
    return {m_functionField, m_findBar->searchField(), m_findBar->replaceField()};
}

void MainWindow::selectFinding(bool forward)
{
    const MenuNode *from = m_state.selectedNode();
    MenuNode *found = forward ? m_findings.nextWithFinding(from) : m_findings.previousWithFinding(from);
    if (found && found != from)
        selectInSight(found);
}

// The node (the one the preview's cursor went to, or the next with a finding) is selected as
// one the keys select in the tree, opened to sight.
void MainWindow::selectInSight(MenuNode *node)
{
    for (MenuNode *above = node->parent(); above; above = above->parent()) {
        if (!above->isExpanded())
            m_state.tree().setExpanded(above, true);
    }
    m_state.setSelectedNode(node);
    m_history.selectNode(node);
    m_treeView->scrollTo(m_state.tree().indexOf(node), QAbstractItemView::EnsureVisible);
}

void MainWindow::connectState()
{
    connect(m_functionField, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString stored = withoutLineBreaks(text);
        if (stored != text) {
            const int cursor = int(withoutLineBreaks(text.first(m_functionField->cursorPosition())).size());
            m_functionField->setText(stored);
            m_functionField->setCursorPosition(cursor);
        }
        m_state.setFunctionText(stored);
    });
    connect(&m_state, &EditorState::functionTextChanged, this, [this](const QString &text) {
        if (m_functionField->text() != text)
            m_functionField->setText(text);
        // The rows and the preview show the findings of what the export would store.
        m_findings.setTypedFunctionText(m_state.currentNode(), text);
    });

    connect(&m_history, &EditHistory::changed, this, &MainWindow::showSavedState);
    connect(&m_history, &EditHistory::changed, this, &MainWindow::showHistoryItems);
    showHistoryItems();
    connect(&m_history, &EditHistory::savedChanged, this, &MainWindow::showSavedState);
    connect(&m_state, &EditorState::functionTextChanged, this, &MainWindow::showSavedState);

    m_recoveryTimer.setSingleShot(true);
    m_recoveryTimer.setInterval(recoveryIntervalUsed);
    connect(&m_recoveryTimer, &QTimer::timeout, this, &MainWindow::keepUnsavedWork);

    connect(m_treeView, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_lastReleasedButton == Qt::LeftButton)
            m_history.selectNode(m_state.tree().nodeAt(index));
    });
    // A node the keys select is chosen as a clicked one is: what was typed goes to the node
    // it was typed for, and the field shows the newly selected node's function text.
    connect(m_treeView, &MenuTreeView::nodeSelectedByKey, this, [this](const QModelIndex &index) {
        if (MenuNode *node = m_state.tree().nodeAt(index))
            m_history.selectNode(node);
    });
}

// The caption names the menu file, so that the user sees which file "speichern" writes, and
// holds the place where the window shows whether the menu holds unsaved work.
void MainWindow::updateCaption()
{
    setWindowTitle(QStringLiteral("Menüeditor[*] – ") + QFileInfo(m_state.menuFile()).fileName());
}

// Unsaved work goes to the recovery file at most one interval after it was made; once the
// menu is saved or loaded again, the recovery file is stale and goes.
void MainWindow::showSavedState()
{
    setWindowModified(!m_history.isSaved());
    if (hasUnsavedWork()) {
        if (!m_recoveryTimer.isActive())
            m_recoveryTimer.start();
    } else {
        m_recoveryTimer.stop();
        if (!m_recoveryFileKept)
            removeRecoveryFile(m_recoverySlot->path());
    }
}

// Steps that no file has, or a function text typed but not yet stored.
bool MainWindow::hasUnsavedWork() const
{
    if (!m_history.isSaved())
        return true;
    const MenuNode *current = m_state.currentNode();
    return current && functionTextOf(current) != m_state.functionText();
}

void MainWindow::keepUnsavedWork()
{
    if (m_recoveryFileKept || !hasUnsavedWork())
        return;
    const Outcome written = writeRecoveryFile(m_state, m_recoverySlot->path());
    if (written) {
        m_recoveryFailureShown = false;
        return;
    }
    // Told once, not every interval, and not on close, where no one would read it.
    if (m_recoveryFailureShown || m_closing)
        return;
    m_recoveryFailureShown = true;
    showFailure(written.message()
                + QStringLiteral(" Die ungespeicherten Änderungen sind so nicht gesichert; „speichern“ sichert sie in "
                                 "der Menüdatei."));
}

void MainWindow::restoreRecoveryFile()
{
    const RecoveryFile::Found found = ::restoreRecoveryFile(m_state, *m_recoverySlot);
    m_recoveryFileKept = found.kind == RecoveryFile::Found::Kept;
    if (found.kind == RecoveryFile::Found::Recovered)
        m_history.markUnsaved();
    m_startUpNotice = found.message;
}

// The menu file named on the command line, read as "laden" reads it but as the start of the
// history, not a step of it; a refusal is told with the start-up's message.
void MainWindow::loadAtStartUp()
{
    const Outcome loaded = loadMenuFile(m_state);
    if (loaded)
        return;
    // The user did not pick "laden": the message says which file it was, where the refusal
    // does not.
    const QString file = QDir::toNativeSeparators(m_state.menuFile());
    QString message = loaded.message();
    if (!message.contains(file))
        message = QStringLiteral("Die Menüdatei „%1“ lässt sich nicht laden: %2").arg(file, message);
    message += QStringLiteral(" Der Editor beginnt mit dem Menü „Start“.");
    m_startUpFailed = true;
    m_startUpNotice = m_startUpNotice.isEmpty() ? message : message + u' ' + m_startUpNotice;
}

// What the start-up found is told once the window is in its place, so that the message stands
// over it: a window manager places and activates the window some time after it is shown;
// without one, it is told a moment after the show.
void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_startUpNotice.isEmpty())
        QTimer::singleShot(startUpNoticeDelay, this, &MainWindow::tellStartUpNotice);
}

bool MainWindow::event(QEvent *event)
{
    // An edit marks the rows for a layout and has them repainted at once; laid out only while
    // painting, the view would ask for a second paint of the whole tree.
    if (event->type() == QEvent::UpdateRequest)
        m_treeView->layOutPendingRows();
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && !m_startUpNotice.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::tellStartUpNotice);
    return handled;
}

void MainWindow::tellStartUpNotice()
{
    if (m_startUpNotice.isEmpty())
        return;
    if (m_startUpFailed)
        showFailure(std::exchange(m_startUpNotice, QString()));
    else
        showNotice(std::exchange(m_startUpNotice, QString()));
}

void MainWindow::setRecoveryIntervalForTesting(int intervalMs)
{
    recoveryIntervalUsed = intervalMs < 0 ? recoveryInterval : intervalMs;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_recoveryTimer.stop();
    m_closing = true;
    keepUnsavedWork();
    QWidget::closeEvent(event);
}

QAction *MainWindow::popupItem(int index) const
{
    for (QAction *action : m_popupItems) {
        if (action->data().toInt() == index)
            return action;
    }
    return nullptr;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// A window manager frames the window only after it is shown, and the window moves by the
// frame's width then while its size stays: the rule runs again with the real frame.
void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    layOut();
}

void MainWindow::layOut()
{
    const QSizeF outerSize = WindowLayout::toTwips(frameGeometry().size(), logicalDpiX(), logicalDpiY());
    m_geometry = WindowLayout::laidOut(m_geometry, outerSize, isMinimized());
    placeControls();
}

void MainWindow::placeControls()
{
    const qreal dpiX = logicalDpiX();
    const qreal dpiY = logicalDpiY();
    QRect tree = WindowLayout::toPixels(m_geometry.tree, dpiX, dpiY);
    // The find bar, while it is open, takes the foot of the tree's place.
    if (m_findBar && m_findBar->isVisible()) {
        const int height = std::min(m_findBar->sizeHint().height(), tree.height() / 2);
        tree.setHeight(tree.height() - height);
        m_findBar->setGeometry(tree.x(), tree.bottom() + 1, tree.width(), height);
    }
    m_treeView->setGeometry(tree);
    m_functionField->setGeometry(WindowLayout::toPixels(m_geometry.field, dpiX, dpiY));
    m_functionLabel->setGeometry(WindowLayout::toPixels(m_geometry.label, dpiX, dpiY));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Some platforms activate every window they show, whatever it asks: an activation before
    // the preview is first painted, which no user can have asked for, goes back to the window
    // that had the focus.
    if (watched == m_preview) {
        if (event->type() == QEvent::Paint)
            m_focusReturn = nullptr;
        else if (event->type() == QEvent::WindowActivate && m_focusReturn)
            std::exchange(m_focusReturn, nullptr)->activateWindow();
        return false;
    }
    // Some desktops' key schemes give a text field Ctrl+E for the end of the line (End does
    // that too); in the "Funktion :" field the keys of the file commands are the commands', so
    // that a key means the same on every desktop.
    if (textFields().contains(qobject_cast<QWidget *>(watched))) {
        if (event->type() == QEvent::ShortcutOverride) {
            const QKeySequence pressed(static_cast<const QKeyEvent *>(event)->keyCombination());
            if (m_fieldCommandKeys.contains(pressed))
                return true;
        }
        return false;
    }
    // In the open popup a key it shows runs its item. Where the platform leaves the focus in the
    // tree while the popup is open, the key's shortcut has run the item before.
    if (watched == m_popupMenu) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QKeySequence pressed(static_cast<const QKeyEvent *>(event)->keyCombination());
        const QList<QAction *> treeKeys = m_treeView->actions();
        for (QAction *item : std::as_const(m_popupItems)) {
            if (item->isVisible() && item->shortcut() == pressed && treeKeys.contains(item)) {
                item->trigger();
                return true;
            }
        }
        return false;
    }
    // Only a key pressed in the tree itself: the in-place editor lets Return, which ends the
    // renaming, travel on to the tree, its parent.
    if (watched == m_treeView) {
        if (event->type() != QEvent::KeyPress || !m_treeView->hasFocus())
            return false;
        const QKeySequence pressed(static_cast<const QKeyEvent *>(event)->keyCombination());
        for (QAction *item : std::as_const(m_treeKeyPresses)) {
            if (item->isEnabled() && item->shortcut() == pressed) {
                item->trigger();
                return true;
            }
        }
        return false;
    }
    if (watched != m_treeViewport)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<const QMouseEvent *>(event);
        if (press->button() != Qt::RightButton)
            return false;
        handleTreeButtonPress(press);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_lastReleasedButton = static_cast<const QMouseEvent *>(event)->button();
        return false;
    default:
        return false;
    }
}

void MainWindow::handleTreeButtonPress(const QMouseEvent *event)
{
    const QModelIndex index = m_treeView->indexAt(event->position().toPoint());
    if (MenuNode *node = m_state.tree().nodeAt(index))
        m_state.setSelectedNode(node);
    const QPoint globalPosition = event->globalPosition().toPoint();
    emit popupAboutToShow(globalPosition);
    m_popupMenu->popup(globalPosition);
}

// At the selected node's row, brought into sight, as the commands act on it; at the tree's
// corner when no node is selected. The popup hangs below the row, which stays readable.
void MainWindow::openPopupAtSelection()
{
    QPoint position = isRightToLeft() ? m_treeViewport->rect().topRight() : QPoint(0, 0);
    if (MenuNode *selected = m_state.selectedNode()) {
        const QModelIndex index = m_state.tree().indexOf(selected);
        m_treeView->scrollTo(index, QAbstractItemView::EnsureVisible);
        const QRect row = m_treeView->visualRect(index);
        if (row.isValid())
            position = QPoint(isRightToLeft() ? row.right() : row.left(), row.bottom() + 1);
    }
    QPoint globalPosition = m_treeViewport->mapToGlobal(position);
    // A popup stands right of the point it is given; right to left, it ends at the row's end.
    if (isRightToLeft())
        globalPosition.rx() -= m_popupMenu->sizeHint().width() - 1;
    emit popupAboutToShow(globalPosition);
    m_popupMenu->popup(globalPosition);
}

void MainWindow::previewKey(const QKeyEvent *event)
{
    if (event->key() != Qt::Key_F2)
        return;
    if (MenuNode *selected = m_state.selectedNode())
        m_treeView->edit(m_state.tree().indexOf(selected));
}

void MainWindow::runCommand(int index)
{
    // A key shown in the open popup runs its item as a pick would, and the popup goes.
    m_popupMenu->hide();
    if (index == MenuCommands::Preview) {
        setPreviewOpen(!m_preview || !m_preview->isVisible());
        return;
    }
    // "speichern" never replaces, unasked, a menu file that the editor has not seen.
    if (index == MenuCommands::Save) {
        if (const std::optional<UnseenMenuFile> unseen = unseenMenuFile(m_state)) {
            askToOverwrite(*unseen);
            return;
        }
    }
    performCommand(index);
}

void MainWindow::askToOverwrite(const UnseenMenuFile &unseen)
{
    auto *question = new QMessageBox(QMessageBox::Question, QStringLiteral("Menüeditor"),
                                     overwriteQuestion(m_state.menuFile(), unseen), QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("Überschreiben?"));
    QPushButton *overwrite = question->addButton(QStringLiteral("Überschreiben"), QMessageBox::AcceptRole);
    QPushButton *cancel = question->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    connect(question, &QMessageBox::finished, this, [this, question, overwrite] {
        if (question->clickedButton() == overwrite)
            performCommand(MenuCommands::Save);
    });
    question->open();
}

void MainWindow::performCommand(int index)
{
    // A command leaves the view where it is, even where it moves the selection: the node
    // selected after a "löschen" may stand a whole expanded subtree away.
    m_treeView->setAutoScroll(false);
    const Outcome outcome = m_history.run(index);
    m_treeView->setAutoScroll(true);
    if (const MenuCommands::Command *command = MenuCommands::find(index))
        showAfterwards(command->afterwards);
    if (outcome)
        return;
    // The user sees the entry at fault behind the message.
    if (index == MenuCommands::Save || index == MenuCommands::Export) {
        if (MenuNode *entry = refusedEntry(outcome))
            selectInSight(entry);
    }
    showFailure(outcome.message());
}

// "rückgängig" and "wiederholen" are greyed out while there is nothing to undo or redo; so are
// their keys.
void MainWindow::showHistoryItems()
{
    for (const MenuCommands::Command &command : MenuCommands::commands()) {
        if (command.recorded == MenuCommands::Recorded::Undoes)
            popupItem(command.index)->setEnabled(m_history.canUndo());
        else if (command.recorded == MenuCommands::Recorded::Redoes)
            popupItem(command.index)->setEnabled(m_history.canRedo());
    }
}

// The view follows the command as its row says.
void MainWindow::showAfterwards(MenuCommands::Afterwards afterwards)
{
    using MenuCommands::Afterwards;
    MenuTree &tree = m_state.tree();
    MenuNode *selected = m_state.selectedNode();
    switch (afterwards) {
    case Afterwards::Nothing:
        return;
    case Afterwards::ShowSelected:
    case Afterwards::RenameSelected:
        if (!selected)
            return;
        m_treeView->scrollToWithLayout(tree.indexOf(selected), QAbstractItemView::EnsureVisible);
        if (afterwards == Afterwards::RenameSelected)
            m_treeView->edit(tree.indexOf(selected));
        return;
    case Afterwards::OpenFindBar:
    case Afterwards::OpenReplaceBar:
        findBar()->open(afterwards == Afterwards::OpenReplaceBar);
        placeControls();
        return;
    case Afterwards::ShowLastChild: {
        const int count = selected ? selected->childCount() : tree.topLevelCount();
        if (count == 0)
            return;
        if (selected)
            tree.setExpanded(selected, true);
        MenuNode *last = selected ? selected->childAt(count - 1) : tree.topLevelAt(count - 1);
        m_treeView->scrollToWithLayout(tree.indexOf(last), QAbstractItemView::EnsureVisible);
        return;
    }
    }
}

// The entry the refusal names: the writer of the menu file gives it; an export refusal is
// the error of the findings that says the same, as both come from the same check.
MenuNode *MainWindow::refusedEntry(const Outcome &refusal) const
{
    const MenuTree &tree = m_state.tree();
    if (refusal.entry())
        return tree.nodeAt(tree.indexOf(refusal.entry()));
    const MenuNode *first = m_findings.nextWithFinding(nullptr);
    for (const MenuNode *node = first; node;) {
        if (m_findings.errorsOf(node) > 0) {
            for (const NodeFinding &finding : m_findings.findingsOf(node)) {
                if (finding.severity == NodeFinding::Severity::Error && finding.message == refusal.message())
                    return tree.nodeAt(tree.indexOf(node));
            }
        }
        node = m_findings.nextWithFinding(node);
        if (node == first)
            break;
    }
    return nullptr;
}

void MainWindow::showFailure(const QString &message)
{
    QMessageBox::warning(this, QStringLiteral("Menüeditor"), message);
}

void MainWindow::showNotice(const QString &message)
{
    auto *notice = new QMessageBox(QMessageBox::Information, QStringLiteral("Menüeditor"), message, QMessageBox::Ok,
                                   this);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowModality(Qt::WindowModal);
    notice->open();
}
