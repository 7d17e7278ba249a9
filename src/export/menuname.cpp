#include "menuname.h"

#include "model/menunode.h"
#include "model/quotedtext.h"

namespace {

const QString pathSeparator = QStringLiteral(" > ");
constexpr qsizetype maxLevelCharacters = 24;
constexpr qsizetype maxPathCharacters = 72;

} // namespace

QStringView displayText(const QString &text)
{
    const qsizetype annotation = text.lastIndexOf(u" :");
    return annotation < 0 ? QStringView(text) : QStringView(text).first(annotation);
}

QString entryName(const MenuNode *node)
{
    // Built from the entry upwards, so that a path thousands of levels deep costs no more
    // than the levels shown.
    QString path = QuotedText::shown(displayText(node->text()), maxLevelCharacters);
    for (const MenuNode *level = node->parent(); level; level = level->parent()) {
        const QString shown = QuotedText::shown(displayText(level->text()), maxLevelCharacters);
        if (path.size() + pathSeparator.size() + shown.size() > maxPathCharacters) {
            path.prepend(QStringLiteral("…") + pathSeparator);
            break;
        }
        path.prepend(shown + pathSeparator);
    }
    return u'„' + path + u'“';
}

QString menuName(const MenuNode *first)
{
    const MenuNode *opener = first->parent();
    return opener ? QStringLiteral("Menü ") + entryName(opener) : QStringLiteral("Hauptmenü");
}
