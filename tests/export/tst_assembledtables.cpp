#include "export/asmexport.h"
#include "model/menutree.h"
#include "model/nodetag.h"
#include "testfiles.h"
#include "textfile/windows1252.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <vector>

using namespace TestFiles;

// The exported tables as the device finds them in memory, assembled by NASM, and walked the way
// the device's menu code walks them.
namespace {

struct Tables
{
    QByteArray entrys;
    QByteArray text;
    QByteArray cmdPos;
    QByteArray cmd;
    bool withCommands = true;
};

const QRegularExpression wordValue(QStringLiteral("^[0-9][0-9A-Fa-f]*[hH]$"));

// The MenueCmd operands of the file, one list per line.
QList<QStringList> commandOperands(const QStringList &lines)
{
    QList<QStringList> operands;
    qsizetype first = 0;
    while (first < lines.size() && !lines[first].startsWith(u"MenueCmd:"))
        ++first;
    for (qsizetype i = first; i < lines.size() && lines[i].mid(20, 3) == u"DW "; ++i) {
        QStringList line;
        for (const QString &operand : lines[i].mid(23).split(u','))
            line.append(operand.trimmed());
        operands.append(line);
    }
    return operands;
}

// A routine's label becomes an address of its own; a file with an empty command (a function text
// of spaces only) is no DW line any assembler reads, so the tables before MenueCmd are assembled
// alone.
QByteArray assemblerSource(const QByteArray &exported, bool &withCommands)
{
    const QStringList lines = Windows1252::decode(exported).split(QStringLiteral("\r\n"));
    QSet<QString> labels;
    withCommands = true;
    for (const QStringList &line : commandOperands(lines)) {
        for (const QString &operand : line) {
            if (operand.isEmpty())
                withCommands = false;
            else if (!wordValue.match(operand).hasMatch())
                labels.insert(operand);
        }
    }

    QByteArray source;
    int address = 0xF000;
    for (const QString &label : labels)
        source += label.toLatin1() + " equ " + QByteArray::number(address++) + "\r\n";
    if (withCommands) {
        source += exported;
    } else {
        const qsizetype commandComment = exported.indexOf("; Kommandos");
        source += exported.first(commandComment);
    }
    source += "TablesEnd:\r\nDD MenueEntrys, MenueText, MenueCmdPos, ";
    source += withCommands ? "MenueCmd\r\n" : "TablesEnd\r\n";
    return source;
}

// Empty when the file assembles cleanly into tables; else what NASM said.
QString assemble(const QString &nasm, const QByteArray &exported, Tables &tables)
{
    QTemporaryDir directory;
    const QString source = directory.filePath(QStringLiteral("menu.asm"));
    const QString binary = directory.filePath(QStringLiteral("menu.bin"));
    writeBytes(source, assemblerSource(exported, tables.withCommands));

    QProcess process;
    process.start(nasm, {QStringLiteral("-f"), QStringLiteral("bin"), QStringLiteral("-o"), binary, source});
    if (!process.waitForFinished(30000))
        return QStringLiteral("nasm did not finish");
    const QString output = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
    // A warning means that NASM read something other than what was meant.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !output.isEmpty())
        return output.isEmpty() ? QStringLiteral("nasm failed") : output;

    const QByteArray image = readBytes(binary);
    const QByteArray labels = image.last(16);
    const auto labelAt = [&labels](int i) { return qFromLittleEndian<quint32>(labels.constData() + 4 * i); };
    const quint32 entrys = labelAt(0), text = labelAt(1), cmdPos = labelAt(2), cmd = labelAt(3);
    const quint32 end = quint32(image.size() - 16);
    tables.entrys = image.sliced(entrys, text - entrys);
    tables.text = image.sliced(text, cmdPos - text);
    tables.cmdPos = image.sliced(cmdPos, cmd - cmdPos);
    tables.cmd = image.sliced(cmd, end - cmd);
    return QString();
}

// Each menu's texts as the device finds them: menu i starts where the texts of the menus before
// it end, by their MenueEntrys values. Empty, with the first mismatch in fault, when a value
// sends the device to the wrong bytes.
QList<QByteArray> walkTexts(const Tables &tables, QString &fault)
{
    QList<QByteArray> menus;
    if (tables.entrys.size() != tables.cmdPos.size()) {
        fault = QStringLiteral("%1 text lengths, %2 entry counts").arg(tables.entrys.size()).arg(tables.cmdPos.size());
        return {};
    }
    qsizetype offset = 0;
    qsizetype entries = 0;
    for (qsizetype i = 0; i < tables.entrys.size(); ++i) {
        const auto length = quint8(tables.entrys[i]);
        const auto count = quint8(tables.cmdPos[i]);
        const QByteArray texts = tables.text.mid(offset, length);
        if (texts.size() != length || !texts.endsWith('\0') || texts.count('\0') != count) {
            fault = QStringLiteral("menu %1: MenueEntrys %2 and MenueCmdPos %3 at offset %4 give %5")
                        .arg(i)
                        .arg(length)
                        .arg(count)
                        .arg(offset)
                        .arg(QString::fromLatin1(texts.toHex(' ')));
            return {};
        }
        menus.append(texts);
        offset += length;
        entries += count;
    }
    if (offset != tables.text.size()) {
        fault = QStringLiteral("the text lengths add up to %1, MenueText holds %2 bytes").arg(offset).arg(tables.text.size());
        return {};
    }
    if (tables.withCommands && tables.cmd.size() != 2 * entries) {
        fault = QStringLiteral("%1 entries, MenueCmd holds %2 bytes").arg(entries).arg(tables.cmd.size());
        return {};
    }
    return menus;
}

// A piece of a node text as typed, and the bytes it puts into memory. A text may close its
// quote, list byte values and open it again.
struct Piece
{
    const char16_t *typed;
    QByteArray bytes;
};

const std::vector<Piece> &pieces()
{
    static const std::vector<Piece> all = {
        {u"Messen", "Messen"},
        {u"Größe", "Gr\xf6\xdf" "e"},
        {u"Öl €", "\xd6l \x80"},
        {u"Licht ein-aus", "Licht ein-aus"},
        {u"Zeit:10", "Zeit:10"},
        {u"a , b", "a , b"},
        {u"x, 0Ah", "x, 0Ah"},
        {u"1, 00h", "1, 00h"},
        {u"\"Zitat\";%", "\"Zitat\";%"},
        {u"', 0Dh, 0Ah, '", "\r\n"},
        {u"', 0ah, '", "\n"},
        {u"', 0DH, '", "\r"},
        {u"', 13, '", "\r"},
        {u"',10,'", "\n"},
        {u"' , 0Dh , '", "\r"},
        {u"', 27h, '", "'"},
        {u"', 0FFh, 7, '", "\xff\x07"},
    };
    return all;
}

// A node text of up to four pieces, sometimes with an annotation after " :" that stays in the
// editor; short texts once a menu nears the 255 bytes of its text length.
QString nodeText(QRandomGenerator &random, qsizetype budget, QByteArray &bytes)
{
    QString text;
    bytes.clear();
    const int pieceCount = random.bounded(5);
    for (int i = 0; i < pieceCount; ++i) {
        const Piece &piece = pieces()[size_t(random.bounded(int(pieces().size())))];
        if (bytes.size() + piece.bytes.size() > budget)
            break;
        text += QString::fromUtf16(piece.typed);
        bytes += piece.bytes;
    }
    if (random.bounded(4) == 0)
        text += QStringLiteral(" :Hinweis %1").arg(random.bounded(100));
    return text;
}

// A menu tree of random shape, and what each menu's texts must assemble to, menu by menu in
// the order the device numbers them (breadth-first).
QList<QByteArray> generateMenu(MenuTree &tree, quint32 seed)
{
    QRandomGenerator random(seed);
    QString key;
    QList<QByteArray> menus;
    std::vector<std::pair<MenuNode *, int>> toFill = {{nullptr, 0}};
    for (size_t next = 0; next < toFill.size(); ++next) {
        const auto [parent, depth] = toFill[next];
        const int entries = 1 + random.bounded(depth == 0 ? 4 : 9);
        QByteArray menu;
        for (int i = 0; i < entries; ++i) {
            QByteArray bytes;
            const qsizetype budget = 255 - menu.size() - (entries - i);
            key = NextKey(key);
            MenuNode *node = tree.addChildTo(parent, key, nodeText(random, std::min<qsizetype>(budget, 40), bytes));
            menu += bytes + '\0';
            if (depth < 4 && random.bounded(3) == 0)
                toFill.emplace_back(node, depth + 1);
            else if (random.bounded(4) != 0)
                SetFunction(tree, node, QStringLiteral("Routine%1").arg(random.bounded(50)));
        }
        menus.append(menu);
    }
    return menus;
}

} // namespace

class TestAssembledTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenTablesLeadToTheirTexts_data();
    void goldenTablesLeadToTheirTexts();
    void generatedTablesHoldTheirTexts_data();
    void generatedTablesHoldTheirTexts();

private:
    QString m_nasm;
};

void TestAssembledTables::initTestCase()
{
    m_nasm = QStandardPaths::findExecutable(QStringLiteral("nasm"));
    QVERIFY2(!m_nasm.isEmpty(), "nasm is not installed; ./dev.sh test installs it (Debian package nasm)");
}

void TestAssembledTables::goldenTablesLeadToTheirTexts_data()
{
    QTest::addColumn<QString>("asmFile");
    const QDir cases(QStringLiteral(EXPORT_TEST_CASES));
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (names.isEmpty())
        qFatal("no golden cases in %s", EXPORT_TEST_CASES);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << cases.filePath(name + QStringLiteral("/expected.asm"));
}

void TestAssembledTables::goldenTablesLeadToTheirTexts()
{
    QFETCH(QString, asmFile);
    Tables tables;
    const QString assembled = assemble(m_nasm, readBytes(asmFile), tables);
    QVERIFY2(assembled.isEmpty(), qPrintable(assembled));

    QString fault;
    const QList<QByteArray> menus = walkTexts(tables, fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(!menus.isEmpty());
}

void TestAssembledTables::generatedTablesHoldTheirTexts_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 100; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestAssembledTables::generatedTablesHoldTheirTexts()
{
    QFETCH(quint32, seed);
    MenuTree tree;
    const QList<QByteArray> expected = generateMenu(tree, seed);
    QByteArray exported;
    const Outcome outcome = encodeAsmFile(tree, exported);
    QVERIFY2(outcome, qPrintable(outcome.message()));

    Tables tables;
    const QString assembled = assemble(m_nasm, exported, tables);
    QVERIFY2(assembled.isEmpty(), qPrintable(assembled));
    QVERIFY(tables.withCommands);

    QString fault;
    const QList<QByteArray> menus = walkTexts(tables, fault);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(menus, expected);
}

QTEST_GUILESS_MAIN(TestAssembledTables)
#include "tst_assembledtables.moc"
