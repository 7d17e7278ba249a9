#include "editorfiles.h"
#include "menufile.h"
#include "menufiletesting.h"
#include "heappeak.h"
#include "editorstate.h"
#include "scratchstate.h"
#include "menutree.h"
#include "nodetag.h"
#include "textfilewriter.h"
#include "windows1252.h"
#include "treetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace MenuFileTesting;

namespace {

// Lines up to about totalBytes, the nth made by line(n), n counting from 2 after the first.
template <typename Line>
QByteArray linesUpTo(qsizetype totalBytes, const QByteArray &first, Line line)
{
    QByteArray bytes = first;
    for (int n = 2; bytes.size() < totalBytes; ++n)
        bytes += line(QByteArray::number(n));
    return bytes;
}

} // namespace

class TestMenuFile : public QObject
{
    Q_OBJECT

private slots:
    void saveRefusesAnUnstorableEntry_data();
    void saveRefusesAnUnstorableEntry();
    void saveRefusesAFileTooLargeToLoad();
    void savedBlockByBlockAsEncoded_data();
    void savedBlockByBlockAsEncoded();
    void refusalAfterBlocksWereWrittenKeepsTheOldFile_data();
    void refusalAfterBlocksWereWrittenKeepsTheOldFile();
    void saveIntoAMissingDirectoryWritesNothing();
    void saveIntoAReadOnlyDirectoryKeepsTheOldFile();
    void loadWithoutAFileEmptiesTreeAndField();
    void loadOfAnUnreadableFileChangesNothing();
    void linesHaveNoLengthLimit();
    void refusalsQuoteLongTextsShort();
    void textsComeBackWhereverTheirBytesStand_data();
    void textsComeBackWhereverTheirBytesStand();
    void unencodableCharactersAreFoundWhereverTheyStand_data();
    void unencodableCharactersAreFoundWhereverTheyStand();
    void repeatedTextsStayApart();
    void nearlyEqualTextsStayApart_data();
    void nearlyEqualTextsStayApart();
    void linesAndSeparatorsAreFoundWhereverTheyStand_data();
    void linesAndSeparatorsAreFoundWhereverTheyStand();
    void outlineNumbersCarryOverNines_data();
    void outlineNumbersCarryOverNines();
    void utf8LookIsJudgedOnTheWholeFile_data();
    void utf8LookIsJudgedOnTheWholeFile();
    void readingTakesMemoryInProportion_data();
    void readingTakesMemoryInProportion();
};

void TestMenuFile::saveRefusesAnUnstorableEntry_data()
{
    QTest::addColumn<QStringList>("tree");
    // The keys count the nodes in the order they are built, while the messages give outline
    // numbers: "Info" has the key .2 but is entry 1.1, and "Ende" has the key .3 but is entry 2.
    QTest::addColumn<QString>("key");
    // A null QString here or in the next column leaves that part of the node as it was built.
    QTest::addColumn<QString>("nodeText");
    QTest::addColumn<QString>("functionText");
    QTest::addColumn<QString>("message");

    const QStringList tree{u"Start |Init"_qs, u"  Info"_qs, u"Ende"_qs};
    QTest::newRow("node text without Windows-1252 byte")
        << tree << u".2"_qs << u"Info ☺"_qs << QString()
        << u"Eintrag 1.1 „Info ☺“: Der Text enthält das Zeichen „☺“ (U+263A), das es in Windows-1252 nicht gibt."_qs;
    QTest::newRow("function text with a character beyond the BMP")
        << tree << u".3"_qs << QString() << u"Aus 😀"_qs
        << u"Eintrag 2 „Ende“: Die Funktion enthält das Zeichen „😀“ (U+1F600), das es in Windows-1252 nicht gibt."_qs;
    QTest::newRow("LF in node text")
        << tree << u".2"_qs << u"In\nfo"_qs << QString()
        << u"Eintrag 1.1 „In↵fo“: Der Text enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann."_qs;
    QTest::newRow("CR in node text")
        << tree << u".1"_qs << u"Start\r"_qs << QString()
        << u"Eintrag 1 „Start↵“: Der Text enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann."_qs;
    // Ã and ¼ are the bytes C3 BC in Windows-1252, which UTF-8 reads as ü. Nothing else in this
    // tree is beyond ASCII, so the whole file would read as UTF-8 and the text would change on
    // loading.
    QTest::newRow("text whose bytes read as UTF-8")
        << tree << u".2"_qs << u"MenÃ¼"_qs << QString()
        << u"Eintrag 1.1 „MenÃ¼“: Der Text enthält „Ã¼“; in der Menüdatei sähe das aus wie UTF-8 und käme beim Laden "
           u"als „ü“ zurück."_qs;
    // Three bytes this time: â, ‚ and ¬ are E2 82 AC, the UTF-8 form of €.
    QTest::newRow("function text whose bytes read as UTF-8")
        << tree << u".3"_qs << QString() << u"Preis â‚¬"_qs
        << u"Eintrag 2 „Ende“: Die Funktion enthält „â‚¬“; in der Menüdatei sähe das aus wie UTF-8 und käme beim Laden "
           u"als „€“ zurück."_qs;
    QTest::newRow("CR LF in function text")
        << tree << u".3"_qs << QString() << u"Power\r\nOff"_qs
        << u"Eintrag 2 „Ende“: Die Funktion enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann."_qs;
}

