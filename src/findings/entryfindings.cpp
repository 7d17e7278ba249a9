#include "entryfindings.h"

#include "asmexport.h"
#include "asmoperand.h"
#include "bytelist.h"
#include "menuname.h"
#include "menutree.h"
#include "nodetag.h"
#include "showntexts.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

// The parts one after the other, in one allocation: the check of a large menu writes a message
// for every few entries, most of them only an entry's name between fixed words.
QString joined(std::initializer_list<QStringView> parts)
{
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString text;
    text.reserve(size);
    for (const QStringView part : parts)
        text.append(part);
    return text;
}

// What stands in front of an entry's own row in its outline number, for an own row of ownDigits
// digits: the rows of the levels above it, the nearest last, cut behind "…." where they grow
// long.
QString numberAbove(const MenuNode *parent, qsizetype ownDigits)
{
    constexpr qsizetype maxCharacters = 72;
    // The entry's own row stands in as digits of the same length.
    QString number(ownDigits, u'0');
    for (const MenuNode *level = parent; level; level = level->parent()) {
        if (number.size() > maxCharacters) {
            number.prepend(QStringLiteral("…."));
            break;
        }
        number.prepend(u'.');
        number.prepend(QString::number(level->row() + 1));
    }
    number.chop(ownDigits);
    return number;
}

// The entry's outline number in front of its quoted path, for a path that could be another
// entry's too.
QString numbered(const MenuNode *node, const QString &quoted)
{
    const QString own = QString::number(node->row() + 1);
    return numberAbove(node->parent(), own.size()) + own + u' ' + quoted;
}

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
    return ambiguous ? numbered(node, quoted) : quoted;
}

// The entries of one level list named as shownEntryName names them, with what they share found
// once for all of them: the levels above them as a path shows them, whether one of those is
// ambiguous, and which of the entries show the same as a sibling. A check of the whole menu
// names an entry of every few, each by the same levels above it.
class LevelNames
{
public:
    LevelNames(const MenuTree &tree, const MenuNode *first, ShownTexts *kept)
        : m_tree(tree), m_parent(first->parent()), m_kept(kept), m_nextAbove(m_parent)
    {}

    QString of(const MenuNode *node)
    {
        const QString own = shownLevel(node);
        const QString quoted = joined({u"„", pathAbove(own.size()), own, u"“"});
        if (!isAmbiguous(node) && !isAboveAmbiguous())
            return quoted;
        const QString row = QString::number(node->row() + 1);
        return joined({numberAbove(row.size()), row, u" ", quoted});
    }

private:
    // What a display text of its own bytes shows is that text.
    static QString shownLevel(const MenuNode *node)
    {
        if (const std::optional<QStringView> own = ownBytesDisplayText(node->text()))
            return EntryPath::level(*own);
        return EntryPath::level(shownText(node));
    }

    // What the levels above put in front of an entry's own level of ownSize characters, as
    // EntryPath::prependLevel puts them there: the same for every entry of that size.
    const QString &pathAbove(qsizetype ownSize)
    {
        for (const auto &[size, path] : m_pathsAbove) {
            if (size == ownSize)
                return path;
        }
        // The entry's own level stands in as characters of the same number.
        QString path(ownSize, u' ');
        for (size_t i = 0;; ++i) {
            if (i == m_above.size()) {
                if (!m_nextAbove)
                    break;
                m_above.push_back(shownLevel(m_nextAbove));
                m_nextAbove = m_nextAbove->parent();
            }
            if (!EntryPath::prependLevel(path, m_above[i]))
                break;
        }
        path.chop(ownSize);
        m_pathsAbove.emplace_back(ownSize, std::move(path));
        return m_pathsAbove.back().second;
    }

    const QString &numberAbove(qsizetype ownDigits)
    {
        for (const auto &[digits, number] : m_numbersAbove) {
            if (digits == ownDigits)
                return number;
        }
        m_numbersAbove.emplace_back(ownDigits, ::numberAbove(m_parent, ownDigits));
        return m_numbersAbove.back().second;
    }

    bool isAboveAmbiguous()
    {
        if (!m_aboveAmbiguous) {
            bool ambiguous = false;
            for (const MenuNode *level = m_parent; level && !ambiguous; level = level->parent())
                ambiguous = m_kept ? m_kept->isAmbiguous(m_tree, level) : ShownTexts::isAmbiguousUnkept(m_tree, level);
            m_aboveAmbiguous = ambiguous;
        }
        return *m_aboveAmbiguous;
    }

