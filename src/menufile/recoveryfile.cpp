/*
 * Turns a menu tree with unsaved changes into a line-based text file and back. encode walks the
 * tree and writes one line per node between three head lines and a counted end line; write stores
 * those bytes under the name pathFor derives from the menu file. restore goes the other way:
 * decode fills a separate tree, whose nodes move into the caller's only after the last line has
 * been accepted. A file that fails is renamed out of the way, or left in place when that fails
 * too. Both directions share the labels, the escapes and the pre-order of nodes.
 */
#include "recoveryfile.h"

#include "menutree.h"
#include "nodetag.h"
#include "filestamp.h"
#include "textfilereader.h"
#include "textfilewriter.h"
#include "menufile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <vector>

namespace RecoveryFile {

namespace {

// encode writes these bytes and decode compares them exactly, so a changed label makes files
// already on disk unreadable.
const QByteArray header = QByteArrayLiteral("Menüeditor-Wiederherstellung 1");
const QByteArray menuFileLabel = QByteArrayLiteral("Menüdatei: ");
const QByteArray lastKeyLabel = QByteArrayLiteral("Letzter Schlüssel: ");
const QByteArray endLabel = QByteArrayLiteral("Ende: ");

// Works on the path's text alone and does not resolve symbolic links: a menu file reached through
// a link gets a recovery file of its own.
QString fullPath(const QString &menuFile)
{
    return QDir::cleanPath(QFileInfo(menuFile).absoluteFilePath());
}

void appendEscaped(QByteArray &out, QStringView text)
{
    // Going byte by byte is enough, as every byte of a multi-byte UTF-8 character is 0x80 or above
    // and cannot equal one of the four characters escaped here.
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
}

// The text of an escaped field; false for a backslash that starts no escape.
bool unescaped(QByteArrayView field, QString &text)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            bytes += field[i];
            continue;
        }
        // Steps onto the letter behind the backslash; a backslash that ends the field has none.
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            bytes += '\\';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'n':
            bytes += '\n';
            break;
        default:
            return false;
        }
    }
    text = QString::fromUtf8(bytes);
    return true;
}

Outcome refusedLine(qsizetype lineNumber, const QString &reason)
{
    // The reason goes in last, so a "%1" in a key it quotes is not taken for a place marker.
    return Outcome::failure(QStringLiteral("Zeile %1: %2").arg(lineNumber).arg(reason));
}

} // namespace

QString pathFor(const QString &menuFile)
{
    const QString path = fullPath(menuFile);
    // Sixteen hex digits, eight bytes of the hash, keep apart menu files of the same name in
    // different folders.
    const QByteArray hash = contentHash(path.toUtf8()).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Wiederherstellung/")
           + QFileInfo(path).fileName() + u'.' + QString::fromLatin1(hash) + QStringLiteral(".wiederherstellung");
}

QByteArray encode(const Contents &contents)
{
    const MenuNode *current = contents.fieldNode;
    // Only a field that differs from the node's stored function text replaces it; otherwise the
    // tag is written exactly as it is.
    const bool fieldTyped = current && functionTextOf(current) != contents.fieldText;
    QByteArray out;
    out += header + "\r\n";
    out += menuFileLabel;
    appendEscaped(out, fullPath(contents.menuFile));
    out += "\r\n" + lastKeyLabel;
    appendEscaped(out, contents.lastKey);
    out += "\r\n";
    qsizetype count = 0;
    contents.tree.forEachNode([&](MenuNode *node) {
        out += QByteArray::number(node->level()) + '\t' + (node->isExpanded() ? '+' : '-') + '\t';
        appendEscaped(out, node->keyView());
        out += '\t';
        appendEscaped(out, node->text());
        out += '\t';
        if (fieldTyped && node == current) {
            const QStringView tag = node->tagView();
            const qsizetype bar = tag.indexOf(u'|');
            // Keeps what stands before the first bar: tag "12|alt" with "neu" in the field becomes
            // "12|neu". A tag without a bar gives "|neu".
            appendEscaped(out, (bar < 0 ? QString() : tag.first(bar).toString()) + u'|' + contents.fieldText);
        } else {
            appendEscaped(out, node->tagView());
        }
        out += "\r\n";
        ++count;
    });
    out += endLabel + QByteArray::number(count) + "\r\n";
    return out;
}