void TestMenuFile::saveRefusesAnUnstorableEntry()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, key);
    QFETCH(QString, nodeText);
    QFETCH(QString, functionText);
    QFETCH(QString, message);

    ScratchState editor;
    EditorState &state = editor.state;
    state.tree().clear();
    TreeText::build(state.tree(), tree);
    MenuNode *node = state.tree().find(key);
    if (!nodeText.isNull())
        state.tree().setText(node, nodeText);
    if (!functionText.isNull())
        setFunctionTextOf(state.tree(), node, functionText);
    const QByteArray oldFile = "1-Alt|\r\n";
    writeBytes(state.menuFile(), oldFile);
    // Taken after the unstorable text is set: the refused save must leave that text in the tree
    // too.
    const Snapshot before = snapshotOf(state);

    QCOMPARE(saveMenuFile(state).message(), message);
    QCOMPARE(readBytes(state.menuFile()), oldFile);
    QCOMPARE(snapshotOf(state), before);
    // Only the menu file may be listed, so a temporary file left by the refused save fails here.
    QCOMPARE(QDir(editor.directory.path()).entryList(QDir::Files), QStringList(u"Menü.txt"_qs));

    // The buffer already holds bytes, which shows that a refusal does not touch the output either.
    QByteArray bytes = "unverändert";
    QVERIFY(!encodeMenuFile(state.tree(), bytes));
    QCOMPARE(bytes, QByteArray("unverändert"));
}

// A file above the reader's bound could not be loaded again. The bound is passed lower here,
// so that the test needs no file of 256 MiB; the bound itself is the reader's.
void TestMenuFile::saveRefusesAFileTooLargeToLoad()
{
    ScratchState editor;
    EditorState &state = editor.state;
    state.tree().clear();
    TreeText::build(state.tree(), {u"Start |Init"_qs, u"  Info"_qs, u"Ende"_qs});
    // Encoded first to learn the exact size: 1-Start|Init, 1.1-Info| and 2-Ende| take 14 + 11 + 9
    // = 34 bytes with their line ends.
    QByteArray expected;
    QVERIFY(encodeMenuFile(state.tree(), expected));
    const QByteArray oldFile = "1-Alt|\r\n";
    writeBytes(state.menuFile(), oldFile);
    const Snapshot before = snapshotOf(state);

    // The limit is one byte short, 33 for a file of 34. The message gives the limit in whole MiB,
    // rounded down, which is why it says 0 MiB.
    QCOMPARE(saveMenuFile(state, expected.size() - 1).message(),
             u"Die Datei „"_qs + QDir::toNativeSeparators(state.menuFile())
                 + u"“ wird nicht geschrieben: Sie wäre %1 Bytes groß, größer als 0 MiB (%2 Bytes), und ließe sich "
                   u"nicht mehr laden. Die Datei bleibt, wie sie ist."_qs.arg(expected.size())
                       .arg(expected.size() - 1));
    QCOMPARE(readBytes(state.menuFile()), oldFile);
    QCOMPARE(snapshotOf(state), before);
    QCOMPARE(QDir(editor.directory.path()).entryList(QDir::Files), QStringList(u"Menü.txt"_qs));

    // A file of exactly the limit is still written: the bound is inclusive.
    QVERIFY(saveMenuFile(state, expected.size()));
    QCOMPARE(readBytes(state.menuFile()), expected);
    // The old bytes are put back first, otherwise the file would already hold the expected ones
    // and the save with the default limit would prove nothing.
    writeBytes(state.menuFile(), oldFile);
    QVERIFY(saveMenuFile(state));
    QCOMPARE(readBytes(state.menuFile()), expected);
}

void TestMenuFile::savedBlockByBlockAsEncoded_data()
{
    QTest::addColumn<QStringList>("tree");

    constexpr qsizetype block = menuFileBlockSize;
    QTest::newRow("a line longer than a block") << QStringList{QString(block * 3 / 2, u'x') + u" |Init"_qs, u"Ende"_qs};
    QStringList manyLengths;
    for (int i = 0; i < 70000; ++i)
        manyLengths.append(QString(i % 10 ? 2 : 0, u' ') + QString(i % 97, QChar(u'a' + i % 26)) + u" |f"_qs
                           + QString::number(i));
    QTest::newRow("short lines of many lengths under numbers of many lengths") << manyLengths;
    QStringList longAndShort;
    // Twelve long lines of about a third of a block make some four blocks. Each is 7 characters
    // longer than the one before, which shifts the place where a block ends within a line.
    for (int i = 0; i < 12; ++i)
        longAndShort << QString(block / 3 + 7 * i, u'y') << u"  kurz |ü"_qs;
    QTest::newRow("long and short lines in turn") << longAndShort;
    // "MenÃ¼" alone would look like UTF-8; the lone "ü" of the last block makes the file no UTF-8.
    QTest::newRow("the UTF-8 look spoiled in the last block only")
        << QStringList{u"MenÃ¼ |"_qs, QString(block * 2, u'x'), u"Ende |Grüße"_qs};
}

