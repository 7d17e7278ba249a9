#include "modes.h"
#include "toolsupport.h"

#include <QDir>
#include <QTextStream>

#include <algorithm>

#include <cstdio>

namespace {

// One spelling and the key it stands for. Several entries may share a key, and the views point at
// string literals, which live as long as the program.
struct KeyWord
{
    QStringView word;
    MenuWalk::Key key;
};

// The words of --keys, the short forms for typing, and what a terminal sends for the arrow
// keys when it passes a whole line.
constexpr KeyWord keyWords[] = {
    {u"up", MenuWalk::Key::Up},       {u"u", MenuWalk::Key::Up},    {u"\x1b[A", MenuWalk::Key::Up},
    {u"down", MenuWalk::Key::Down},   {u"d", MenuWalk::Key::Down},  {u"\x1b[B", MenuWalk::Key::Down},
    {u"enter", MenuWalk::Key::Enter}, {u"e", MenuWalk::Key::Enter}, {u"\x1b[C", MenuWalk::Key::Enter},
    {u"back", MenuWalk::Key::Back},   {u"b", MenuWalk::Key::Back},  {u"backspace", MenuWalk::Key::Back},
    {u"\x1b[D", MenuWalk::Key::Back},
};

const QStringView quitWords[] = {u"q", u"quit", u"ende"};

void printScreen(const MenuWalk &walk, const QString &heading)
{
    printLine(heading);
    for (const QString &line : walk.screen())
        printLine(line);
}

// Whatever spelling was typed, the heading shows one name: both "u" and the up arrow give "-- up
// --".
QString keyName(MenuWalk::Key key)
{
    switch (key) {
    case MenuWalk::Key::Up:
        return QStringLiteral("up");
    case MenuWalk::Key::Down:
        return QStringLiteral("down");
    case MenuWalk::Key::Enter:
        return QStringLiteral("enter");
    case MenuWalk::Key::Back:
        return QStringLiteral("back");
    }
    return {};
}

void pressAndShow(MenuWalk &walk, const std::vector<MenuWalk::Key> &keys)
{
    for (const MenuWalk::Key key : keys) {
        walk.press(key);
        printScreen(walk, QStringLiteral("-- %1 --").arg(keyName(key)));
    }
}

// The arrow keys arrive as escape sequences without blanks between them.
QStringList wordsOf(const QString &line)
{
    QString spaced = line;
    spaced.replace(QStringLiteral("\x1b["), QStringLiteral(" \x1b["));
    QStringList words;
    for (const QString &word : spaced.split(u' ', Qt::SkipEmptyParts)) {
        if (word.startsWith(u'\x1b') && word.size() > 3) {
            words.append(word.first(3));
            words.append(word.sliced(3));
        } else {
            words.append(word);
        }
    }
    return words;
}

void walkInteractively(MenuWalk &walk)
{
    printLine(QStringLiteral("Tasten: up, down, enter, back (kurz u, d, e, b; Pfeiltasten; eine leere Zeile ist "
                             "enter), jede Zeile mit Return abschließen; q beendet."));
    printScreen(walk, QStringLiteral("-- Anfang --"));
    QTextStream input(stdin);
    QString line;
    while (input.readLineInto(&line)) {
        std::vector<MenuWalk::Key> keys;
        QString unknown;
        const QString trimmed = line.trimmed();
        if (std::find(std::begin(quitWords), std::end(quitWords), trimmed) != std::end(quitWords))
            break;
        if (trimmed.isEmpty())
            keys.push_back(MenuWalk::Key::Enter);
        else if (!parseKeys(line, keys, unknown)) {
            printLine(QStringLiteral("Unbekannte Taste „%1“.").arg(unknown));
            continue;
        }
        pressAndShow(walk, keys);
        // Keys typed after the output was lost would press on unseen.
        if (std::fflush(stdout) != 0)
            break;
    }
}

} // namespace

// Appends to keys without clearing it. On failure, unknown holds the first word not found, and
// keys already contains the ones before it, so callers must discard them.
bool parseKeys(const QString &words, std::vector<MenuWalk::Key> &keys, QString &unknown)
{
    for (const QString &word : wordsOf(words)) {
        const auto found = std::find_if(std::begin(keyWords), std::end(keyWords), [&](const KeyWord &known) {
            return word.compare(known.word, Qt::CaseInsensitive) == 0;
        });
        if (found == std::end(keyWords)) {
            unknown = word;
            return false;
        }
        keys.push_back(found->key);
    }
    return true;
}

int runWalk(const QString &file, DisplaySize size, const std::optional<std::vector<MenuWalk::Key>> &keys,
            DisplayCharset charset)
{
    TablesSource source;
    if (Outcome read = readTables(file, source, charset); !read) {
        printError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), read.message()));
        return exitRefused;
    }
    if (!source.walkFaults.isEmpty()) {
        for (const QString &fault : source.walkFaults)
            printError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), fault));
        return exitRefused;
    }
    if (source.tables.commandLines.empty()) {
        printError(QStringLiteral("%1: Die Tabellen enthalten kein Menü.").arg(QDir::toNativeSeparators(file)));
        return exitRefused;
    }
    MenuWalk walk(source.tables, size);
    walk.setCharset(charset);
    if (!keys) {
        walkInteractively(walk);
        return 0;
    }
    printScreen(walk, QStringLiteral("-- Anfang --"));
    pressAndShow(walk, *keys);
    return 0;
}