Outcome decode(const QByteArray &bytes, MenuTree &scratch, QString &lastKey)
{
    QList<QByteArray> lines = bytes.split('\n');
    // A complete file ends in LF, which leaves an empty last element. An empty file passes here
    // too, but is refused below for having too few lines.
    if (lines.isEmpty() || !lines.last().isEmpty())
        return Outcome::failure(QStringLiteral("Die Datei endet mitten in einer Zeile."));
    lines.removeLast();
    for (QByteArray &line : lines) {
        if (!line.endsWith('\r'))
            return Outcome::failure(QStringLiteral("Eine Zeile endet nicht mit CR LF."));
        line.chop(1);
    }
    // Three head lines and the end line are the least there can be: the file of an empty tree.
    if (lines.size() < 4 || lines.at(0) != header)
        return refusedLine(1, QStringLiteral("Das ist keine Wiederherstellungsdatei des Menüeditors."));
    if (!lines.at(1).startsWith(menuFileLabel))
        return refusedLine(2, QStringLiteral("Die Menüdatei fehlt."));
    if (!lines.at(2).startsWith(lastKeyLabel)
        || !unescaped(QByteArrayView(lines.at(2)).sliced(lastKeyLabel.size()), lastKey))
        return refusedLine(3, QStringLiteral("Der letzte Schlüssel fehlt."));
    const QByteArray &end = lines.last();
    bool countRead = false;
    const qsizetype count = end.startsWith(endLabel) ? end.sliced(endLabel.size()).toLongLong(&countRead) : -1;
    // The four lines that are no nodes come off: seven lines must announce three nodes.
    if (!countRead || count != lines.size() - 4)
        return refusedLine(lines.size(), QStringLiteral("Das Ende fehlt: Die Datei ist unvollständig."));

    // Stays open until decode returns, on a refusal as well; scratch then keeps the nodes read so
    // far, so the caller must discard it.
    MenuTree::BulkInsertion insertion(scratch);
    std::vector<MenuNode *> parents; // the last node of each level so far
    for (qsizetype i = 3; i < lines.size() - 1; ++i) {
        const qsizetype lineNumber = i + 1;
        // Tabs inside a text are escaped, so a raw tab can only separate fields.
        const QList<QByteArray> fields = lines.at(i).split('\t');
        if (fields.size() != 5)
            return refusedLine(lineNumber, QStringLiteral("Die Zeile hat nicht fünf Felder."));
        bool levelRead = false;
        const int level = fields.at(0).toInt(&levelRead);
        // A node may be at most one level deeper than the one before. After a node of level 2
        // parents holds three entries, so 3 is accepted and 4 refused; the first node must have
        // level 0.
        if (!levelRead || level < 0 || size_t(level) > parents.size())
            return refusedLine(lineNumber, QStringLiteral("Die Ebene passt nicht zur Zeile davor."));
        QString key, text, tag;
        if (!unescaped(fields.at(2), key) || !unescaped(fields.at(3), text) || !unescaped(fields.at(4), tag)
            || (fields.at(1) != "+" && fields.at(1) != "-"))
            return refusedLine(lineNumber, QStringLiteral("Ein Feld ist nicht lesbar."));
        if (key.isEmpty() || scratch.find(key))
            return refusedLine(lineNumber, QStringLiteral("Der Schlüssel „%1“ fehlt oder kommt zweimal vor.").arg(key));
        // Cuts the list down to the node's ancestors, so that the last entry is its parent. For
        // levels 0, 1, 2, 1 the final node shrinks it from three entries to one, the level 0 node.
        // At level 0 it is empty and back() must not be called.
        parents.resize(size_t(level));
        MenuNode *node = scratch.addWithNewKey(level == 0 ? nullptr : parents.back(), key, text, tag);
        if (fields.at(1) == "+")
            scratch.setExpanded(node, true);
        parents.push_back(node);
    }
    return Outcome::success();
}

Outcome write(const Contents &contents)
{
    const QString path = pathFor(contents.menuFile);
    // Creates missing parent folders too, and changes nothing when the folder is there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, encode(contents));
}

void remove(const QString &menuFile)
{
    QFile::remove(pathFor(menuFile));
}

QString setAsidePath(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".unlesbar-") + stamp;
    // The stamp counts whole seconds, so a second file set aside within the same second gets "-2",
    // the next "-3". The name is only found free, not reserved.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unlesbar-") + stamp + u'-' + QString::number(n);
    return aside;
}

Found restore(const QString &menuFile, MenuTree &tree, QString &lastKey)
{
    const QString path = pathFor(menuFile);
    if (!QFileInfo::exists(path))
        return {};
    QByteArray bytes;
    Outcome read = readWholeFile(path, 2 * menuFileByteLimit, bytes);
    // Decoding into a tree and key of its own leaves the caller's untouched when a late line is
    // refused.
    MenuTree scratch;
    QString lastKeyRead;
    if (read)
        read = refusedWhenOutOfMemory([&] { return decode(bytes, scratch, lastKeyRead); });
    const QString shown = QDir::toNativeSeparators(path);
    if (read) {
        tree.takeNodesFrom(scratch);
        lastKey = lastKeyRead;
        return {
            Found::Recovered,
            QStringLiteral("Das Menü kommt aus der Wiederherstellungsdatei „%1“ mit den Änderungen, die beim letzten "
                           "Mal nicht gespeichert waren; „laden“ zeigt die gespeicherte Menüdatei.")
                .arg(shown)};
    }
    const QString aside = setAsidePath(path);
    if (QFile::rename(path, aside))
        return {Found::SetAside,
                QStringLiteral("Die Wiederherstellungsdatei lässt sich nicht lesen (%1) und liegt jetzt unter „%2“; "
                               "der Editor beginnt mit dem Menü „Start“.")
                    .arg(read.message(), QDir::toNativeSeparators(aside))};
    // The unreadable file still has the name write would use, so the caller has to refrain from
    // writing after Kept.
    return {Found::Kept,
            QStringLiteral("Die Wiederherstellungsdatei „%1“ lässt sich nicht lesen (%2) und nicht beiseitelegen; sie "
                           "bleibt, wie sie ist, und der Editor legt diesmal keine an.")
                .arg(shown, read.message())};
}

} // namespace RecoveryFile
