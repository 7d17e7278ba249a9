#pragma once

#include <QWidget>

#include <functional>

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QPushButton;
QT_END_NAMESPACE

class MenuNode;
class MenuTree;

// The bar under the tree that finds entries by their texts and function texts as the user
// types ("3 von 17"), and with its second row replaces in the function texts. It finds and
// counts; the window selects what it found and records the replacement as a step.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    // selected gives the node selected now, where a search starts.
    FindBar(const MenuTree &tree, std::function<const MenuNode *()> selected, QWidget *parent = nullptr);

    // Gives the search field its button that empties it. Its icon is looked up among the icon
    // themes on disk, which took the bar a third of the window's start-up; the window adds it
    // after its first frame, and opening the bar at the latest.
    void addClearButton();
    // Shows the bar, with the replace row or without, and puts the focus into the search
    // field with its text selected.
    void open(bool withReplace);
    bool isReplaceShown() const;
    QLineEdit *searchField() const { return m_search; }
    QLineEdit *replaceField() const { return m_replace; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *replaceAllButton() const { return m_replaceAll; }

    // The next or previous match after the selected node, round the end (F3, Shift+F3,
    // Return). Nothing with an empty search.
    void findNext(bool forward);
    // Says how many function texts "alle ersetzen" changed.
    void showReplaced(qsizetype entries, qsizetype matches);

signals:
    // A match to select and bring into sight.
    void found(MenuNode *node);
    // The user asked to close the bar (Escape); the window gives the focus back to the tree.
    void closeRequested();
    void replaceAllRequested(const QString &needle, const QString &replacement);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // As the user types: the first match from the selected node on.
    void findFromSelected();
    void select(MenuNode *match);
    // "3 von 17" for the node now selected, or "kein Treffer".
    void showCount();

    const MenuTree &m_tree;
    std::function<const MenuNode *()> m_selected;
    QLineEdit *m_search = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_replaceRow = nullptr;
    QLineEdit *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
};
