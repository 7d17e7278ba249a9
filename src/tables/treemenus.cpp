#include "treemenus.h"

#include "asmexport.h"
#include "bytelist.h"
#include "menuname.h"
#include "menutree.h"
#include "nodetag.h"
#include "windows1252.h"

#include <algorithm>

namespace {

const MenuNode *parentOf(MenuSource::Menu menu)
{
    return reinterpret_cast<const MenuNode *>(menu);
}

} // namespace

QByteArray displayBytes(QStringView displayText, DisplayCharset charset)
{
    if (charset != DisplayCharset::Windows1252) {
        const DisplayCharsets::Transcoded inCodes = DisplayCharsets::transcodeDisplayText(displayText, charset);
        if (inCodes.ok()) {
            ByteList list = displayTextBytes(inCodes.text);
            if (list.ok())
                return std::move(list.bytes);
        }
    }
    ByteList list = displayTextBytes(displayText);
    return list.ok() ? std::move(list.bytes) : Windows1252::encode(displayText);
}

TreeMenus::TreeMenus(const MenuTree &tree, FunctionOf functionOf) : m_tree(tree), m_functionOf(std::move(functionOf)) {}

MenuSource::Menu TreeMenus::menuOf(const MenuNode *parent)
{
    return reinterpret_cast<Menu>(parent);
}

std::vector<MenuWalk::Step> TreeMenus::wayTo(const MenuNode *node)
{
    std::vector<MenuWalk::Step> way;
    // Climbing yields the deepest step first, hence the reversal; nullptr gives an empty way.
    for (const MenuNode *level = node; level; level = level->parent())
        way.push_back({menuOf(level->parent()), level->row()});
    std::reverse(way.begin(), way.end());
    return way;
}

MenuNode *TreeMenus::nodeAt(Menu menu, int entry) const
{
    if (entry < 0 || entry >= entryCount(menu))
        return nullptr;
    const MenuNode *parent = parentOf(menu);
    return parent ? parent->childAt(entry) : m_tree.topLevelAt(entry);
}

int TreeMenus::entryCount(Menu menu) const
{
    const MenuNode *parent = parentOf(menu);
    return parent ? parent->childCount() : m_tree.topLevelCount();
}

QByteArray TreeMenus::entryText(Menu menu, int entry) const
{
    const MenuNode *node = nodeAt(menu, entry);
    return node ? displayBytes(displayText(node->text()), m_charset) : QByteArray();
}

MenuSource::Command TreeMenus::command(Menu menu, int entry) const
{
    const MenuNode *node = nodeAt(menu, entry);
    if (!node)
        return {};
    // Children decide first: a node that has any opens a menu, and its function text is not asked
    // for.
    if (node->childCount() > 0)
        return {Command::Kind::OpensMenu, menuOf(node), {}};
    // Calling an empty std::function would throw, so it is tested first.
    const QString routine = routineCommand(m_functionOf ? m_functionOf(node) : functionTextViewOf(node));
    return {routine == noRoutineCommand ? Command::Kind::NoRoutine : Command::Kind::Routine, 0, routine};
}

QString TreeMenus::title(Menu, const QStringList &path) const
{
    if (path.empty())
        return QStringLiteral("Hauptmenü");
    return QStringLiteral("Menü: %1").arg(path.join(QStringLiteral(" > ")));
}