    // Whether the entry shows nothing or what a sibling shows, for every entry of the level
    // once it is first asked: each sorted by what it shows beside the others.
    bool isAmbiguous(const MenuNode *node)
    {
        if (m_ambiguous.empty()) {
            const int count = m_parent ? m_parent->childCount() : m_tree.topLevelCount();
            std::vector<QString> computed;
            std::vector<QStringView> shown;
            shown.reserve(size_t(count));
            computed.reserve(size_t(count));
            for (int row = 0; row < count; ++row) {
                const MenuNode *entry = m_parent ? m_parent->childAt(row) : m_tree.topLevelAt(row);
                if (const std::optional<QStringView> own = ownBytesDisplayText(entry->text())) {
                    shown.push_back(*own);
                } else {
                    computed.push_back(shownText(entry));
                    shown.push_back(computed.back());
                }
            }
            // Sorted by the texts' hashes, numbers compared; only texts of the same hash are
            // compared as texts.
            std::vector<std::pair<size_t, int>> order;
            order.reserve(shown.size());
            for (int row = 0; row < count; ++row)
                order.emplace_back(qHash(shown[size_t(row)]), row);
            std::sort(order.begin(), order.end());
            m_ambiguous.assign(size_t(count), false);
            for (size_t first = 0; first < order.size();) {
                size_t end = first + 1;
                while (end < order.size() && order[end].first == order[first].first)
                    ++end;
                for (size_t a = first; a < end; ++a) {
                    const QStringView text = shown[size_t(order[a].second)];
                    bool same = text.isEmpty();
                    for (size_t b = first; b < end && !same; ++b)
                        same = b != a && shown[size_t(order[b].second)] == text;
                    m_ambiguous[size_t(order[a].second)] = same;
                }
                first = end;
            }
        }
        return m_ambiguous[size_t(node->row())];
    }

    const MenuTree &m_tree;
    const MenuNode *m_parent;
    ShownTexts *m_kept;
    // The levels above as a path shows them, nearest first, as far as a name has asked.
    std::vector<QString> m_above;
    const MenuNode *m_nextAbove;
    // By the size of an entry's own level, or of its own row's number: a few sizes a level.
    std::vector<std::pair<qsizetype, QString>> m_pathsAbove;
    std::vector<std::pair<qsizetype, QString>> m_numbersAbove;
    std::optional<bool> m_aboveAmbiguous;
    std::vector<bool> m_ambiguous;
};

// The characters of the display text that a display of a character ROM shows as others, each
// with the one it shows: the warnings of a check for such a display alone.
using ShownOtherwise = std::vector<std::pair<QChar, QChar>>;

