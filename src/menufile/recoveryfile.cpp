#include "recoveryfile.h"

#include "menutree.h"
#include "nodetag.h"
#include "textfilewriter.h"
#include "menufile.h"
#include "ownfile.h"
#include "sharedtexts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <optional>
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

QString decodedUtf8(QChar, QByteArrayView piece)
{
    return QString::fromUtf8(piece);
}

// The text of an escaped field; false for a backslash that starts no escape.
bool unescaped(QByteArrayView field, QString &text)
{
    // Most fields hold no escape; they need no copy of their bytes on the way.
    if (!field.contains('\\')) {
        text = QString::fromUtf8(field);
        return true;
    }
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            bytes += field[i];
            continue;
        }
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

// The lines of the bytes one at a time, as views without their CR LF: no copy of a line is
// made, so a file of many short lines costs no more than its bytes.
class Lines
{
public:
    explicit Lines(QByteArrayView bytes) : m_rest(bytes) {}

    // False at the end, or for a line without CR LF, which failed() then tells.
    bool next(QByteArrayView &line)
    {
        if (m_rest.isEmpty())
            return false;
        const qsizetype end = m_rest.indexOf('\n');
        if (end < 1 || m_rest.at(end - 1) != '\r') {
            m_broken = true;
            return false;
        }
        line = m_rest.first(end - 1);
        m_rest = m_rest.sliced(end + 1);
        ++m_number;
        return true;
    }
    bool failed() const { return m_broken; }
    qsizetype number() const { return m_number; }

private:
    QByteArrayView m_rest;
    qsizetype m_number = 0;
    bool m_broken = false;
};

// The five tab-separated fields of a node's line; false for another number of fields.
bool splitFields(QByteArrayView line, std::array<QByteArrayView, 5> &fields)
{
    for (size_t i = 0; i < fields.size() - 1; ++i) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return false;
        fields[i] = line.first(tab);
        line = line.sliced(tab + 1);
    }
    fields.back() = line;
    return !line.contains('\t');
}

// The number the line "Ende: " gives, or -1.
qsizetype endCount(QByteArrayView line)
{
    if (!line.startsWith(endLabel))
        return -1;
    bool read = false;
    const qsizetype count = line.sliced(endLabel.size()).toLongLong(&read);
    return read ? count : -1;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Wiederherstellung");
}

QString pathFor(const QString &menuFile)
{
    const QString path = fullPath(menuFile);
    // SHA-256 of the path, whatever hash the save guard's stamp uses: a recovery file keeps its
    // name from one version of the editor to the next.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return folder() + u'/' + QFileInfo(path).fileName() + u'.' + QString::fromLatin1(hash)
           + QStringLiteral(".wiederherstellung");
}
QByteArray encode(const Contents &contents)
{
    const MenuNode *current = contents.fieldNode;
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

Outcome decode(QByteArrayView bytes, MenuTree &scratch, QString &lastKey, QString &menuFile)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        return Outcome::failure(QStringLiteral("Die Datei endet mitten in einer Zeile."));
    // The count at the end is checked before any node is made: a file cut short is refused
    // at the cost of counting its lines.
    const qsizetype lineCount = bytes.count('\n');
    const qsizetype lastStart = lineCount < 2 ? 0 : bytes.first(bytes.size() - 1).lastIndexOf('\n') + 1;
    Lines lines(bytes);
    QByteArrayView line;
    if (!lines.next(line) || line != header) {
        if (lines.failed())
            return Outcome::failure(QStringLiteral("Eine Zeile endet nicht mit CR LF."));
        return refusedLine(1, QStringLiteral("Das ist keine Wiederherstellungsdatei des Menüeditors."));
    }
    if (!lines.next(line) || !line.startsWith(menuFileLabel) || !unescaped(line.sliced(menuFileLabel.size()), menuFile))
        return lines.failed() ? Outcome::failure(QStringLiteral("Eine Zeile endet nicht mit CR LF."))
                              : refusedLine(2, QStringLiteral("Die Menüdatei fehlt."));
    if (!lines.next(line) || !line.startsWith(lastKeyLabel) || !unescaped(line.sliced(lastKeyLabel.size()), lastKey))
        return lines.failed() ? Outcome::failure(QStringLiteral("Eine Zeile endet nicht mit CR LF."))
                              : refusedLine(3, QStringLiteral("Der letzte Schlüssel fehlt."));
    const QByteArrayView end = lineCount < 4 ? QByteArrayView() : bytes.sliced(lastStart).chopped(1);
    if (lineCount < 4 || !end.endsWith('\r') || endCount(end.chopped(1)) != lineCount - 4)
        return refusedLine(qMax(lineCount, qsizetype(4)),
                           QStringLiteral("Das Ende fehlt: Die Datei ist unvollständig."));

    MenuTree::BulkInsertion insertion(scratch);
    std::vector<MenuNode *> parents; // the last node of each level so far
    std::optional<SharedTexts> texts;
    std::array<QByteArrayView, 5> fields;
    while (lines.number() < lineCount - 1 && lines.next(line)) {
        const qsizetype lineNumber = lines.number();
        if (!splitFields(line, fields))
            return refusedLine(lineNumber, QStringLiteral("Die Zeile hat nicht fünf Felder."));
        bool levelRead = false;
        const int level = fields[0].toInt(&levelRead);
        if (!levelRead || level < 0 || size_t(level) > parents.size())
            return refusedLine(lineNumber, QStringLiteral("Die Ebene passt nicht zur Zeile davor."));
        QString key, text, tag;
        // A menu repeats its short texts: a node's text shares the string of the last node
        // that had it. The table of recent texts is made at the first node's line, so that a
        // file refused before it costs none.
        if (!texts)
            texts.emplace(decodedUtf8, lineCount);
        bool textRead = true;
        if (fields[3].contains('\\'))
            textRead = unescaped(fields[3], text);
        else
            text = texts->text(fields[3]);
        if (!unescaped(fields[2], key) || !textRead || !unescaped(fields[4], tag)
            || (fields[1] != "+" && fields[1] != "-"))
            return refusedLine(lineNumber, QStringLiteral("Ein Feld ist nicht lesbar."));
        if (key.isEmpty() || scratch.find(key))
            return refusedLine(lineNumber, QStringLiteral("Der Schlüssel „%1“ fehlt oder kommt zweimal vor.").arg(key));
        parents.resize(size_t(level));
        MenuNode *node = scratch.addWithNewKey(level == 0 ? nullptr : parents.back(), key, text, tag);
        if (fields[1] == "+")
            scratch.setExpanded(node, true);
        parents.push_back(node);
    }
    if (lines.failed())
        return Outcome::failure(QStringLiteral("Eine Zeile endet nicht mit CR LF."));
    return Outcome::success();
}