// The file is written as it is encoded, a block at a time: lines cross the blocks' ends,
// and what is judged on the whole file is judged on all blocks together.
void TestMenuFile::savedBlockByBlockAsEncoded()
{
    QFETCH(QStringList, tree);
    ScratchState editor;
    EditorState &state = editor.state;
    state.tree().clear();
    TreeText::build(state.tree(), tree);
    QByteArray expected;
    QVERIFY(encodeMenuFile(state.tree(), expected));
    // A tree that fitted into one block would pass without testing the joins between blocks.
    QVERIFY2(expected.size() > menuFileBlockSize, "the file must fill more than one block");
    writeBytes(state.menuFile(), "1-Alt|\r\n");

    QVERIFY(saveMenuFile(state));
    QCOMPARE(readBytes(state.menuFile()), expected);
    QCOMPARE(QDir(editor.directory.path()).entryList(QDir::Files), QStringList(u"Menü.txt"_qs));
}

void TestMenuFile::refusalAfterBlocksWereWrittenKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("lastFunction");
    QTest::addColumn<qint64>("byteLimit");
    // -1 sets no limit on the space; another value is the number of bytes that can be written
    // before the disk counts as full.
    QTest::addColumn<qint64>("spaceLeft");
    QTest::addColumn<QString>("message");

    // The tree of the test function: its first line fills two and a half blocks, its
    // last line comes after them.
    constexpr qint64 fileSize = 2621449 + 11 + 12;
    const qint64 noLimit = menuFileByteLimit;
    const QString unencodable =
        u"Eintrag 2 „Ende“: Die Funktion enthält das Zeichen „☺“ (U+263A), das es in Windows-1252 nicht gibt."_qs;
    // The directory is created only when the test runs, so %FILE% holds the place of a path that
    // the test fills in.
    const QString fullDisk =
        u"Die Datei „%FILE%“ kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr."_qs;
    QTest::newRow("a character without a byte") << u"Aus ☺"_qs << noLimit << qint64(-1) << unencodable;
    QTest::newRow("a line break")
        << u"Power\r\nOff"_qs << noLimit << qint64(-1)
        << u"Eintrag 2 „Ende“: Die Funktion enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann."_qs;
    QTest::newRow("a UTF-8 look")
        << u"Preis â‚¬"_qs << noLimit << qint64(-1)
        << u"Eintrag 2 „Ende“: Die Funktion enthält „â‚¬“; in der Menüdatei sähe das aus wie UTF-8 und käme beim Laden "
           u"als „€“ zurück."_qs;
    // The first line takes 2 bytes for "1-", 2,621,440 for the x's, 5 for "|Init" and 2 for the
    // line end: 2,621,449. "1.1-Info|" adds 11 and "2-Ende|Aus" 12, line ends included, so the
    // file has 2,621,472 bytes and the limit is one less. Two and a half MiB are shown as 2 MiB.
    // The sum holds only for the function text "Aus".
    QTest::newRow("one byte too large") << u"Aus"_qs << fileSize - 1 << qint64(-1)
                                        << u"Die Datei „%FILE%“ wird nicht geschrieben: Sie wäre 2.621.472 Bytes groß, "
                                           u"größer als 2 MiB (2.621.471 Bytes), "
                                           u"und ließe sich nicht mehr laden. Die Datei bleibt, wie sie ist."_qs;
    // The first block and 10 bytes fit, so the space runs out in the second block, when part of
    // the new file is already written.
    QTest::newRow("a full disk") << u"Aus"_qs << noLimit << qint64(menuFileBlockSize + 10) << fullDisk;
    QTest::newRow("a full disk at the last byte") << u"Aus"_qs << noLimit << fileSize - 1 << fullDisk;
    // The entry is named, as when the whole file was encoded before anything was written.
    QTest::newRow("a full disk, then a character without a byte")
        << u"Aus ☺"_qs << noLimit << qint64(menuFileBlockSize + 10) << unencodable;
    // The limit of one and a half blocks is passed within the first line, while the character
    // stands in the last. Its message must win, so the entries have to be checked to the end even
    // when the file is known to be too large.
    QTest::newRow("too large, then a character without a byte")
        << u"Aus ☺"_qs << qint64(menuFileBlockSize * 3 / 2) << qint64(-1) << unencodable;
}

void TestMenuFile::refusalAfterBlocksWereWrittenKeepsTheOldFile()
{
    QFETCH(QString, lastFunction);
    QFETCH(qint64, byteLimit);
    QFETCH(qint64, spaceLeft);
    QFETCH(QString, message);

    ScratchState editor;
    EditorState &state = editor.state;
    state.tree().clear();
    TreeText::build(state.tree(), {QString(menuFileBlockSize * 5 / 2, u'x') + u" |Init"_qs, u"  Info"_qs,
                                   u"Ende |"_qs + lastFunction});
    const QByteArray oldFile = "1-Alt|\r\n";
    writeBytes(state.menuFile(), oldFile);
    const Snapshot before = snapshotOf(state);
    setSpaceLeftForTesting(spaceLeft);
    // QCOMPARE returns from the function on failure; the guard lifts the space limit then too, so
    // that it does not reach the tests that follow.
    auto liftSeam = qScopeGuard([] { setSpaceLeftForTesting(-1); });

    QCOMPARE(saveMenuFile(state, byteLimit).message(),
             QString(message).replace(u"%FILE%"_qs, QDir::toNativeSeparators(state.menuFile())));
    QCOMPARE(readBytes(state.menuFile()), oldFile);
    QCOMPARE(snapshotOf(state), before);
    // Hidden files are listed as well, since a temporary file may have a name that starts with a
    // dot.
    QCOMPARE(QDir(editor.directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList(u"Menü.txt"_qs));
}

void TestMenuFile::saveIntoAMissingDirectoryWritesNothing()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString missing = directory.filePath(u"fehlt"_qs);
    EditorState state;
    state.startUp(missing);
    const Snapshot before = snapshotOf(state);

    const Outcome outcome = saveMenuFile(state);
    QVERIFY(!outcome);
    QVERIFY2(outcome.message().contains(u"„"_qs + state.menuFile() + u"“"_qs), qPrintable(outcome.message()));
    // The save must not create the missing directory to make a place for its file.
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(snapshotOf(state), before);
}

