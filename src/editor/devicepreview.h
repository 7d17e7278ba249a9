#pragma once

#include "displaycharset.h"
#include "menuwalk.h"
#include "treemenus.h"

#include <QWidget>

#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QComboBox;
class QLabel;
class QScrollArea;
class QSettings;
class QSpinBox;
QT_END_NAMESPACE

class CharacterDisplay;
class EditorState;
class Findings;
class MenuNode;
class WindowPlaceKeeper;

// The tool window "Gerätevorschau": the menu of the tree's selected node as the device's
// display shows it, from the walk that menu2asm --walk uses. The tree's selection puts the
// cursor; the display's keys walk the menu as the device does and ask, through nodeChosen,
// for the node under the cursor to be selected. Every change of the tree shows at once, at a
// cost of the menu shown and the way to it.
class DevicePreview : public QWidget
{
    Q_OBJECT

public:
    explicit DevicePreview(EditorState &state, QWidget *parent = nullptr);
    ~DevicePreview() override;

    // The sizes offered, the first the default; "frei" lets the user set columns and rows.
    static const std::vector<DisplaySize> &offeredSizes();
    void setDisplaySize(DisplaySize size);
    DisplaySize displaySize() const { return m_walk.size(); }

    // What menu2asm --walk prints for the screen shown.
    QStringList screen() const { return m_walk.screen(); }
    CharacterDisplay *display() const { return m_display; }
    QLabel *statusLine() const { return m_status; }
    // The line under the status line: the counts of the findings, then the selected node's.
    QLabel *findingsLine() const { return m_findingsLine; }
    // The findings shown, whose display width follows the display's; nullptr shows none.
    void setFindings(Findings *findings);

    // The display's character set kept for the menu file, Windows-1252 without one.
    static DisplayCharset storedCharset(const QString &menuFile);
    void setCharset(DisplayCharset charset);
    DisplayCharset charset() const;

    // Where the window's place and display size are kept between runs.
    static std::unique_ptr<QSettings> settings();
    // The display size the window had when it was last used, the default without one.
    static DisplaySize storedDisplaySize();
    // Whether the window was open when the editor last ended.
    static bool wasOpen();
    // Keeps whether it opens with the next start.
    static void keepOpen(bool open);
    // Puts the window where it was and gives it the display size it had.
    void restorePlace();

signals:
    void nodeChosen(MenuNode *node);

protected:
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void connectTree();
    void follow();
    void press(MenuWalk::Key key);
    void showWalk();
    void showFindings();
    void sizeChosen(int index);
    void charsetChosen(int index);
    void keepPlace() const;

    EditorState &m_state;
    TreeMenus m_menus;
    MenuWalk m_walk;
    // The preview selects a node itself: the walk is where it should be already.
    bool m_choosing = false;

    QLabel *m_title = nullptr;
    CharacterDisplay *m_display = nullptr;
    QScrollArea *m_displayArea = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_findingsLine = nullptr;
    Findings *m_findings = nullptr;
    QComboBox *m_sizes = nullptr;
    QComboBox *m_charsets = nullptr;
    QSpinBox *m_columns = nullptr;
    QSpinBox *m_rows = nullptr;
    WindowPlaceKeeper *m_place = nullptr;
};
