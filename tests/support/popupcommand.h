#pragma once

#include "menucommands.h"

#include <QStringView>

// The index of the popup item that shows this caption, so that a test names a command as the
// user sees it; 0, the index of no item, for a caption the popup does not show.
inline int popupCommand(QStringView caption)
{
    for (const MenuCommands::Command &command : MenuCommands::commands()) {
        if (!command.isSeparator() && command.text() == caption)
            return command.index;
    }
    return 0;
}