void TestMenuFile::saveIntoAReadOnlyDirectoryKeepsTheOldFile()
{
    ScratchState editor;
    EditorState &state = editor.state;
    const QByteArray oldFile = "1-Alt|Bleibt\r\n";
    writeBytes(state.menuFile(), oldFile);
    const QFile::Permissions writable = QFile::permissions(editor.directory.path());
    QVERIFY(QFile::setPermissions(editor.directory.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Without write permission the temporary directory could not be emptied on removal. The guard
    // is declared after the editor, so it runs before the editor's directory is destroyed, also
    // when a check or QSKIP leaves the function early.
    auto restore = qScopeGuard([&] { QFile::setPermissions(editor.directory.path(), writable); });
    QFile probe(editor.directory.filePath(u"probe"_qs));
    // Permissions do not bind every user, root for one. If a file can be created here in spite of
    // them, the premise of the test does not hold and it is skipped.
    if (probe.open(QIODevice::WriteOnly))
        QSKIP("this user may write into a read-only directory");

    const Outcome outcome = saveMenuFile(state);
    QVERIFY(!outcome);
    QVERIFY2(outcome.message().contains(state.menuFile()), qPrintable(outcome.message()));
    QCOMPARE(readBytes(state.menuFile()), oldFile);
}

void TestMenuFile::loadWithoutAFileEmptiesTreeAndField()
{
    ScratchState editor;
    EditorState &state = editor.state;
    // Selection, field and last key are set beforehand, so that the checks can tell what the load
    // clears from what it keeps: the tree and the field are emptied, the last key .5 stays.
    state.selectNode(state.tree().first());
    state.setFunctionText(u"getippt"_qs);
    state.setLastKey(u".5"_qs);

    QVERIFY(loadMenuFile(state));
    QVERIFY(state.tree().isEmpty());
    QCOMPARE(state.functionText(), QString());
    QCOMPARE(state.lastKey(), u".5"_qs);
    QVERIFY(!QFileInfo::exists(state.menuFile()));
}

void TestMenuFile::loadOfAnUnreadableFileChangesNothing()
{
    ScratchState editor;
    EditorState &state = editor.state;
    // A directory with the menu file's name exists but cannot be read as a file, and unlike
    // removed permissions this works for every user.
    QVERIFY(QDir(editor.directory.path()).mkdir(u"Menü.txt"_qs));
    state.selectNode(state.tree().first());
    state.setFunctionText(u"getippt"_qs);
    const Snapshot before = snapshotOf(state);

    const Outcome outcome = loadMenuFile(state);
    QVERIFY(!outcome);
    QVERIFY2(outcome.message().contains(state.menuFile()), qPrintable(outcome.message()));
    QCOMPARE(snapshotOf(state), before);
}

// Positions within a line are not held in 16 bits: the first "-" and the first "|" may
// stand far beyond character 32,766.
void TestMenuFile::linesHaveNoLengthLimit()
{
    // 40,001 digits put the first "-" beyond 32,767, the highest position a signed 16-bit number
    // can hold.
    const QString outlineNumber = QString(40000, u'0') + u'1';
    // This text holds a "-" and the function text more "|" and a "-": only the first of each
    // separates, the later ones belong to the texts.
    const QString nodeText = QString(20000, u'ü') + u"-Ende"_qs;
    const QString functionText = QString(40000, u'|') + u'-';
    const QString childText = QString(70000, u'x');
    const QString menu = outlineNumber + u'-' + nodeText + u'|' + functionText + u"\r\n"_qs + outlineNumber + u".2-"_qs
                         + childText + u"|\r\n"_qs;
    // Every character here has the same byte in Latin-1 and Windows-1252.
    const QByteArray bytes = menu.toLatin1();

    MenuTree tree;
    QString lastKey;
    QVERIFY(decodeMenuFile(bytes, tree, lastKey));
    QCOMPARE(tree.topLevelCount(), 1);
    const MenuNode *node = tree.first();
    QCOMPARE(node->key(), u'.' + outlineNumber);
    QCOMPARE(node->text(), nodeText);
    QCOMPARE(functionTextOf(node), functionText);
    QCOMPARE(node->childCount(), 1);
    QCOMPARE(node->child()->text(), childText);
    QCOMPARE(lastKey, u'.' + outlineNumber + u".2"_qs);

    QByteArray written;
    QVERIFY(encodeMenuFile(tree, written));
    // Encoding numbers the entries by their place in the tree, so the long number of the input
    // becomes 1 and that of its child 1.1.
    const QString rewritten = u"1-"_qs + nodeText + u'|' + functionText + u"\r\n1.1-"_qs + childText + u"|\r\n"_qs;
    QCOMPARE(written, rewritten.toLatin1());
}

// A refusal names the text at fault, but a line of a megabyte must not give a message of one.
void TestMenuFile::refusalsQuoteLongTextsShort()
{
    const QByteArray longNumber(1000000, '7');
    MenuTree scratch;
    QString lastKey;
    // Both lines carry the same number of a million digits. The second is refused, and the message
    // quotes 40 digits and an ellipsis.
    const Outcome read = decodeMenuFile(longNumber + "-A|\r\n" + longNumber + "-B|\r\n", scratch, lastKey);
    QCOMPARE(read.message(), u"Zeile 2: Die Gliederungsnummer „"_qs + QString(40, u'7')
                                 + u"…“ steht schon in einer früheren Zeile."_qs);

    MenuTree tree;
    // The line break stands after a million characters, far behind the 40 that are quoted, so the
    // message names the fault without showing it.
    TreeText::build(tree, {QString(1000000, u'x') + u'\n'});
    QByteArray bytes;
    QCOMPARE(encodeMenuFile(tree, bytes).message(),
             u"Eintrag 1 „"_qs + QString(40, u'x')
                 + u"…“: Der Text enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann."_qs);
}

// Line ends and the separators of a line are looked for several bytes at a time: each must be
// found wherever it stands in such a group, the last line with and without a line end, and an
// empty line must be refused with its number.
void TestMenuFile::linesAndSeparatorsAreFoundWhereverTheyStand_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("numberLength");
    QTest::addColumn<int>("textLength");
    const std::pair<const char *, QByteArray> lineEnds[] = {{"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}};
    for (const auto &[name, lineEnd] : lineEnds) {
        for (int textLength = 0; textLength <= 40; ++textLength)
            QTest::addRow("%s, number 1, text %d", name, textLength) << lineEnd << 1 << textLength;
        // The numbers end just before, at and after 16 and 32 bytes, which moves the "-" across
        // these places.
        for (const int numberLength : {15, 16, 17, 31, 32, 33}) {
            for (const int textLength : {0, 1, 15, 16, 17})
                QTest::addRow("%s, number %d, text %d", name, numberLength, textLength)
                    << lineEnd << numberLength << textLength;
        }
    }
}

void TestMenuFile::linesAndSeparatorsAreFoundWhereverTheyStand()
{
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, numberLength);
    QFETCH(int, textLength);
    // An outline number of any length: leading zeros are taken as they stand.
    const QByteArray number = QByteArray(numberLength - 1, '0') + '1';
    const QByteArray text(textLength, 'a');
    const QByteArray function(textLength % 7, 'f');
    // With number length 1 and text length 17 the lines are "1-" with 17 a's, "|" and "fff" (17 %
    // 7 = 3), then "1.1-" with 23 b's, then "2-" with 17 a's and "|". The second line has no "|"
    // at all, yet its tag is expected to be "|".
    const QByteArray lines[] = {number + '-' + text + '|' + function, number + ".1-" + QByteArray(40 - textLength, 'b'),
                                "2-" + text + '|'};
    const QByteArray file = lines[0] + lineEnd + lines[1] + lineEnd + lines[2];
    // A line end after the last line must not count as the start of another, empty one: three
    // nodes are expected either way.
    for (const QByteArray &bytes : {file, file + lineEnd}) {
        MenuTree tree;
        QString lastKey;
        const Outcome read = decodeMenuFile(bytes, tree, lastKey);
        QVERIFY2(read, qPrintable(read.message()));
        QCOMPARE(tree.nodeCount(), 3);
        const MenuNode *first = tree.find(u'.' + QString::fromLatin1(number));
        QVERIFY(first);
        QCOMPARE(first->text(), QString::fromLatin1(text));
        QCOMPARE(first->tag(), u'|' + QString::fromLatin1(function));
        QCOMPARE(first->childCount(), 1);
        QCOMPARE(first->childAt(0)->text(), QString(40 - textLength, u'b'));
        QCOMPARE(first->childAt(0)->tag(), u"|"_qs);
        const MenuNode *last = tree.find(u".2");
        QVERIFY(last);
        QCOMPARE(last->text(), QString::fromLatin1(text));
        QCOMPARE(last->tag(), u"|"_qs);
        QCOMPARE(lastKey, u".2"_qs);
    }
    MenuTree tree;
    QString lastKey;
    const Outcome refused = decodeMenuFile(lines[0] + lineEnd + lines[1] + lineEnd + lineEnd + lines[2], tree, lastKey);
    QCOMPARE(refused.message(), u"Zeile 3: Die Zeile ist leer."_qs);
    QVERIFY(tree.isEmpty());
}

// Texts are decoded and encoded several characters at a time; a byte beyond ASCII, or one
// the file cannot hold, must be found in every place of a run, at the end of a text above all.
void TestMenuFile::textsComeBackWhereverTheirBytesStand_data()
{
    QTest::addColumn<QByteArray>("special");
    // Windows-1252 assigns no character to the byte 81. It is expected as U+0081, so that it comes
    // back unchanged on saving.
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");
    // Control characters other than CR and LF, and DEL, are stored as their bytes too.
    const std::pair<QByteArray, QString> specials[] = {{QByteArray("\x80"), u"€"_qs},
                                                       {QByteArray("\x81"), QString(QChar(0x81))},
                                                       {QByteArray("\x9F"), u"Ÿ"_qs},
                                                       {QByteArray("\xA0"), QString(QChar(0xA0))},
                                                       {QByteArray("\xFC"), u"ü"_qs},
                                                       {QByteArray("\x09"), u"\t"_qs},
                                                       {QByteArray("\x1F"), QString(QChar(0x1F))},
                                                       {QByteArray("\x7F"), QString(QChar(0x7F))},
                                                       {QByteArray("\x8C"), u"Œ"_qs}};
    // Each length is tried with the special byte at each position: 350 rows for one byte, 3,150 in
    // all. The row name gives the byte in hex because some of them are not printable.
    for (const auto &[special, character] : specials) {
        for (const int length : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 23, 24, 25, 31, 32, 33, 37, 40}) {
            for (int position = 0; position < length; ++position)
                QTest::addRow("%s-%d-%d", special.toHex().constData(), length, position)
                    << special << character << length << position;
        }
    }
}

void TestMenuFile::textsComeBackWhereverTheirBytesStand()
{
    QFETCH(QByteArray, special);
    QFETCH(QString, character);
    QFETCH(int, length);
    QFETCH(int, position);
    QByteArray text(length, 'a');
    // The special is one byte and its character one QChar, so the lengths stay as fetched. Length
    // 3, position 1 and the byte FC give the line "1-aüa|aüa".
    text.replace(position, 1, special);
    QString expected(length, u'a');
    expected.replace(position, 1, character);
    const QByteArray file = "1-" + text + "|" + text + "\r\n";

    MenuTree tree;
    QString lastKey;
    QVERIFY(decodeMenuFile(file, tree, lastKey));
    QCOMPARE(tree.first()->text(), expected);
    QCOMPARE(functionTextOf(tree.first()), expected);
    QByteArray written;
    // A byte beyond ASCII stands alone among ASCII here, which is not valid UTF-8, so the file is
    // not refused for looking like it.
    QVERIFY(encodeMenuFile(tree, written));
    QCOMPARE(written, file);

    QString broken = expected;
    // The line break takes the same place. The message shows the text whole, since 40 characters,
    // the longest length in the table, are not yet cut.
    broken[position] = u'\n';
    tree.setText(tree.first(), broken);
    QCOMPARE(encodeMenuFile(tree, written).message(),
             u"Eintrag 1 „"_qs + QString(broken).replace(u'\n', u'↵')
                 + u"“: Der Text enthält einen Zeilenumbruch, den die Menüdatei nicht aufnehmen kann."_qs);
}

void TestMenuFile::unencodableCharactersAreFoundWhereverTheyStand_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("codePoint");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("inFunction");
    // Beyond Latin-1 at both ends of the range of two bytes and in its middle, and a pair of
    // surrogates; "ÿ" before the text's end shows that a Latin-1 letter does not hide them.
    const std::pair<QString, QString> characters[] = {{QString(QChar(0x100)), u"0100"_qs},
                                                      {u"☺"_qs, u"263A"_qs},
                                                      {QString(QChar(0x8000)), u"8000"_qs},
                                                      {QString(QChar(0xFFFF)), u"FFFF"_qs},
                                                      {u"😀"_qs, u"1F600"_qs}};
    for (const auto &[character, codePoint] : characters) {
        for (const int length : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 33}) {
            for (int position = 0; position < length; ++position) {
                for (const bool inFunction : {false, true}) {
                    QTest::addRow("U+%s-%d-%d-%s", qPrintable(codePoint), length, position,
                                  inFunction ? "function" : "text")
                        << character << codePoint << length << position << inFunction;
                }
            }
        }
    }
}