// Those characters of the node's display text, each once.
ShownOtherwise charactersShownOtherwise(const MenuNode *node, DisplayCharset charset)
{
    ShownOtherwise found;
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

// The warnings of an entry, each as the check finds it.
struct EntryWarnings
{
    bool empty = false;
    bool droppedFunction = false;
    bool withoutRoutine = false;
    bool tooWide = false;

    int count() const { return int(empty) + int(droppedFunction) + int(withoutRoutine) + int(tooWide); }
};

// The counts of an entry in which the export finds nothing to refuse, decided without its check,
// which builds a list of faults and a numbering for each entry: a display text that is its own
// bytes, and for a command node a command that is a plain ASCII name or none, which the export
// writes as they stand. False where the export's check has to look. "laden" asks it of every
// entry, and nearly every entry is such a one.
inline bool countPlainEntry(const MenuNode *node, QStringView function, int displayWidth, EntryCounts &counts,
                            EntryWarnings &warnings)
{
    const std::optional<QStringView> own = ownBytesDisplayText(node->text());
    if (!own)
        return false;
    const QStringView display = *own;
    counts.bytes = display.size();
    counts.submenu = node->childCount() > 0;
    if (counts.submenu) {
        warnings.droppedFunction = !function.trimmed().isEmpty();
    } else {
        const QStringView command = withoutSurroundingSpaces(function);
        if (isBlankOnly(command))
            warnings.withoutRoutine = true;
        else if (!isPlainAsciiSymbol(command))
            return false;
        else
            warnings.withoutRoutine = command == noRoutineCommand;
    }
    warnings.tooWide = displayWidth > 0 && counts.bytes > displayWidth;
    warnings.empty = display.isEmpty();
    counts.warnings = warnings.count();
    return true;
}

QString bytesCounted(qsizetype bytes)
{
    return QStringLiteral("%1 %2").arg(bytes).arg(bytes == 1 ? QStringLiteral("Byte") : QStringLiteral("Bytes"));
}

// The messages of the entry's warnings, naming the entry as given.
void appendWarnings(EntryCheck &check, const EntryWarnings &warnings, const ShownOtherwise &shownOtherwise,
                    const QString &entry, QStringView function, int displayWidth, DisplayCharset charset)
{
    if (warnings.empty)
        check.findings.push_back({NodeFinding::Severity::Warning,
                                  joined({u"Eintrag ", entry, u" hat keinen Text: das Gerät zeigt eine leere Zeile."})});
    if (warnings.droppedFunction)
        check.findings.push_back(
            {NodeFinding::Severity::Warning, joined({u"Eintrag ", entry, u" öffnet ein Untermenü; seine Funktion „",
                                                     function.trimmed(), u"“ lässt der Export weg."})});
    for (const auto &[character, shown] : shownOtherwise)
        check.findings.push_back(
            {NodeFinding::Severity::Warning, QStringLiteral("Eintrag %1: die Anzeige %2 zeigt „%3“ als „%4“.")
                                                 .arg(entry, DisplayCharsets::label(charset), character, shown)});
    if (warnings.withoutRoutine)
        check.findings.push_back({NodeFinding::Severity::Warning,
                                  joined({u"Eintrag ", entry, u" hat keine Routine (", noRoutineCommand, u")."})});
    if (warnings.tooWide)
        check.findings.push_back(
            {NodeFinding::Severity::Warning, QStringLiteral("Eintrag %1 ist %2 lang, die Anzeige nur %3 breit.")
                                                 .arg(entry, bytesCounted(check.bytes))
                                                 .arg(displayWidth)});
}

// The check of an entry by the export's check, with its messages, each naming the entry by
// name(), asked once.
template <typename Name>
EntryCheck checkEntryNamed(const MenuNode *node, QStringView function, int displayWidth, Detail detail,
                           DisplayCharset charset, Name &&name)
{
    EntryFaults faults = entryFaults(node, function, charset);
    EntryWarnings warnings;
    const ShownOtherwise shownOtherwise = charactersShownOtherwise(node, charset);
    EntryCheck check;
    check.bytes = faults.bytes;
    check.submenu = faults.submenu;
    check.hasKnownWord = faults.hasKnownWord;
    check.word = faults.word;
    check.errors = int(faults.errors.size());
    warnings.empty = displayText(node->text()).isEmpty();
    warnings.droppedFunction = faults.submenu && !function.trimmed().isEmpty();
    warnings.withoutRoutine = faults.withoutRoutine;
    warnings.tooWide = displayWidth > 0 && faults.bytes > displayWidth;
    check.warnings = warnings.count() + int(shownOtherwise.size());
    if (detail == Detail::Counts)
        return check;
    for (QString &error : faults.errors)
        check.findings.push_back({NodeFinding::Severity::Error, std::move(error)});
    if (check.warnings > 0)
        appendWarnings(check, warnings, shownOtherwise, name(), function, displayWidth, charset);
    return check;
}

} // namespace

EntryCounts countEntry(const MenuNode *node, QStringView function, int displayWidth, DisplayCharset charset)
{
    EntryCounts counts;
    EntryWarnings warnings;
    if (charset == DisplayCharset::Windows1252 && countPlainEntry(node, function, displayWidth, counts, warnings))
        return counts;
    const EntryCheck check = checkEntryNamed(node, function, displayWidth, Detail::Counts, charset,
                                             [] { return QString(); });
    return static_cast<const EntryCounts &>(check);
}

EntryCheck checkEntry(const MenuTree &tree, const MenuNode *node, int displayWidth, Detail detail,
                      DisplayCharset charset, ShownTexts *kept)
{
    return checkEntry(tree, node, functionTextViewOf(node), displayWidth, detail, charset, kept);
}

