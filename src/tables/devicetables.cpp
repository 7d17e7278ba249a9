#include "devicetables.h"

#include "asmexport.h"
#include "windows1252.h"

#include <algorithm>

namespace {

void showControlsAsPictures(QString &text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = QChar(char16_t(0x2400 + c.unicode()));
        else if (c.unicode() == 0x7F)
            c = QChar(char16_t(0x2421));
    }
}

} // namespace

void decodeDeviceText(QString &text, QByteArrayView bytes)
{
    text.resize(bytes.size());
    Windows1252::decodeTo(text.data(), bytes);
    showControlsAsPictures(text);
}

QString deviceText(QByteArrayView bytes, DisplayCharset charset)
{
    QString text = DisplayCharsets::shownText(charset, bytes);
    // The ROMs hold the user's own characters below 10h, which the walk shows as their codes.
    if (charset != DisplayCharset::Windows1252) {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (quint8(bytes[i]) < 0x10)
                text[i] = QChar(char16_t(bytes[i]));
        }
    }
    showControlsAsPictures(text);
    return text;
}

QString MenuCommand::writtenText() const
{
    return Windows1252::decode(text);
}

bool MenuCommand::isWithoutRoutine() const
{
    return text.isEmpty() || QLatin1StringView(text) == noRoutineCommand;
}

bool MenuCommand::isWrittenAsMenuNumber() const
{
    // Four upper-case hexadecimal digits and "h", compared without making the text.
    if (!isNumber || text.size() != 5 || text[4] != 'h')
        return false;
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) {
        if (text[i] != digits[(value >> (12 - 4 * i)) & 0xF])
            return false;
    }
    return true;
}

int DeviceTables::completeMenuCount() const
{
    return int(std::min(menueEntrys.size(), menueCmdPos.size()));
}

void DeviceTables::computeOffsets()
{
    // One element more than there are menus, the last being the total: lengths 5 and 3 give 0, 5,
    // 8. The cast keeps a length above 127 from counting as negative where char is signed.
    textOffsets.assign(size_t(menueEntrys.size()) + 1, 0);
    for (qsizetype menu = 0; menu < menueEntrys.size(); ++menu)
        textOffsets[size_t(menu) + 1] = textOffsets[size_t(menu)] + quint8(menueEntrys[menu]);
    commandOffsets.assign(size_t(menueCmdPos.size()) + 1, 0);
    for (qsizetype menu = 0; menu < menueCmdPos.size(); ++menu)
        commandOffsets[size_t(menu) + 1] = commandOffsets[size_t(menu)] + quint8(menueCmdPos[menu]);
}

std::vector<QByteArray> DeviceTables::entryTexts(int menu) const
{
    std::vector<QByteArray> texts;
    if (menu < 0 || menu >= completeMenuCount() || size_t(menu) >= textOffsets.size())
        return texts;
    const QByteArrayView memory(menueText);
    qsizetype position = textOffsets[size_t(menu)];
    for (int entry = 0; entry < entryCount(menu) && position < memory.size(); ++entry) {
        qsizetype end = memory.indexOf('\0', position);
        // A text without its 00h runs to the end of the table; position then lies beyond it, which
        // ends the loop.
        if (end < 0)
            end = memory.size();
        texts.push_back(memory.sliced(position, end - position).toByteArray());
        position = end + 1;
    }
    return texts;
}

const MenuCommand *DeviceTables::commandAt(int menu, qsizetype entry) const
{
    if (menu < 0 || menu >= completeMenuCount() || size_t(menu) >= commandOffsets.size())
        return nullptr;
    // Without this bound, too large an entry would give a command of a following menu.
    if (entry < 0 || entry >= entryCount(menu))
        return nullptr;
    const qsizetype index = commandOffsets[size_t(menu)] + entry;
    return index < qsizetype(menueCmd.size()) ? &menueCmd[size_t(index)] : nullptr;
}

int DeviceTables::textLineAt(qsizetype offset) const
{
    // Finds the first line that starts beyond offset; the one before it holds the byte. With lines
    // at 0 and 12, offset 12 gives the second line, as does an offset past the end.
    const auto line = std::upper_bound(textLines.begin(), textLines.end(), offset,
                                       [](qsizetype o, const MenuTextLine &l) { return o < l.offset; });
    if (line == textLines.begin())
        return textLines.empty() ? 0 : textLines.front().lineNumber;
    return std::prev(line)->lineNumber;
}

int DeviceTables::commandLineAt(qsizetype index) const
{
    const auto line = std::upper_bound(commandLines.begin(), commandLines.end(), index,
                                       [](qsizetype i, const MenuCommandLine &l) { return i < l.first; });
    if (line == commandLines.begin())
        return commandLines.empty() ? 0 : commandLines.front().lineNumber;
    return std::prev(line)->lineNumber;
}