void TestMenuFile::unencodableCharactersAreFoundWhereverTheyStand()
{
    QFETCH(QString, character);
    QFETCH(QString, codePoint);
    QFETCH(int, length);
    QFETCH(int, position);
    QFETCH(bool, inFunction);
    QString text(length, u'a');
    text.replace(position, 1, character);
    // Only when the character is not at the end: otherwise ÿ would overwrite it, or the second
    // half of a surrogate pair.
    if (position + 1 < length)
        text.back() = u'ÿ';

    MenuTree tree;
    // The entry under test comes second, so the message must give the number 2. In the function
    // case its node text is just "B", which is what the message quotes.
    TreeText::build(tree, {u"Erster |Init"_qs, inFunction ? u"B |"_qs + text : text});
    QByteArray bytes = "unverändert";
    QCOMPARE(encodeMenuFile(tree, bytes).message(),
             u"Eintrag 2 „%1“: %2 enthält das Zeichen „%3“ (U+%4), das es in Windows-1252 nicht gibt."_qs.arg(
                 inFunction ? u"B"_qs : text, inFunction ? u"Die Funktion"_qs : u"Der Text"_qs, character, codePoint));
    QCOMPARE(bytes, QByteArray("unverändert"));
}

// Equal texts read from the file may share one string; renaming one node leaves the others.
void TestMenuFile::repeatedTextsStayApart()
{
    MenuTree tree;
    QString lastKey;
    QVERIFY(decodeMenuFile("1-Ein|\r\n1.1-Ein|Ein\r\n1.2-Ein|\r\n2-Ein|Ein\r\n", tree, lastKey));
    // Changes the text of 1.1 and the function text of 2. All texts were "Ein", so a shared string
    // changed in place would show in other entries, or in the function text of 1.1.
    tree.setText(tree.first()->child(), u"Aus"_qs);
    setFunctionTextOf(tree, tree.topLevelAt(1), u"Aus"_qs);
    QByteArray written;
    QVERIFY(encodeMenuFile(tree, written));
    QCOMPARE(written, QByteArray("1-Ein|\r\n1.1-Aus|Ein\r\n1.2-Ein|\r\n2-Ein|Aus\r\n"));
}

