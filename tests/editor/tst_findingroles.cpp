#include "capturingmainwindow.h"
#include "findings.h"
#include "menucommands.h"

#include <QAccessible>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An error (a function that is no command), a warning (no routine), a closed menu hiding both.
const QByteArray menu = "1-Start|\r\n"
                        "1.1-Falsch|a x\r\n"
                        "1.2-Ohne|\r\n"
                        "2-Ende|Off\r\n";

} // namespace

// A node's findings are its tooltip and accessible description, as the tree answers them for
// the roles while the window's view shows findings.
class TestFindingRoles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findingsAreTheNodesRoles();

private:
    QTemporaryDir m_settings;
};

void TestFindingRoles::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_settings.filePath(u"data"_qs)));
}

void TestFindingRoles::findingsAreTheNodesRoles()
{
    QTemporaryDir directory;
    QFile file(directory.filePath(u"Menü.txt"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(menu);
    file.close();
    auto form = std::make_unique<CapturingMainWindow>(directory.path());
    QVERIFY(form->history().run(MenuCommands::Load));
    MenuTree &tree = form->state().tree();
    const Findings &findings = form->findings();

    QStringList seen;
    tree.forEachNode([&](MenuNode *node) {
        const QModelIndex index = tree.indexOf(node);
        const QVariant tip = index.data(Qt::ToolTipRole);
        QCOMPARE(index.data(Qt::AccessibleDescriptionRole), tip);
        QCOMPARE(form->treeView()->findingsText(index), tip.toString());
        const QString own = findingsText(findings, node);
        if (node->child() && !node->isExpanded())
            QVERIFY(tip.toString().contains(findings.belowText(node)));
        else
            QCOMPARE(tip.toString(), own);
        seen.append(node->text() + (tip.isNull() ? u" -"_qs : u" +"_qs));
    });
    QCOMPARE(seen, (QStringList{u"Start +"_qs, u"Falsch +"_qs, u"Ohne +"_qs, u"Ende -"_qs}));

    // Opened, the menu hides nothing: its own findings are all it says.
    MenuNode *start = tree.first();
    tree.setExpanded(start, true);
    QCOMPARE(tree.indexOf(start).data(Qt::ToolTipRole).toString(), findingsText(findings, start));
}

QTEST_MAIN(TestFindingRoles)
#include "tst_findingroles.moc"
