#include "capturingmainwindow.h"
#include "characterdisplay.h"
#include "devicepreview.h"
#include "menucommands.h"
#include "teststep.h"

#include <QComboBox>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray menu = QStringLiteral("1-Größe|SetG\r\n2-Maß|SetM\r\n3-Übersicht|Show\r\n").toLatin1();

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The preview's "Zeichensatz": the display shows what a display of that ROM shows for the
// exported codes, the findings follow it, "export" writes for it, and the menu file keeps it.
class TestPreviewCharset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void displayFindingsAndExportFollowTheChoice_data();
    void displayFindingsAndExportFollowTheChoice();

private:
    QTemporaryDir m_settings;
};

void TestPreviewCharset::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

void TestPreviewCharset::displayFindingsAndExportFollowTheChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QByteArray>("exported");

    QTest::newRow("Windows-1252") << 0 << QStringList{u"Größe"_qs, u"Maß"_qs, u"Übersicht"_qs} << 0 << 0
                                  << QByteArray("'Gr\xF6\xDF"
                                                "e', 00h");
    // A00 has no Ü: the export refuses that entry, and the display shows its Windows-1252 byte
    // DCh as the katakana there.
    QTest::newRow("HD44780 A00") << 1 << QStringList{u"Gröβe"_qs, u"Maβ"_qs, u"ﾜbersicht"_qs} << 1 << 2 << QByteArray();
    QTest::newRow("HD44780 A02") << 2 << QStringList{u"Größe"_qs, u"Maß"_qs, u"Übersicht"_qs} << 0 << 0
                                 << QByteArray("'Gr', 0F6h, 0DFh, 'e', 00h");
}

void TestPreviewCharset::displayFindingsAndExportFollowTheChoice()
{
    QFETCH(int, choice);
    QFETCH(QStringList, shown);
    QFETCH(int, errors);
    QFETCH(int, warnings);
    QFETCH(QByteArray, exported);
    QTemporaryDir directory;
    {
        QFile file(directory.filePath(u"Menü.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(menu);
    }
    {
        CapturingMainWindow form(directory.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.history().run(MenuCommands::Load));
        form.setPreviewOpen(true);
        DevicePreview *preview = form.devicePreview();
        auto *charsets = preview->findChild<QComboBox *>(u"Zeichensatz"_qs);
        QVERIFY(charsets);
        QCOMPARE(charsets->count(), 3);
        QCOMPARE(charsets->itemText(1), u"HD44780 A00"_qs);
        charsets->setCurrentIndex(choice);
        emit charsets->activated(choice);
        QStringList lines;
        for (const QString &line : preview->display()->lines().mid(0, 3))
            lines.append(line.trimmed());
        QCOMPARE(lines, shown);
        QCOMPARE(form.findings().errorCount(), errors);
        QCOMPARE(form.findings().warningCount(), warnings);
    }
    // The next start for the same menu file keeps the choice, before the preview opens.
    CapturingMainWindow next(directory.path());
    QVERIFY(next.history().run(MenuCommands::Load));
    QCOMPARE(next.findings().errorCount(), errors);
    QCOMPARE(next.findings().warningCount(), warnings);
    const bool written = bool(next.history().run(MenuCommands::Export));
    QCOMPARE(written, !exported.isEmpty());
    if (written)
        QVERIFY2(readFile(directory.filePath(u"Menü.asm"_qs)).contains(exported),
                 readFile(directory.filePath(u"Menü.asm"_qs)).constData());
    next.setPreviewOpen(true);
    QCOMPARE(next.devicePreview()->findChild<QComboBox *>(u"Zeichensatz"_qs)->currentIndex(), choice);
}

QTEST_MAIN(TestPreviewCharset)
#include "tst_previewcharset.moc"