// Texts met again share one string: a text that differs from an earlier one in a single byte,
// wherever it stands, must not be taken for it.
void TestMenuFile::nearlyEqualTextsStayApart_data()
{
    QTest::addColumn<int>("length");
    for (int length = 1; length <= 26; ++length)
        QTest::addRow("%d", length) << length;
}

void TestMenuFile::nearlyEqualTextsStayApart()
{
    QFETCH(int, length);
    QByteArray base(length, 'a');
    for (int i = 0; i < length; ++i)
        base[i] = char('a' + i % 26);
    QByteArray file;
    QStringList expected;
    int line = 0;
    const auto add = [&](const QByteArray &text) {
        file += QByteArray::number(++line) + '-' + text + "|\r\n";
        expected.append(QString::fromLatin1(text));
    };
    for (int position = 0; position < length; ++position) {
        QByteArray other = base;
        other[position] = 'X';
        // For length 3 and position 0 the three lines are abc, Xbc and XbY: the second differs
        // from the base at the position, the third from the second in the last byte. The base
        // comes back in each round, after similar texts were read, and must still be found as
        // itself.
        add(base);
        add(other);
        add(other.left(length - 1) + (other.back() == 'Y' ? 'Z' : 'Y'));
    }
    add(base);
    MenuTree tree;
    QString lastKey;
    QVERIFY(decodeMenuFile(file, tree, lastKey));
    QStringList texts;
    tree.forEachNode([&texts](MenuNode *node) { texts.append(node->text()); });
    QCOMPARE(texts, expected);
}