EntryCheck checkEntry(const MenuTree &tree, const MenuNode *node, QStringView function, int displayWidth, Detail detail,
                      DisplayCharset charset, ShownTexts *kept)
{
    if (detail == Detail::Counts) {
        EntryCheck check;
        static_cast<EntryCounts &>(check) = countEntry(node, function, displayWidth, charset);
        return check;
    }
    return checkEntryNamed(node, function, displayWidth, detail, charset,
                           [&] { return shownEntryName(tree, node, kept); });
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
    if (!first)
        return level;
    qsizetype textLength = 0;
    std::optional<LevelNames> names;
    const MenuNode *parent = first->parent();
    const int count = parent ? parent->childCount() : tree.topLevelCount();
    for (int row = first->row(); row < count; ++row) {
        const MenuNode *node = parent ? parent->childAt(row) : tree.topLevelAt(row);
        const QStringView function = functionTextViewOf(node);
        const auto name = [&] {
            if (!names)
                names.emplace(tree, first, kept);
            return names->of(node);
        };
        EntryCheck check;
        EntryCounts counts;
        EntryWarnings warnings;
        if (charset == DisplayCharset::Windows1252 && countPlainEntry(node, function, displayWidth, counts, warnings)) {
            // Without errors: its warnings are known from its counting.
            check.bytes = counts.bytes;
            check.submenu = counts.submenu;
            check.warnings = counts.warnings;
            if (check.warnings > 0)
                appendWarnings(check, warnings, {}, name(), function, displayWidth, charset);
        } else {
            check = checkEntryNamed(node, function, displayWidth, Detail::Messages, charset, name);
        }
        textLength += check.bytes + 1;
        if (check.hasKnownWord && isRoutineAsMenu(check.word, menuCount))
            check.findings.insert(check.findings.begin() + check.errors,
                                  routineAsMenuFinding(node, check.word, menuCount));
        level.entries.push_back({node, std::move(check.findings)});
    }
    std::vector<NodeFinding> menu = checkLevelAsMenu(tree, first, textLength);
    auto &own = level.entries.front().findings;
    own.insert(own.begin(), menu.begin(), menu.end());
    return level;
}

namespace {

// The first entries of the level lists in the order the export writes the menus, found in one
// walk: the top level, then the menus in the order their submenu nodes are numbered. Their number
// is the number of menus.
std::vector<const MenuNode *> menusInExportOrder(const MenuTree &tree)
{
    std::vector<const MenuNode *> menus{tree.first()};
    for (size_t i = 0; i < menus.size(); ++i) {
        // Every menu but the top level is the whole child list of its submenu node.
        const MenuNode *parent = menus[i]->parent();
        const int count = parent ? parent->childCount() : tree.topLevelCount();
        for (int row = 0; row < count; ++row) {
            const MenuNode *node = parent ? parent->childAt(row) : tree.topLevelAt(row);
            if (const MenuNode *child = node->child())
                menus.push_back(child);
        }
    }
    return menus;
}

// Each level list checked in the export's order and handed to sink, one at a time.
template <typename Sink>
void checkEachLevel(const MenuTree &tree, int displayWidth, DisplayCharset charset, Sink &&sink)
{
    if (tree.isEmpty())
        return;
    const std::vector<const MenuNode *> menus = menusInExportOrder(tree);
    const int menuCount = int(std::min<size_t>(menus.size(), size_t(std::numeric_limits<int>::max())));
    // Each entry is named by its path: the levels of many entries above it are read once.
    ShownTexts kept;
    for (const MenuNode *first : menus)
        sink(checkLevel(tree, first, displayWidth, menuCount, charset, &kept));
}

} // namespace

std::vector<LevelFindings> checkMenu(const MenuTree &tree, int displayWidth, DisplayCharset charset)
{
    std::vector<LevelFindings> levels;
    checkEachLevel(tree, displayWidth, charset, [&](LevelFindings &&level) { levels.push_back(std::move(level)); });
    return levels;
}

std::vector<Finding> menuFileFindings(const MenuTree &tree, int displayWidth, DisplayCharset charset)
{
    std::vector<Finding> findings;
    checkEachLevel(tree, displayWidth, charset, [&](LevelFindings &&level) {
        for (LevelFindings::Entry &entry : level.entries) {
            for (NodeFinding &finding : entry.findings)
                findings.push_back({finding.severity == NodeFinding::Severity::Error ? Finding::Severity::Error
                                                                                     : Finding::Severity::Warning,
                                    0, std::move(finding.message)});
        }
    });
    return findings;
}
