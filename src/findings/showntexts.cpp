#include "showntexts.h"

#include "bytelist.h"
#include "devicetables.h"
#include "menuname.h"
#include "menutree.h"
#include "windows1252.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <array>

namespace {

// The characters that are their own Windows-1252 byte, which the device shows as they are.
constexpr std::array<bool, 0x100> ownBytes = [] {
    std::array<bool, 0x100> own{};
    for (int c = 0x20; c < 0x7F; ++c)
        own[size_t(c)] = c != u'\'';
    for (int c = 0xA0; c <= 0xFF; ++c)
        own[size_t(c)] = true;
    return own;
}();

// Below this many entries a level is walked: keeping it would cost more than the walk.
constexpr int keptFrom = 64;

// The hash of what the entry shows, made without the shown text where it is the display text.
quint32 shownHash(QStringView display, const MenuNode *node)
{
    return quint32(isItsOwnBytes(display) ? qHash(display) : qHash(shownText(node)));
}

bool isShownBySibling(const MenuTree &tree, const MenuNode *node, const QString &text)
{
    const MenuNode *parent = node->parent();
    const int count = parent ? parent->childCount() : tree.topLevelCount();
    const QStringView own = displayText(node->text());
    const bool ownIsItsBytes = isItsOwnBytes(own);
    for (int row = 0; row < count; ++row) {
        const MenuNode *sibling = parent ? parent->childAt(row) : tree.topLevelAt(row);
        if (sibling == node)
            continue;
        // Two texts that are their own bytes show the same only when they are the same.
        const QStringView other = displayText(sibling->text());
        if (ownIsItsBytes && isItsOwnBytes(other)) {
            if (other == own)
                return true;
            continue;
        }
        if (shownText(sibling) == text)
            return true;
    }
    return false;
}

std::vector<quint32> shownHashes(const MenuTree &tree, const MenuNode *parent, int count)
{
    std::vector<quint32> hashes;
    hashes.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        const MenuNode *node = parent ? parent->childAt(row) : tree.topLevelAt(row);
        hashes.push_back(shownHash(displayText(node->text()), node));
    }
    return hashes;
}

} // namespace

bool isItsOwnBytes(QStringView display)
{
    for (const QChar c : display) {
        const char16_t code = c.unicode();
        if (code > 0xFF || !ownBytes[code])
            return false;
    }
    return true;
}

std::optional<QStringView> ownBytesDisplayText(const QString &text)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype display = size;
    qsizetype firstOther = size;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t code = chars[i];
        if (code > 0xFF || !ownBytes[code]) {
            firstOther = std::min(firstOther, i);
            continue;
        }
        // As displayText cuts it: before the last " :".
        if (code == u':' && i > 0 && chars[i - 1] == u' ')
            display = i - 1;
    }
    if (firstOther < display)
        return std::nullopt;
    return QStringView(chars, display);
}

QString shownText(const MenuNode *node)
{
    const QStringView display = displayText(node->text());
    const ByteList bytes = displayTextBytes(display);
    return deviceText(bytes.ok() ? bytes.bytes : Windows1252::encode(display));
}

bool ShownTexts::isAmbiguousUnkept(const MenuTree &tree, const MenuNode *node)
{
    const QString text = shownText(node);
    return text.isEmpty() || isShownBySibling(tree, node, text);
}

bool ShownTexts::isAmbiguous(const MenuTree &tree, const MenuNode *node)
{
    const MenuNode *parent = node->parent();
    auto kept = m_levels.find(parent);
    if (kept == m_levels.end()) {
        const int count = parent ? parent->childCount() : tree.topLevelCount();
        if (count < keptFrom)
            return isAmbiguousUnkept(tree, node);
        kept = m_levels.emplace(parent, shownHashes(tree, parent, count)).first;
    }
    // Only an entry that shows nothing, or another with the same hash, may be ambiguous; the
    // walk tells.
    const std::vector<quint32> &hashes = kept->second;
    const auto own = hashes.begin() + node->row();
    const bool sameHash = *own == quint32(qHash(QStringView())) || std::find(hashes.begin(), own, *own) != own
                          || std::find(own + 1, hashes.end(), *own) != hashes.end();
    return sameHash && isAmbiguousUnkept(tree, node);
}

void ShownTexts::textChanged(const MenuNode *node)
{
    const auto kept = m_levels.find(node->parent());
    if (kept != m_levels.end())
        kept->second[size_t(node->row())] = shownHash(displayText(node->text()), node);
}

void ShownTexts::levelChanged(const MenuNode *parent)
{
    m_levels.erase(parent);
}

void ShownTexts::subtreeRemoved(const MenuNode *top)
{
    std::erase_if(m_levels, [top](const auto &kept) {
        for (const MenuNode *level = kept.first; level; level = level->parent()) {
            if (level == top)
                return true;
        }
        return false;
    });
}