void TestMenuFile::outlineNumbersCarryOverNines_data()
{
    // The two lists run side by side: entry i stands at levels[i], 0 being the top level, and must
    // be written with numbers[i]. From one entry to the next the level may rise by one at most,
    // since the test takes the parent from the level above.
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QStringList>("numbers");

    QList<int> levels{0};
    QStringList numbers{u"1"_qs};
    for (int i = 1; i <= 10; ++i) {
        levels << 1;
        numbers << u"1."_qs + QString::number(i);
    }
    levels << 2 << 2 << 0;
    numbers << u"1.10.1"_qs << u"1.10.2"_qs << u"2"_qs;
    QTest::newRow("a child of the tenth sibling") << levels << numbers;

    levels.clear();
    numbers.clear();
    for (int i = 1; i <= 100; ++i) {
        levels << 0;
        numbers << QString::number(i);
    }
    levels << 1 << 1 << 0;
    numbers << u"100.1"_qs << u"100.2"_qs << u"101"_qs;
    QTest::newRow("a hundred top-level nodes") << levels << numbers;

    levels = {0, 1};
    numbers = {u"1"_qs, u"1.1"_qs};
    for (int i = 1; i <= 10; ++i) {
        levels << 2;
        numbers << u"1.1."_qs + QString::number(i);
    }
    levels << 3 << 1 << 0;
    numbers << u"1.1.10.1"_qs << u"1.2"_qs << u"2"_qs;
    QTest::newRow("a carry deep down, then back up") << levels << numbers;

    levels.clear();
    numbers.clear();
    QString number = u"1"_qs;
    for (int level = 0; level <= 30; ++level) {
        levels << level;
        numbers << number;
        number += u".1"_qs;
    }
    // numbers[29] is thirty ones joined by dots. With its last digit replaced it is the number of
    // a second node at level 29, after the chain went one level deeper.
    const QString secondAtLevel29 = numbers[29].chopped(1) + u'2';
    levels << 29 << 0;
    numbers << secondAtLevel29 << u"2"_qs;
    QTest::newRow("a chain of 31 levels") << levels << numbers;
}

// The outline number is raised on its digits where they stand; a raise past the nines makes it
// a digit longer, and the numbers of the levels below and above must still come out right.
void TestMenuFile::outlineNumbersCarryOverNines()
{
    QFETCH(QList<int>, levels);
    QFETCH(QStringList, numbers);

    MenuTree tree;
    std::vector<MenuNode *> lastAtLevel;
    for (int i = 0; i < levels.size(); ++i) {
        const int level = levels[i];
        // The keys do not resemble the expected numbers, so a number taken from a key instead of
        // the node's place would fail.
        const QString key = u"k"_qs + QString::number(i);
        MenuNode *node = level == 0 ? tree.addTopLevel(key, u"Pkt"_qs)
                                    : tree.addChildTo(lastAtLevel[size_t(level - 1)], key, u"Pkt"_qs);
        QVERIFY(node);
        // Cuts off the nodes of deeper levels, which are no ancestors of what follows. After
        // levels 0, 1, 2, 3 a node at level 1 leaves two entries, its parent and itself.
        lastAtLevel.resize(size_t(level) + 1);
        lastAtLevel[size_t(level)] = node;
    }
    QByteArray written;
    QVERIFY(encodeMenuFile(tree, written));
    QStringList writtenNumbers;
    // Without the last CR LF, split() gives no empty piece at the end, in which indexOf() would
    // find no "-". The CR left on the other lines does not matter, as only the part before the "-"
    // is used.
    for (const QByteArray &line : written.chopped(2).split('\n'))
        writtenNumbers << QString::fromLatin1(line.first(line.indexOf('-')));
    QCOMPARE(writtenNumbers, numbers);
}

