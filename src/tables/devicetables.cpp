#include "devicetables.h"

#include "export/asmexport.h"

#include <algorithm>

bool MenuCommand::isWithoutRoutine() const
{
    return text.isEmpty() || text == noRoutineCommand;
}

bool MenuCommand::isWrittenAsMenuNumber() const
{
    return isNumber && text == submenuCommand(value);
}

int DeviceTables::completeMenuCount() const
{
    return int(std::min({menueEntrys.size(), menueCmdPos.size(), qsizetype(textLines.size()),
                         qsizetype(commandLines.size())}));
}

std::vector<QByteArray> DeviceTables::entryTexts(int menu) const
{
    std::vector<QByteArray> texts;
    if (menu < 0 || size_t(menu) >= textLines.size())
        return texts;
    const MenuTextLine &line = textLines[size_t(menu)];
    const QByteArrayView bytes = QByteArrayView(menueText).sliced(line.offset, line.size);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\0', start);
        if (end < 0)
            end = bytes.size();
        texts.push_back(bytes.sliced(start, end - start).toByteArray());
        start = end + 1;
    }
    return texts;
}

const MenuCommand *DeviceTables::commandAt(int menu, qsizetype entry) const
{
    if (menu < 0 || size_t(menu) >= commandLines.size())
        return nullptr;
    const MenuCommandLine &line = commandLines[size_t(menu)];
    if (entry < 0 || entry >= line.count)
        return nullptr;
    return &menueCmd[size_t(line.first + entry)];
}
