#pragma once

#include "windowlayout.h"
#include "menutreeview.h"
#include "findings.h"
#include "editorstate.h"
#include "edithistory.h"
#include "menucommands.h"
#include "systemclipboard.h"

#include <QKeySequence>
#include <QPointer>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <memory>

QT_BEGIN_NAMESPACE
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
QT_END_NAMESPACE

class DevicePreview;
class FindBar;
class TreeDragDrop;
class RecoverySlot;
struct UnseenMenuFile;

// The editor's one window: the menu tree, the "Funktion :" field below it, and the tree's
// popup menu, which holds every command. The controls keep the names tvMenü, txtLabel,
// Label1, pmnutvMenü as their object names, by which tests, scripts and screen readers find
// them; README's glossary pairs each with its member.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    // Whether the start-up loads the menu file, as it does for one named on the command line.
    enum class StartUpLoad { None, MenuFile };
    // Runs the start-up for the menu file, beside which the assembler file is kept: the
    // recovery file's work comes first; where there is none, the menu file is loaded when
    // load says so and it is there, and otherwise the menu is "Start".
    explicit MainWindow(const MenuFilePath &menuFile, StartUpLoad load, QWidget *parent = nullptr);
    explicit MainWindow(const MenuFilePath &menuFile, QWidget *parent = nullptr);
    // Runs the start-up for "Menü.txt" in programDirectory.
    explicit MainWindow(const QString &programDirectory, QWidget *parent = nullptr);
    ~MainWindow() override;

    EditorState &state() { return m_state; }
    EditHistory &history() { return m_history; }
    // The findings of the menu, which the rows and the preview show.
    const Findings &findings() const { return m_findings; }
    MenuTreeView *treeView() const { return m_treeView; }
    QLineEdit *functionField() const { return m_functionField; }
    QLabel *functionLabel() const { return m_functionLabel; }
    QMenu *popupMenu() const { return m_popupMenu; }
    FindBar *findBar() const;
    TreeDragDrop *dragDrop() const { return m_dragDrop; }
    // The popup item with this index, separators included; nullptr for an index no item has.
    QAction *popupItem(int index) const;

    // The tool window "Gerätevorschau", made when it first opens; nullptr until then.
    DevicePreview *devicePreview() const { return m_preview; }
    void setPreviewOpen(bool open);
    // Opens the preview when it was open as the editor last ended.
    void restorePreview();

    // How long unsaved work waits at most before it is kept in the recovery file: 30 seconds.
    static constexpr int recoveryInterval = 30'000;
    // A seam for tests: windows made from now on wait intervalMs instead; -1 for the default.
    static void setRecoveryIntervalForTesting(int intervalMs);

signals:
    // The popup menu is about to open at globalPosition.
    void popupAboutToShow(const QPoint &globalPosition);

protected:
    // Keeps unsaved work in the recovery file; the window closes without a question.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Tells the user why a command failed.
    virtual void showFailure(const QString &message);
    // Tells the user what the start-up found in the recovery file.
    virtual void showNotice(const QString &message);

private:
    void createControls();
    void createPopupMenu();
    void createPreviewKey();
    void createCommandKeys();
    void createFindingKeys();
    void createMatchKeys();
    void createFindBar();
    void closeFindBar();
    void replaceAll(const QString &needle, const QString &replacement);
    // The "Funktion :" field and the find bar's fields, where text is typed.
    QList<QWidget *> textFields() const;
    void switchFocus();
    void selectFinding(bool forward);
    void selectInSight(MenuNode *node);
    MenuNode *refusedEntry(const Outcome &refusal) const;
    void connectState();
    void updateCaption();
    void showSavedState();
    void restoreRecoveryFile();
    void loadAtStartUp();
    void tellStartUpNotice();
    bool hasUnsavedWork() const;
    void keepUnsavedWork();
    void layOut();
    void placeControls();

    void previewKey(const QKeyEvent *event);
    void handleTreeButtonPress(const QMouseEvent *event);
    void openPopupAtSelection();
    void runCommand(int index);
    void askToOverwrite(const UnseenMenuFile &unseen);
    void performCommand(int index);
    void showHistoryItems();
    void showAfterwards(MenuCommands::Afterwards afterwards);

    EditorState m_state;
    EditHistory m_history;
    SystemClipboard m_clipboard;
    Findings m_findings;
    WindowGeometry m_geometry;
    std::unique_ptr<QObject> m_keyPreview;
    Qt::MouseButton m_lastReleasedButton = Qt::NoButton;
    QTimer m_recoveryTimer;
    // This window's own recovery file, held while it runs.
    std::unique_ptr<RecoverySlot> m_recoverySlot;
    // The recovery file there could not be read nor set aside: it must not be written over.
    bool m_recoveryFileKept = false;
    // A failed write of the recovery file was told, and none has succeeded since.
    bool m_recoveryFailureShown = false;
    bool m_closing = false;
    // A message for the user from the start-up, told once the window is shown; as a failure
    // when the menu file named could not be loaded.
    QString m_startUpNotice;
    bool m_startUpFailed = false;

    MenuTreeView *m_treeView = nullptr;
    QWidget *m_treeViewport = nullptr;
    QLineEdit *m_functionField = nullptr;
    QLabel *m_functionLabel = nullptr;
    FindBar *m_findBar = nullptr;
    TreeDragDrop *m_dragDrop = nullptr;
    QMenu *m_popupMenu = nullptr;
    QList<QAction *> m_popupItems;
    // The items whose keys the tree takes as key presses.
    QList<QAction *> m_treeKeyPresses;
    // The keys that work in the "Funktion :" field as well as in the tree.
    QList<QKeySequence> m_fieldCommandKeys;
    // The commands whose keys also work in the text fields.
    QList<QAction *> m_fieldCommandItems;
    // F4, in the window and in the preview: opens or closes the preview.
    QAction *m_previewAction = nullptr;
    // F6, in the window and in the preview: moves the keyboard focus into the open preview and
    // back.
    QAction *m_focusAction = nullptr;
    // F8 and Shift+F8, in the window and in the preview: the next and the previous node with a
    // finding, round the end of the tree.
    QList<QAction *> m_findingKeys;
    DevicePreview *m_preview = nullptr;
    // The window that had the focus when the preview opened, until the preview is painted.
    QPointer<QWidget> m_focusReturn;
};
