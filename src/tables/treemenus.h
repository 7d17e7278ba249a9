#pragma once

#include "menuwalk.h"

#include <QStringView>

#include <functional>
#include <vector>

class MenuNode;
class MenuTree;

// The tree's level lists as the device would show them once exported: each entry's display
// text in the bytes its text line assembles to, a submenu node opening its children, a
// command node naming its routine as the export writes it. A menu is read where it stands in
// the tree, without numbering the others, so a screen costs its own entries, not the tree.
class TreeMenus : public MenuSource
{
public:
    // functionOf gives the function text of a command node; the one in its tag by default,
    // while a window may hold one typed but not yet stored.
    using FunctionOf = std::function<QStringView(const MenuNode *)>;
    explicit TreeMenus(const MenuTree &tree, FunctionOf functionOf = {});

    // The level list of parent's children; the top level for nullptr.
    static Menu menuOf(const MenuNode *parent);
    // The entries from the top level down to node, each in its level list.
    static std::vector<MenuWalk::Step> wayTo(const MenuNode *node);
    // The node of an entry; nullptr where the menu has none.
    MenuNode *nodeAt(Menu menu, int entry) const;

    Menu topMenu() const override { return menuOf(nullptr); }
    int entryCount(Menu menu) const override;
    QByteArray entryText(Menu menu, int entry) const override;
    QString fault(Menu) const override { return {}; }
    Command command(Menu menu, int entry) const override;
    QString title(Menu menu, const QStringList &path) const override;
    // The character set the texts are written for.
    void setCharset(DisplayCharset charset) { m_charset = charset; }

private:
    const MenuTree &m_tree;
    FunctionOf m_functionOf;
    DisplayCharset m_charset = DisplayCharset::Windows1252;
};

// The bytes the device holds for a display text: its characters, or, where it closes its
// quote to list byte values, the bytes that list assembles to. A text the export refuses is
// shown as typed.
// For a display of a character ROM, in its codes; a text with a character it lacks is shown
// in its Windows-1252 bytes.
QByteArray displayBytes(QStringView displayText, DisplayCharset charset = DisplayCharset::Windows1252);
