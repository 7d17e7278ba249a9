#include "menuname.h"

#include "menunode.h"
#include "quotedtext.h"

namespace {

const QString pathSeparator = QStringLiteral(" > ");
const QString cutMark = QStringLiteral("… > ");
constexpr qsizetype maxLevelCharacters = 24;
constexpr qsizetype maxPathCharacters = 72;

// Whether the path alone leaves open which entry it names: a level shows nothing, or a
// sibling of a level shows the same.
bool isPathAmbiguous(const MenuNode *node)
{
    for (const MenuNode *level = node; level; level = level->parent()) {
        const QString shown = EntryPath::level(displayText(level->text()));
        if (displayText(level->text()).isEmpty())
            return true;
        for (const MenuNode *sibling = level->previous(); sibling; sibling = sibling->previous()) {
            if (EntryPath::level(displayText(sibling->text())) == shown)
                return true;
        }
        for (const MenuNode *sibling = level->next(); sibling; sibling = sibling->next()) {
            if (EntryPath::level(displayText(sibling->text())) == shown)
                return true;
        }
    }
    return false;
}

// The entry's outline number as the menu file writes it (1.3), its nearest levels only where
// it is long.
QString outlineNumberOf(const MenuNode *node)
{
    QString number = QString::number(node->row() + 1);
    for (const MenuNode *level = node->parent(); level; level = level->parent()) {
        if (number.size() > maxPathCharacters)
            return QStringLiteral("….") + number;
        number.prepend(u'.');
        number.prepend(QString::number(level->row() + 1));
    }
    return number;
}

} // namespace

QStringView displayText(const QString &text)
{
    // Looked for from the end, without a search call: the export asks for every node, and
    // menu texts are short.
    const QStringView chars(text);
    for (qsizetype colon = chars.size() - 1; colon > 0; --colon) {
        if (chars[colon] == u':' && chars[colon - 1] == u' ')
            return chars.first(colon - 1);
    }
    return chars;
}

namespace EntryPath {

QString level(QStringView displayText)
{
    return QuotedText::shown(displayText, maxLevelCharacters);
}

void appendLevelText(QString &text, QStringView displayText)
{
    QuotedText::appendShown(text, displayText, maxLevelCharacters);
}

bool prependLevel(QString &path, QStringView level)
{
    if (path.size() + pathSeparator.size() + level.size() > maxPathCharacters) {
        path.prepend(cutMark);
        return false;
    }
    path.prepend(pathSeparator);
    path.prepend(level);
    return true;
}

bool appendLevel(QString &path, QStringView level)
{
    if (path.startsWith(cutMark) || path.size() + pathSeparator.size() + level.size() > maxPathCharacters)
        return false;
    path.reserve(path.size() + pathSeparator.size() + level.size());
    path += pathSeparator;
    path += level;
    return true;
}

} // namespace EntryPath

QString entryName(const MenuNode *node)
{
    // Built from the entry upwards, so that a path thousands of levels deep costs no more
    // than the levels shown.
    QString path = EntryPath::level(displayText(node->text()));
    for (const MenuNode *level = node->parent(); level; level = level->parent()) {
        if (!EntryPath::prependLevel(path, EntryPath::level(displayText(level->text()))))
            break;
    }
    const QString quoted = u'„' + path + u'“';
    return isPathAmbiguous(node) ? outlineNumberOf(node) + u' ' + quoted : quoted;
}

QString menuName(const MenuNode *first)
{
    const MenuNode *opener = first->parent();
    return opener ? QStringLiteral("Menü ") + entryName(opener) : QStringLiteral("Hauptmenü");
}
