#include "capturingmainwindow.h"
#include "menucommands.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace MenuCommands;

// The popup is made from the table of commands, and the scripts that drive the real program
// find its items where the window shows them.
class TestPopupItems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_window.reset(); }
    void eachRowIsAnItem();
    void theProgramListsTheShownItems();
    void theXvfbScriptsCountThePopupAsTheWindowShowsIt();

private:
    QStringList shownItems()
    {
        QStringList items;
        for (QAction *action : m_window->popupMenu()->actions()) {
            if (!action->isSeparator() && action->isVisible())
                items.append(action->text());
        }
        return items;
    }

    QTemporaryDir m_directory;
    std::unique_ptr<CapturingMainWindow> m_window;
};

void TestPopupItems::initTestCase()
{
    QVERIFY(m_directory.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_directory.filePath(u"data"_qs)));
    m_window = std::make_unique<CapturingMainWindow>(m_directory.path());
}

void TestPopupItems::eachRowIsAnItem()
{
    const QList<QAction *> actions = m_window->popupMenu()->actions();
    const std::span<const Command> rows = commands();
    QCOMPARE(actions.size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Command &row = rows[i];
        QAction *action = actions.at(qsizetype(i));
        QCOMPARE(action, m_window->popupItem(row.index));
        QCOMPARE(action->isSeparator(), row.isSeparator());
        QCOMPARE(action->isVisible(), row.shown);
        QCOMPARE(action->objectName(), u"pmnuitvMenü(%1)"_qs.arg(row.index));
        if (row.isSeparator())
            continue;
        QCOMPARE(action->text(), row.text());
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut ? row.shortcut : "")));
        QCOMPARE(action->property("commandId").toString(), QString::fromLatin1(row.id));
    }
}

void TestPopupItems::theProgramListsTheShownItems()
{
    QProcess program;
    program.start(QStringLiteral(MENUEDITOR_PATH), {u"--list-commands"_qs});
    QVERIFY(program.waitForFinished());
    QCOMPARE(program.exitCode(), 0);
    QStringList captions;
    for (const QString &line : QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        const Command *row = find(QLatin1StringView(fields.at(0).toLatin1()));
        QVERIFY2(row, qPrintable(line));
        QCOMPARE(fields.at(1), row->text());
        QCOMPARE(fields.at(2), QString::fromLatin1(row->shortcut ? row->shortcut : ""));
        captions.append(fields.at(1));
    }
    QCOMPARE(captions, shownItems());
}

// The scripts pick an item with the arrow keys, which pass over separators and hidden items.
void TestPopupItems::theXvfbScriptsCountThePopupAsTheWindowShowsIt()
{
    const QString bash = QStandardPaths::findExecutable(u"bash"_qs);
    if (bash.isEmpty())
        QSKIP("bash is not installed");
    QStringList expected;
    int position = 0;
    for (const QString &caption : shownItems())
        expected.append(u"%1=%2"_qs.arg(++position).arg(caption));

    QProcess script;
    script.start(bash, {u"-c"_qs,
                        u"source \"$0\" && read_popup_positions \"$1\" && for item in \"${!popup_position[@]}\"; do "
                        "echo \"${popup_position[$item]}=$item\"; done | sort -n"_qs,
                        QStringLiteral(XVFB_SESSION_SCRIPT), QStringLiteral(MENUEDITOR_PATH)});
    QVERIFY(script.waitForFinished());
    QCOMPARE(script.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(script.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), expected);
}

QTEST_MAIN(TestPopupItems)
#include "tst_popupitems.moc"
