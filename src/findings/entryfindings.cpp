#include "entryfindings.h"

#include "asmexport.h"
#include "asmoperand.h"
#include "bytelist.h"
#include "menuname.h"
#include "menutree.h"
#include "nodetag.h"
#include "showntexts.h"

#include <algorithm>

namespace {

// The entry named as a check of the tables names it: by the path of what the device shows,
// with the outline number in front where a level of the path is ambiguous.
QString shownEntryName(const MenuTree &tree, const MenuNode *node, ShownTexts *kept)
{
    QString path = EntryPath::level(shownText(node));
    for (const MenuNode *level = node->parent(); level; level = level->parent()) {
        if (!EntryPath::prependLevel(path, EntryPath::level(shownText(level))))
            break;
    }
    bool ambiguous = false;
    for (const MenuNode *level = node; level && !ambiguous; level = level->parent())
        ambiguous = kept ? kept->isAmbiguous(tree, level) : ShownTexts::isAmbiguousUnkept(tree, level);
    const QString quoted = u'„' + path + u'“';
    if (!ambiguous)
        return quoted;
    constexpr qsizetype maxCharacters = 72;
    QString number = QString::number(node->row() + 1);
    for (const MenuNode *level = node->parent(); level; level = level->parent()) {
        if (number.size() > maxCharacters)
            return QStringLiteral("….") + number + u' ' + quoted;
        number.prepend(u'.');
        number.prepend(QString::number(level->row() + 1));
    }
    return number + u' ' + quoted;
}

// The characters of the display text that a display of a character ROM shows as others, each
// once.
std::vector<std::pair<QChar, QChar>> charactersShownOtherwise(const MenuNode *node, DisplayCharset charset)
{
    std::vector<std::pair<QChar, QChar>> found;
    if (charset == DisplayCharset::Windows1252)
        return found;
    for (const QChar character : displayText(node->text())) {
        const DisplayCharsets::Code code = DisplayCharsets::codeOf(charset, character);
        if (code.code < 0 || code.exact)
            continue;
        if (std::none_of(found.begin(), found.end(), [&](const auto &pair) { return pair.first == character; }))
            found.emplace_back(character, DisplayCharsets::shown(charset, quint8(code.code)));
    }
    return found;
}

// As the export reads a command: a function text of blanks only names no routine.
bool isBlankOnly(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// The counts of an entry in which the export finds nothing to refuse, decided without its check,
// which builds a list of faults and a numbering for each entry: a display text that is its own
// bytes, and for a command node a command that is a plain ASCII name or none, which the export
// writes as they stand. False where the export's check has to look. "laden" asks it of every
// entry, and nearly every entry is such a one.
bool countPlainEntry(const MenuNode *node, QStringView function, int displayWidth, EntryCheck &check)
{
    const std::optional<QStringView> own = ownBytesDisplayText(node->text());
    if (!own)
        return false;
    const QStringView display = *own;
    check.bytes = display.size();
    check.submenu = node->childCount() > 0;
    bool withoutRoutine = false;
    bool droppedFunction = false;
    if (check.submenu) {
        droppedFunction = !function.trimmed().isEmpty();
    } else {
        const QStringView command = withoutSurroundingSpaces(function);
        if (isBlankOnly(command))
            withoutRoutine = true;
        else if (!isPlainAsciiSymbol(command))
            return false;
        else
            withoutRoutine = command == noRoutineCommand;
    }
    check.warnings = int(withoutRoutine) + int(displayWidth > 0 && check.bytes > displayWidth) + int(display.isEmpty())
                     + int(droppedFunction);
    return true;
}

QString bytesCounted(qsizetype bytes)
{
    return QStringLiteral("%1 %2").arg(bytes).arg(bytes == 1 ? QStringLiteral("Byte") : QStringLiteral("Bytes"));
}

} // namespace

EntryCheck checkEntry(const MenuTree &tree, const MenuNode *node, int displayWidth, Detail detail,
                      DisplayCharset charset, ShownTexts *kept)
{
    return checkEntry(tree, node, functionTextViewOf(node), displayWidth, detail, charset, kept);
}

EntryCheck checkEntry(const MenuTree &tree, const MenuNode *node, QStringView function, int displayWidth, Detail detail,
                      DisplayCharset charset, ShownTexts *kept)
{
    if (detail == Detail::Counts && charset == DisplayCharset::Windows1252) {
        EntryCheck check;
        if (countPlainEntry(node, function, displayWidth, check))
            return check;
    }
    EntryFaults faults = entryFaults(node, function, charset);
    const std::vector<std::pair<QChar, QChar>> shownOtherwise = charactersShownOtherwise(node, charset);
    EntryCheck check;
    check.bytes = faults.bytes;
    check.submenu = faults.submenu;
    check.hasKnownWord = faults.hasKnownWord;
    check.word = faults.word;
    check.errors = int(faults.errors.size());
    const bool empty = displayText(node->text()).isEmpty();
    const bool droppedFunction = faults.submenu && !function.trimmed().isEmpty();
    check.warnings = int(faults.withoutRoutine) + int(displayWidth > 0 && faults.bytes > displayWidth) + int(empty)
                     + int(droppedFunction) + int(shownOtherwise.size());
    if (detail == Detail::Counts)
        return check;
    for (QString &error : faults.errors)
        check.findings.push_back({NodeFinding::Severity::Error, std::move(error)});
    if (empty)
        check.findings.push_back({NodeFinding::Severity::Warning,
                                  QStringLiteral("Eintrag %1 hat keinen Text: das Gerät zeigt eine leere Zeile.")
                                      .arg(shownEntryName(tree, node, kept))});
    if (droppedFunction)
        check.findings.push_back({NodeFinding::Severity::Warning,
                                  QStringLiteral("Eintrag %1 öffnet ein Untermenü; seine Funktion „%2“ lässt der "
                                                 "Export weg.")
                                      .arg(shownEntryName(tree, node, kept), function.trimmed().toString())});
    for (const auto &[character, shown] : shownOtherwise)
        check.findings.push_back(
            {NodeFinding::Severity::Warning,
             QStringLiteral("Eintrag %1: die Anzeige %2 zeigt „%3“ als „%4“.")
                 .arg(shownEntryName(tree, node, kept), DisplayCharsets::label(charset), character, shown)});
    if (faults.withoutRoutine)
        check.findings.push_back(
            {NodeFinding::Severity::Warning, QStringLiteral("Eintrag %1 hat keine Routine (%2).")
                                                 .arg(shownEntryName(tree, node, kept), noRoutineCommand.toString())});
    if (displayWidth > 0 && faults.bytes > displayWidth)
        check.findings.push_back(
            {NodeFinding::Severity::Warning, QStringLiteral("Eintrag %1 ist %2 lang, die Anzeige nur %3 breit.")
                                                 .arg(shownEntryName(tree, node, kept), bytesCounted(faults.bytes))
                                                 .arg(displayWidth)});
    return check;
}

std::vector<NodeFinding> checkLevelAsMenu(const MenuTree &tree, const MenuNode *first, qsizetype textLength)
{
    std::vector<NodeFinding> findings;
    const MenuNode *parent = first->parent();
    const qsizetype entries = parent ? parent->childCount() : tree.topLevelCount();
    if (hasTooManyEntries(entries))
        findings.push_back({NodeFinding::Severity::Error, tooManyEntriesFault(first, entries)});
    if (isTextTooLong(textLength))
        findings.push_back({NodeFinding::Severity::Error, textTooLongFault(first, textLength)});
    return findings;
}

bool isRoutineAsMenu(quint16 word, int menuCount)
{
    return opensMenuWord(word, menuCount);
}

NodeFinding routineAsMenuFinding(const MenuNode *node, quint16 word, int menuCount)
{
    return {NodeFinding::Severity::Error, routineAsMenuFault(node, word, menuCount)};
}

NodeFinding routineAsMenuFinding(const MenuNode *node, QStringView function, quint16 word, int menuCount)
{
    return {NodeFinding::Severity::Error, routineAsMenuFault(node, function, word, menuCount)};
}

LevelFindings checkLevel(const MenuTree &tree, const MenuNode *first, int displayWidth, int menuCount,
                         DisplayCharset charset, ShownTexts *kept)
{
    LevelFindings level;
    qsizetype textLength = 0;
    for (const MenuNode *node = first; node; node = node->next()) {
        EntryCheck check = checkEntry(tree, node, displayWidth, Detail::Messages, charset, kept);
        textLength += check.bytes + 1;
        if (check.hasKnownWord && isRoutineAsMenu(check.word, menuCount))
            check.findings.insert(check.findings.begin() + check.errors,
                                  routineAsMenuFinding(node, check.word, menuCount));
        level.entries.push_back({node, std::move(check.findings)});
    }
    if (first) {
        std::vector<NodeFinding> menu = checkLevelAsMenu(tree, first, textLength);
        auto &own = level.entries.front().findings;
        own.insert(own.begin(), menu.begin(), menu.end());
    }
    return level;
}

std::vector<LevelFindings> checkMenu(const MenuTree &tree, int displayWidth, DisplayCharset charset)
{
    std::vector<LevelFindings> levels;
    if (tree.isEmpty())
        return levels;
    int menuCount = 1;
    tree.forEachNode([&](MenuNode *node) { menuCount += node->childCount() > 0; });
    // Each entry is named by its path: the levels of many entries above it are read once.
    ShownTexts kept;
    std::vector<const MenuNode *> menus{tree.first()};
    for (size_t i = 0; i < menus.size(); ++i) {
        levels.push_back(checkLevel(tree, menus[i], displayWidth, menuCount, charset, &kept));
        for (const MenuNode *node = menus[i]; node; node = node->next()) {
            if (const MenuNode *child = node->child())
                menus.push_back(child);
        }
    }
    return levels;
}

std::vector<Finding> menuFileFindings(const MenuTree &tree, int displayWidth, DisplayCharset charset)
{
    std::vector<Finding> findings;
    for (const LevelFindings &level : checkMenu(tree, displayWidth, charset)) {
        for (const LevelFindings::Entry &entry : level.entries) {
            for (const NodeFinding &finding : entry.findings)
                findings.push_back({finding.severity == NodeFinding::Severity::Error ? Finding::Severity::Error
                                                                                     : Finding::Severity::Warning,
                                    0, finding.message});
        }
    }
    return findings;
}