Outcome write(const Contents &contents, const QString &path)
{
    const QString target = path.isEmpty() ? pathFor(contents.menuFile) : path;
    OwnFile::makePrivateFolder(QFileInfo(target).absolutePath());
    if (const OwnFile::Found there = OwnFile::look(target); there.kind == OwnFile::Found::Foreign)
        return Outcome::failure(OwnFile::foreignMessage(target, there.what));
    return writeFileAtomically(target, encode(contents));
}

void remove(const QString &path)
{
    if (OwnFile::look(path).kind == OwnFile::Found::Own)
        QFile::remove(path);
}

QString setAsidePath(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".unlesbar-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".unlesbar-") + stamp + u'-' + QString::number(n);
    return aside;
}

Found restore(const QString &path, const QString &menuFile, MenuTree &tree, QString &lastKey)
{
    const OwnFile::Found there = OwnFile::look(path);
    if (there.kind == OwnFile::Found::Missing)
        return {};
    if (there.kind == OwnFile::Found::Foreign)
        return {Found::Kept, OwnFile::foreignMessage(path, there.what)
                                 + QStringLiteral(" Der Editor legt diesmal keine Wiederherstellungsdatei an.")};
    QByteArray bytes;
    Outcome read = OwnFile::read(path, 2 * menuFileByteLimit, bytes);
    if (!read && OwnFile::look(path).kind == OwnFile::Found::Foreign)
        return {Found::Kept,
                read.message() + QStringLiteral(" Der Editor legt diesmal keine Wiederherstellungsdatei an.")};
    MenuTree scratch;
    QString lastKeyRead;
    QString menuFileNamed;
    if (read)
        read = refusedWhenOutOfMemory([&] { return decode(bytes, scratch, lastKeyRead, menuFileNamed); });
    bytes = QByteArray();
    const QString opened = fullPath(menuFile);
    const bool another = read && menuFileNamed != opened;
    if (read && !another) {
        tree.takeNodesFrom(scratch);
        lastKey = lastKeyRead;
        return {
            Found::Recovered,
            QStringLiteral("Das Menü kommt aus der Wiederherstellungsdatei „%1“ mit den Änderungen, die beim letzten "
                           "Mal nicht gespeichert waren; „laden“ zeigt die gespeicherte Menüdatei.")
                .arg(shown(path))};
    }
    const QString aside = setAsidePath(path);
    const QString cause = another ? QStringLiteral(
                                        "Die Wiederherstellungsdatei „%1“ gehört zur Menüdatei „%2“, nicht zu „%3“")
                                        .arg(shown(path), shown(menuFileNamed), shown(opened))
                                  : QStringLiteral("Die Wiederherstellungsdatei „%1“ lässt sich nicht lesen (%2)")
                                        .arg(shown(path), read.message());
    if (QFile::rename(path, aside))
        return {Found::SetAside,
                cause
                    + QStringLiteral(" und liegt jetzt unter „%1“; der Editor beginnt mit dem Menü „Start“.")
                          .arg(shown(aside))};
    return {Found::Kept,
            cause
                + QStringLiteral(", lässt sich nicht beiseitelegen und bleibt, wie sie ist; der Editor legt diesmal "
                                 "keine an.")};
}

} // namespace RecoveryFile