void TestMenuFile::utf8LookIsJudgedOnTheWholeFile_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("functionTexts");
    QTest::addColumn<bool>("refused");

    QTest::newRow("only ASCII") << QStringList{u"Menu"_qs, u"Ende"_qs} << QStringList{u"Aus"_qs, QString()} << false;
    // The ö of "Größe" is the byte F6, which never occurs in UTF-8. One such byte is enough: C3 BC
    // elsewhere in the file then stays Ã¼ on loading.
    QTest::newRow("the look after a byte that is no UTF-8")
        << QStringList{u"Größe"_qs, u"MenÃ¼"_qs} << QStringList{QString(), QString()} << false;
    QTest::newRow("the look before a byte that is no UTF-8")
        << QStringList{u"MenÃ¼"_qs, u"Größe"_qs} << QStringList{QString(), QString()} << false;
    // The lead byte is followed by the separator "|" and not by a continuation byte, so the file
    // is not UTF-8. Judging the function text alone would refuse it wrongly.
    QTest::newRow("a lead byte at the end of the text, the look in its function text")
        << QStringList{u"Menà"_qs} << QStringList{u"Ã¼"_qs} << false;
    QTest::newRow("the look at the end of a long text")
        << QStringList{u"Einstellungen und Anzeige MenÃ¼"_qs} << QStringList{QString()} << true;
    QTest::newRow("the look in two entries")
        << QStringList{u"MenÃ¼"_qs, u"Ende"_qs} << QStringList{QString(), u"Preis â‚¬"_qs} << true;
}

// The file is refused for looking like UTF-8 only when all of its bytes read as UTF-8, whichever
// entries the bytes beyond ASCII stand in.
void TestMenuFile::utf8LookIsJudgedOnTheWholeFile()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, functionTexts);
    QFETCH(bool, refused);

    MenuTree tree;
    for (int i = 0; i < texts.size(); ++i) {
        MenuNode *node = tree.addTopLevel(u"k"_qs + QString::number(i), texts[i]);
        QVERIFY(node);
        if (!functionTexts[i].isNull())
            setFunctionTextOf(tree, node, functionTexts[i]);
    }
    QByteArray bytes;
    const Outcome encoded = encodeMenuFile(tree, bytes);
    QCOMPARE(!encoded, refused);
    // An accepted file must hold one line feed for each entry, since none of the texts contains
    // one.
    if (refused)
        QVERIFY2(encoded.message().contains(u"sähe das aus wie UTF-8"_qs), qPrintable(encoded.message()));
    else
        QCOMPARE(Windows1252::decode(bytes).count(u'\n'), texts.size());
}

void TestMenuFile::readingTakesMemoryInProportion_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    constexpr qsizetype size = 4 * 1024 * 1024;

    QTest::newRow("the shortest lines, LF")
        << linesUpTo(size, "1-\n", [](const QByteArray &n) { return n + "-\n"; }) << true;
    QTest::newRow("the shortest lines, CR LF")
        << linesUpTo(size, "1-\r\n", [](const QByteArray &n) { return n + "-\r\n"; }) << true;
    QTest::newRow("the entries of one menu")
        << linesUpTo(size, "1-S\r\n", [](const QByteArray &n) { return "1." + n + "-\r\n"; }) << true;
    QTest::newRow("entries with texts and functions of their own")
        << linesUpTo(size, "1-S\r\n", [](const QByteArray &n) { return "1." + n + "-Pkt " + n + "|R" + n + "\r\n"; })
        << true;
    QByteArray chain = "1-\r\n";
    for (QByteArray key = "1.1"; chain.size() < size; key += ".1")
        chain += key + "-\r\n";
    QTest::newRow("a deep chain") << chain << true;
    QTest::newRow("one long text") << "1-" + QByteArray(size, 'x') + "\r\n" << true;
    QTest::newRow("blank lines") << QByteArray(size, '\n') << false;
}

// A menu file of any content is refused or read at a cost of its nodes: under 120 bytes for
// the node of a short line (its block with its key and tag, its place among the nodes the key
// index takes in and among its siblings), its key and texts as UTF-16, twice their bytes, and
// the reader's table of recent texts and its key; never a copy of each line.
void TestMenuFile::readingTakesMemoryInProportion()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    if (!HeapPeak::available())
        QSKIP("the heap's peak is measured through the address sanitizer's hooks");

    MenuTree scratch;
    QString lastKey;
    HeapPeak::reset();
    const Outcome outcome = decodeMenuFile(bytes, scratch, lastKey);
    const qint64 peak = HeapPeak::bytes();

    QCOMPARE(outcome.ok(), read);
    const qint64 nodes = scratch.nodeCount();
    qInfo("%lld bytes, %lld nodes read: a peak of %lld bytes on the heap (%.2f times the bytes, %.0f a node)",
          qint64(bytes.size()), nodes, peak, double(peak) / double(bytes.size()),
          double(peak) / double(qMax(nodes, 1)));
    constexpr qint64 recentTexts = 64 * 1024;
    qsizetype longestLine = 0;
    for (qsizetype start = 0, end = 0; start < bytes.size(); start = end + 1) {
        end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end;
        longestLine = qMax(longestLine, end - start);
    }
    // The reader decodes the key of each line into one string, as long as the longest key.
    QVERIFY2(peak <= 2 * bytes.size() + 120 * nodes + recentTexts + 2 * longestLine,
             qPrintable(QStringLiteral("%1 nodes: %2 bytes").arg(nodes).arg(peak)));
}

QTEST_GUILESS_MAIN(TestMenuFile)
#include "tst_menufile.moc"
