#include "capturingmainwindow.h"
#include "characterdisplay.h"
#include "devicepreview.h"
#include "mainwindow.h"
#include "menucommands.h"
#include "nodetag.h"
#include "testfiles.h"
#include "teststep.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace MenuCommands;

namespace {

// The menu of the worked example as "speichern" writes it.
const QByteArray workedExample = "1-Start|\r\n"
                                 "1.1-Messen|\r\n"
                                 "1.1.1-Spannung|MessU\r\n"
                                 "1.1.2-Strom :I| MessI \r\n"
                                 "1.2-Info|\r\n";

// The window in a program directory of its own with a menu file loaded, driven through its
// controls as a user would.
class Window : public WindowFixture
{
public:
    explicit Window(const QByteArray &menuFile = workedExample) { writeMenuFile(menuFile); }

    void show()
    {
        WindowFixture::show();
        command(nullptr, Load);
        QVERIFY(form.failures.isEmpty());
        // Opened without a right click, which would select a node.
        tree().setExpandedFrom(tree().first(), true);
    }

    DevicePreview *preview() const { return form.devicePreview(); }

    // Focus and shortcuts go by the active window, and with the preview open there are two. Each
    // helper that sends keys or clicks activates its window first, so an earlier step in the other
    // window does not matter.
    void activate(QWidget *window)
    {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void pressF4(QWidget *control)
    {
        activate(control->window());
        QTest::keyClick(control, Qt::Key_F4);
    }

    void openPreview()
    {
        pressF4(view());
        // The preview does not exist until it is first opened, so the pointer is tested before its
        // visibility. Later closings only hide it, and the same object comes back.
        QTRY_VERIFY(preview() && preview()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(preview()));
        activate(preview());
    }

    // A key on the preview's display, which has the focus in its window.
    void pressOnDisplay(Qt::Key key)
    {
        activate(preview());
        QTest::keyClick(preview()->display(), key);
    }

    void click(MenuNode *node)
    {
        activate(&form);
        const QRect rect = view()->visualRect(tree().indexOf(node));
        // A row under a collapsed parent has no rectangle. Without this check the click would go
        // to the centre of an empty one and fail later in a place that says nothing about the
        // cause.
        QVERIFY2(rect.isValid(), "the node is not on the screen");
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Right click on node (beside the nodes for nullptr) and a click on the popup's item.
    void command(MenuNode *node, int index)
    {
        activate(&form);
        const QRect rect = node ? view()->visualRect(tree().indexOf(node)) : QRect();
        // Five pixels in from the left and five up from the bottom: in a viewport 300 high the
        // click is at y 295. The menus here must stay short enough to leave that spot free of
        // rows.
        const QPoint point = node ? rect.center() : QPoint(5, viewport()->height() - 5);
        QTest::mouseClick(viewport(), Qt::RightButton, {}, point);
        QMenu *menu = form.popupMenu();
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(form.popupItem(index)).center());
        // Waits for the popup to go, as it would otherwise take the next mouse or key event of the
        // test.
        QTRY_VERIFY(!menu->isVisible());
    }

    // Renames the selected node, so a node has to be clicked first. Ctrl+A marks the old text and
    // the typed one replaces it. Return ends the editing, and the last wait makes sure that the
    // editor has gone before the test looks at the result.
    void rename(const QString &text)
    {
        activate(&form);
        QTest::keyClick(view(), Qt::Key_F2);
        const MenuNode *selected = form.state().selectedNode();
        QTRY_VERIFY(view()->indexWidget(tree().indexOf(selected)));
        QWidget *editor = view()->indexWidget(tree().indexOf(selected));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!view()->indexWidget(tree().indexOf(selected)));
    }

    // Replaces what the function field shows without storing it: the node gets the text with the
    // next selection or store. An empty text types nothing and leaves the old one marked in the
    // field.
    void type(const QString &text)
    {
        activate(&form);
        QTest::keyClick(form.functionField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.functionField(), text);
    }

    void undoKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        activate(&form);
        // The tree must have the focus, because a line edit handles Ctrl+Z and Ctrl+Y as undo and
        // redo of its own text.
        view()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), view());
        // The number of nodes and the selected node's text are kept to prove that the key had an
        // effect. That suits a rename, an insertion or a deletion; undoing an edit that changes
        // neither of the two would fail here.
        const qsizetype nodes = tree().nodeCount();
        const QString texts = form.state().selectedNode() ? form.state().selectedNode()->text() : QString();
        QTest::keyClick(view(), key, modifiers);
        QVERIFY(tree().nodeCount() != nodes
                || texts != (form.state().selectedNode() ? form.state().selectedNode()->text() : QString()));
    }

    // The display's rows without the blanks that fill them.
    QStringList shownEntries() const
    {
        QStringList entries;
        for (const QString &line : preview()->display()->lines())
            entries.append(line.trimmed());
        // Drops blank rows at the end only. A blank row between entries stays in the list and
        // makes the comparison fail.
        while (!entries.isEmpty() && entries.last().isEmpty())
            entries.removeLast();
        return entries;
    }

    QString title() const { return preview()->findChild<QLabel *>(QStringLiteral("Menü"))->text(); }
};

// A screen as menu2asm --walk prints it: the heading, then its lines.
struct PrintedScreen
{
    // The key that led to this screen, such as "enter", or "Anfang" for a screen reached without
    // one.
    QString key;
    QStringList lines;
};

// A line "-- enter --" opens a screen with the key "enter", and the lines up to the next such
// heading belong to it. Lines before the first heading are passed over. Empty lines are dropped
// too, so positions in lines count the printed lines that are not empty.
std::vector<PrintedScreen> printedScreens(const QString &path)
{
    std::vector<PrintedScreen> screens;
    const QString text = QString::fromUtf8(TestFiles::readBytes(path));
    static const QRegularExpression heading(QStringLiteral("^-- (.+) --$"));
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (const QRegularExpressionMatch match = heading.match(line); match.hasMatch())
            screens.push_back({match.captured(1), {}});
        else if (!screens.empty())
            screens.back().lines.append(line);
    }
    return screens;
}

// The tables name a submenu by its number, which the tree has only once it is exported.
QStringList withoutMenuNumber(QStringList screen)
{
    // "Menü 2: Start > Messen" becomes "Menü: Start > Messen". "Hauptmenü" has no number and stays
    // as it is.
    if (!screen.isEmpty())
        screen.first().replace(QRegularExpression(QStringLiteral("^Menü \\d+: ")), QStringLiteral("Menü: "));
    return screen;
}

// The pixel with the lowest grey value in the area, both edges included. The search starts from
// white, which is also the result for an empty area. The area must lie within the image.
QRgb darkest(const QImage &image, const QRect &area)
{
    QRgb found = qRgb(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < qGray(found))
                found = image.pixel(x, y);
        }
    }
    return found;
}

} // namespace

class TestDevicePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void walkIsTheWalkOfMenu2asm();
    void followsTheWindow_data();
    void followsTheWindow();
    void f4OpensAndClosesItWhereItWas();
    void popupItemOpensAndClosesIt();
    void placeOffTheScreensIsPassedOver();
    void displaySizes_data();
    void displaySizes();
    void drawsCharactersInCells_data();
    void drawsCharactersInCells();
    void closedPreviewLeavesTheWindowAsItWas();
    void findingsLineShowsTheSelectedNodesFindings_data();
    void findingsLineShowsTheSelectedNodesFindings();
    void findingsUseTheStoredDisplayWidth_data();
    void findingsUseTheStoredDisplayWidth();

private:
    // Lives as long as the test object, so the redirected settings have a place through all tests.
    QTemporaryDir m_settings;
};

// The preview keeps its place in the user's settings; the tests keep theirs here.
void TestDevicePreview::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    // setPath works for one format and scope only. This check shows that the preview's settings
    // use just these; otherwise the tests would empty and overwrite the user's own in init.
    QVERIFY(DevicePreview::settings()->fileName().startsWith(m_settings.path()));
}

void TestDevicePreview::init()
{
    // Qt Test calls init before each row of a data table as well, so a size or place stored by one
    // row cannot reach the next.
    DevicePreview::settings()->clear();
}

// The screens of the worked example for the keys of the golden walk, as menu2asm --walk --keys
// prints them, while the tree selects the entry under the cursor.
void TestDevicePreview::walkIsTheWalkOfMenu2asm()
{
    Window window;
    STEP(window.show());
    STEP(window.openPreview());
    const std::vector<PrintedScreen> screens = printedScreens(
        QStringLiteral(TOOL_TEST_CASES "/walk-worked-example.txt"));
    // A file that could not be read would give no screens, and the loop below would pass without
    // having compared anything.
    QVERIFY(screens.size() > 5);
    // Both keys for going back get their turn: exchange returns the old value, so the first "back"
    // presses Backspace, the second Escape, the third Backspace again.
    bool escapeForBack = false;
    for (const PrintedScreen &screen : screens) {
        if (screen.key == u"enter")
            window.pressOnDisplay(Qt::Key_Return);
        else if (screen.key == u"up")
            window.pressOnDisplay(Qt::Key_Up);
        else if (screen.key == u"down")
            window.pressOnDisplay(Qt::Key_Down);
        else if (screen.key == u"back")
            window.pressOnDisplay(std::exchange(escapeForBack, !escapeForBack) ? Qt::Key_Escape : Qt::Key_Backspace);
        else
            QCOMPARE(screen.key, QStringLiteral("Anfang"));
        const QStringList expected = withoutMenuNumber(screen.lines);
        QCOMPARE(window.preview()->screen(), expected);
        // What the window shows of it: the title, the display's rows, the status line.
        QCOMPARE(window.title(), expected.first());
        const CharacterDisplay *display = window.preview()->display();
        for (int row = 0; row < 4; ++row) {
            const QString line = expected[row + 2];
            QCOMPARE(display->lines()[row], line.mid(3, 20));
            QCOMPARE(display->cursorRow() == row, line.startsWith(u'>'));
        }
        // Title, borders and four rows make seven lines; an eighth is the status. Without it the
        // status line must be empty.
        QCOMPARE(window.preview()->statusLine()->text(), expected.size() > 7 ? expected.last() : QString());
        // No key has been pressed yet on the first screen, so the tree need not have a selection.
        if (screen.key == u"Anfang")
            continue;
        const MenuNode *selected = window.form.state().selectedNode();
        QVERIFY(selected);
        // The display leaves out the annotation: the node's "Strom :I" is cut at " :" to "Strom",
        // and the row is trimmed of its filling blanks before the two are compared.
        QCOMPARE(selected->text().section(QStringLiteral(" :"), 0, 0), display->lines()[display->cursorRow()].trimmed());
        QVERIFY(window.view()->visualRect(window.tree().indexOf(selected)).isValid());
    }
}

void TestDevicePreview::followsTheWindow_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("status");

    QTest::newRow("a click selects the menu") << QStringList{u"click Strom :I"_qs} << u"Menü: Start > Messen"_qs
                                              << QStringList{u"Spannung"_qs, u"Strom"_qs} << 1 << QString();
    // From Messen the first Down goes to Spannung, the second to Strom. The preview thereby
    // changes to the menu inside Messen, with the cursor on its second row, row 1.
    QTest::newRow("the arrow keys of the tree")
        << QStringList{u"click Messen"_qs, u"tree Down"_qs, u"tree Down"_qs} << u"Menü: Start > Messen"_qs
        << QStringList{u"Spannung"_qs, u"Strom"_qs} << 1 << QString();
    // The annotation after " :" goes into the node's text but not onto the display, which shows
    // just "Hilfe".
    QTest::newRow("a rename") << QStringList{u"click Info"_qs, u"rename Hilfe :Anmerkung"_qs} << u"Menü: Start"_qs
                              << QStringList{u"Messen"_qs, u"Hilfe"_qs} << 1 << QString();
    QTest::newRow("its undo") << QStringList{u"click Info"_qs, u"rename Hilfe"_qs, u"undo"_qs} << u"Menü: Start"_qs
                              << QStringList{u"Messen"_qs, u"Info"_qs} << 1 << QString();
    QTest::newRow("its redo") << QStringList{u"click Info"_qs, u"rename Hilfe"_qs, u"undo"_qs, u"redo"_qs}
                              << u"Menü: Start"_qs << QStringList{u"Messen"_qs, u"Hilfe"_qs} << 1 << QString();
    QTest::newRow("a rename of the entry above")
        << QStringList{u"click Messen"_qs, u"rename Messung"_qs, u"click Spannung"_qs} << u"Menü: Start > Messung"_qs
        << QStringList{u"Spannung"_qs, u"Strom"_qs} << 0 << QString();
    // The new node goes below Info, so the menu with Info in it looks as before. The next row
    // enters Info and finds "leer" there.
    QTest::newRow("einfügen") << QStringList{u"click Info"_qs, u"popup einfügen"_qs} << u"Menü: Start"_qs
                              << QStringList{u"Messen"_qs, u"Info"_qs} << 1 << QString();
    QTest::newRow("einfügen, then into it") << QStringList{u"click Info"_qs, u"popup einfügen"_qs, u"display Return"_qs}
                                            << u"Menü: Start > Info"_qs << QStringList{u"leer"_qs} << 0 << QString();
    // With nothing selected the popup is opened beside the nodes, and the new entry lands next to
    // Start.
    QTest::newRow("einfügen at the top level") << QStringList{u"popup einfügen"_qs} << u"Hauptmenü"_qs
                                               << QStringList{u"Start"_qs, u"leer"_qs} << 0 << QString();
    QTest::newRow("löschen") << QStringList{u"click Messen"_qs, u"popup löschen"_qs} << u"Menü: Start"_qs
                             << QStringList{u"Info"_qs} << 0 << QString();
    // Undo selects the node it brought back, which takes the cursor to Messen in row 0 again.
    QTest::newRow("löschen undone") << QStringList{u"click Messen"_qs, u"popup löschen"_qs, u"undo"_qs}
                                    << u"Menü: Start"_qs << QStringList{u"Messen"_qs, u"Info"_qs} << 0 << QString();
    // Info becomes the last entry inside Messen. The preview follows it there, from row 1 of one
    // menu to row 2 of another.
    QTest::newRow("einrücken") << QStringList{u"click Info"_qs, u"popup einrücken"_qs} << u"Menü: Start > Messen"_qs
                               << QStringList{u"Spannung"_qs, u"Strom"_qs, u"Info"_qs} << 2 << QString();
    // The file is rewritten first, then loaded over a tree whose selected node disappears. The
    // preview falls back to the first row of the main menu.
    QTest::newRow("laden") << QStringList{u"click Strom :I"_qs, u"file 1-Neu|\r\n2-Zwei|R\r\n"_qs, u"popup laden"_qs}
                           << u"Hauptmenü"_qs << QStringList{u"Neu"_qs, u"Zwei"_qs} << 0 << QString();
    // The node still holds MessU at this point. The status names MessV, so the preview reads the
    // field for the shown node, and it leaves out the blanks around the name.
    QTest::newRow("a routine typed, not yet stored")
        << QStringList{u"click Spannung"_qs, u"type  MessV "_qs, u"display Return"_qs} << u"Menü: Start > Messen"_qs
        << QStringList{u"Spannung"_qs, u"Strom"_qs} << 0 << u"Enter: springt die Routine MessV an."_qs;
    QTest::newRow("back at the top") << QStringList{u"click Start"_qs, u"display Backspace"_qs} << u"Hauptmenü"_qs
                                     << QStringList{u"Start"_qs} << 0 << u"Zurück: schon im Hauptmenü."_qs;
    // Return enters Start with the cursor on Messen, the second Return enters Messen, and Down
    // moves to Strom. The click on Info must then override the place the preview's own keys had
    // reached.
    QTest::newRow("the preview's keys, then a click")
        << QStringList{u"click Start"_qs, u"display Return"_qs, u"display Return"_qs, u"display Down"_qs,
                       u"click Info"_qs}
        << u"Menü: Start"_qs << QStringList{u"Messen"_qs, u"Info"_qs} << 1 << QString();
}

void TestDevicePreview::followsTheWindow()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    QFETCH(int, cursor);
    QFETCH(QString, status);
    Window window;
    STEP(window.show());
    STEP(window.openPreview());
    const std::map<QString, int> popupItems{{u"einfügen"_qs, Insert},
                                            {u"löschen"_qs, Delete},
                                            {u"einrücken"_qs, Indent},
                                            {u"ausrücken"_qs, Outdent},
                                            {u"laden"_qs, Load}};
    const std::map<QString, Qt::Key> keys{{u"Return"_qs, Qt::Key_Return},
                                          {u"Down"_qs, Qt::Key_Down},
                                          {u"Up"_qs, Qt::Key_Up},
                                          {u"Backspace"_qs, Qt::Key_Backspace}};
    for (const QString &action : actions) {
        const QString verb = action.section(u' ', 0, 0);
        const QString argument = action.section(u' ', 1);
        if (verb == u"click") {
            window.click(window.nodeWithText(argument));
        } else if (verb == u"rename") {
            window.rename(argument);
        } else if (verb == u"undo") {
            window.undoKey(Qt::Key_Z, Qt::ControlModifier);
        } else if (verb == u"redo") {
            window.undoKey(Qt::Key_Y, Qt::ControlModifier);
        } else if (verb == u"popup") {
            window.command(window.form.state().selectedNode(), popupItems.at(argument));
        } else if (verb == u"file") {
            window.writeMenuFile(argument.toLatin1());
        } else if (verb == u"type") {
            window.type(argument);
        } else if (verb == u"tree") {
            window.activate(&window.form);
            QTest::keyClick(window.view(), keys.at(argument));
        } else {
            QCOMPARE(verb, QStringLiteral("display"));
            window.pressOnDisplay(keys.at(argument));
        }
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(window.form.failures.isEmpty());
    QCOMPARE(window.title(), title);
    QCOMPARE(window.shownEntries(), entries);
    QCOMPARE(window.preview()->screen(), window.preview()->screen());
    QCOMPARE(window.preview()->display()->cursorRow(), cursor);
    QCOMPARE(window.preview()->statusLine()->text(), status);
}

// F4 in either window opens and closes the preview; it opens where it was, with the display
// size it had, and a window of the next run opens it when it was open at the end.
void TestDevicePreview::f4OpensAndClosesItWhereItWas()
{
    QPoint place;
    {
        Window window;
        STEP(window.show());
        QVERIFY(!window.preview());
        STEP(window.openPreview());
        window.preview()->setDisplaySize({16, 2});
        window.preview()->move(window.preview()->pos() + QPoint(30, 20));
        place = window.preview()->pos();
        window.pressF4(window.preview()->display());
        QTRY_VERIFY(!window.preview()->isVisible());
        QCOMPARE(DevicePreview::settings()->value(QStringLiteral("Gerätevorschau/offen")).toBool(), false);
        window.pressF4(window.view());
        QTRY_VERIFY(window.preview()->isVisible());
        QCOMPARE(window.preview()->pos(), place);
        QCOMPARE(window.preview()->screen()[1], QStringLiteral("  +----------------+"));
    }
    QCOMPARE(DevicePreview::settings()->value(QStringLiteral("Gerätevorschau/offen")).toBool(), true);
    Window next;
    STEP(next.show());
    next.form.restorePreview();
    QVERIFY(next.preview() && next.preview()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(next.preview()));
    QCOMPARE(next.preview()->pos(), place);
    QCOMPARE(next.preview()->displaySize().columns, 16);
    QCOMPARE(next.preview()->displaySize().rows, 2);
    next.pressF4(next.preview()->display());
    QTRY_VERIFY(!next.preview()->isVisible());
    Window closed;
    STEP(closed.show());
    closed.form.restorePreview();
    QVERIFY(!closed.preview());
}

// A place kept from a screen that is no longer there: the preview opens beside the window, and
// a free size comes back as one.
void TestDevicePreview::placeOffTheScreensIsPassedOver()
{
    DevicePreview::settings()->setValue(QStringLiteral("Gerätevorschau/Position"), QPoint(-30000, -30000));
    DevicePreview::settings()->setValue(QStringLiteral("Gerätevorschau/Anzeige"), QStringLiteral("24x3"));
    Window window;
    STEP(window.show());
    STEP(window.openPreview());
    QVERIFY(QGuiApplication::screenAt(window.preview()->pos()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(available.contains(window.preview()->frameGeometry()));
    QCOMPARE(window.preview()->pos().x(), std::min(window.form.frameGeometry().right() + 8,
                                                   available.right() + 1 - window.preview()->frameGeometry().width()));
    QCOMPARE(window.preview()->screen()[1], u"  +"_qs + QString(24, u'-') + u'+');
    QCOMPARE(window.preview()->findChild<QComboBox *>(QStringLiteral("Anzeigegröße"))->currentText(), u"frei"_qs);
    QCOMPARE(window.preview()->findChild<QSpinBox *>(QStringLiteral("Zeilen"))->value(), 3);
}

// The popup's item, after a separator, does what F4 does.
void TestDevicePreview::popupItemOpensAndClosesIt()
{
    Window window;
    STEP(window.show());
    const QList<QAction *> items = window.form.popupMenu()->actions();
    const qsizetype item = items.indexOf(window.form.popupItem(Preview));
    QCOMPARE(items.at(item)->text(), QStringLiteral("Gerätevorschau"));
    QVERIFY(items.at(item - 1)->isSeparator());
    window.command(window.nodeWithText(u"Info"_qs), Preview);
    QTRY_VERIFY(window.preview() && window.preview()->isVisible());
    QCOMPARE(window.shownEntries(), (QStringList{u"Messen"_qs, u"Info"_qs}));
    window.command(window.nodeWithText(u"Messen"_qs), Preview);
    QTRY_VERIFY(!window.preview()->isVisible());
    QVERIFY(window.form.failures.isEmpty());
}

void TestDevicePreview::displaySizes_data()
{
    // downs is the number of Down presses in the size box, counted from 20 × 4. The free columns
    // and rows are texts to type, empty for the fixed sizes.
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("freeColumns");
    QTest::addColumn<QString>("freeRows");
    QTest::addColumn<QStringList>("display");

    QTest::newRow("20 × 4") << 0 << QString() << QString()
                            << QStringList{u"Spannung            "_qs, u"Strom               "_qs,
                                           u"                    "_qs, u"                    "_qs};
    QTest::newRow("16 × 2") << 1 << QString() << QString()
                            << QStringList{u"Spannung        "_qs, u"Strom           "_qs};
    QTest::newRow("40 × 2") << 4 << QString() << QString()
                            << QStringList{QStringLiteral("Spannung").leftJustified(40),
                                           QStringLiteral("Strom").leftJustified(40)};
    // Strom is the second entry and the display has one row, so it must scroll by one to show the
    // cursor. "Strom" is filled to six characters.
    QTest::newRow("free, 6 × 1, scrolled to the cursor") << 5 << u"6"_qs << u"1"_qs << QStringList{u"Strom "_qs};
}

// The size is chosen with the keys of the size box and, for a free size, of the spin boxes.
void TestDevicePreview::displaySizes()
{
    QFETCH(int, downs);
    QFETCH(QString, freeColumns);
    QFETCH(QString, freeRows);
    QFETCH(QStringList, display);
    Window window;
    STEP(window.show());
    window.click(window.nodeWithText(u"Strom :I"_qs));
    STEP(window.openPreview());
    auto *sizes = window.preview()->findChild<QComboBox *>(QStringLiteral("Anzeigegröße"));
    auto *columns = window.preview()->findChild<QSpinBox *>(QStringLiteral("Spalten"));
    auto *rows = window.preview()->findChild<QSpinBox *>(QStringLiteral("Zeilen"));
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(sizes, Qt::Key_Down);
    QCOMPARE(columns->isEnabled(), !freeColumns.isEmpty());
    for (const auto &[box, value] : {std::pair{columns, freeColumns}, std::pair{rows, freeRows}}) {
        if (value.isEmpty())
            continue;
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, value);
    }
    QCOMPARE(window.preview()->display()->lines(), display);
    QCOMPARE(window.preview()->display()->displaySize().columns, int(display.first().size()));
    QCOMPARE(window.preview()->display()->cursorRow(), display.size() == 1 ? 0 : 1);
    QCOMPARE(DevicePreview::settings()->value(QStringLiteral("Gerätevorschau/Anzeige")).toString(),
             downs == 0 ? QString() : QStringLiteral("%1x%2").arg(display.first().size()).arg(display.size()));
}

void TestDevicePreview::drawsCharactersInCells_data()
{
    QTest::addColumn<qreal>("pixelRatio");
    QTest::newRow("1") << 1.0;
    QTest::newRow("2") << 2.0;
    // At 1.5 the edges of cells can fall between pixels, which whole ratios do not show.
    QTest::newRow("1.5") << 1.5;
}

// Lit dots stand in the cells of characters only, umlauts included, and the cursor's mark
// beside its row; at any pixel ratio the cells are where the display says.
void TestDevicePreview::drawsCharactersInCells()
{
    QFETCH(qreal, pixelRatio);
    CharacterDisplay display;
    display.setSize({4, 2});
    display.setLines({u"ä  B"_qs, u"    "_qs}, 1);
    display.resize(300, 150);
    // The image has real pixels, 450 × 225 at a ratio of 1.5. With the ratio set on it, render
    // still draws in the widget's 300 × 150 units.
    QImage image((QSizeF(display.size()) * pixelRatio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    display.render(&image);
    const auto inPixels = [&](const QRectF &rect) {
        const QRectF scaled(rect.topLeft() * pixelRatio, rect.size() * pixelRatio);
        // One pixel is taken off each side after rounding, so that a neighbouring cell's edge does
        // not count as part of this one.
        return scaled.toRect().adjusted(1, 1, -1, -1);
    };
    // A blank cell between the letters gives the reference. Cells with a character must have a
    // pixel darker by more than 60 grey levels; the other blank cells must match the reference
    // exactly.
    const QRgb unlit = darkest(image, inPixels(display.cellRect(0, 1)));
    QVERIFY(qGray(darkest(image, inPixels(display.cellRect(0, 0)))) < qGray(unlit) - 60);
    QVERIFY(qGray(darkest(image, inPixels(display.cellRect(0, 3)))) < qGray(unlit) - 60);
    QCOMPARE(darkest(image, inPixels(display.cellRect(1, 0))), unlit);
    QCOMPARE(darkest(image, inPixels(display.cellRect(0, 2))), unlit);
    // The mark is brighter than the panel, left of the first cell of its row only.
    const auto brightest = [&](const QRectF &cell) {
        // The strip starts 2.2 cell widths left of the cell and ends one width before it. For a
        // cell 40 wide at x 100 it runs from 12 to 60.
        const QRectF left(cell.left() - cell.width() * 2.2, cell.top(), cell.width() * 1.2, cell.height());
        int found = 0;
        const QRect area = inPixels(left);
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found = std::max(found, qGray(image.pixel(x, y)));
        return found;
    };
    // The cursor was set to row 1, so the mark has to be there and row 0 must stay dark at the
    // same place.
    QVERIFY(brightest(display.cellRect(1, 0)) > 200);
    QVERIFY(brightest(display.cellRect(0, 0)) < 100);
}

// The window itself does not change with the preview: its popup items, caption and geometry.
void TestDevicePreview::closedPreviewLeavesTheWindowAsItWas()
{
    Window window;
    STEP(window.show());
    // Text, order and visibility of the items in one list, so that a single comparison catches an
    // item that was added, renamed or hidden.
    const auto popup = [&] {
        QStringList items;
        for (const QAction *item : window.form.popupMenu()->actions())
            items.append(item->isSeparator() ? u"-"_qs
                                             : item->text() + (item->isVisible() ? u""_qs : u" (verborgen)"_qs));
        return items;
    };
    const QStringList items = popup();
    const QRect geometry = window.form.geometry();
    const QString caption = window.form.windowTitle();
    STEP(window.openPreview());
    window.pressF4(window.preview()->display());
    QTRY_VERIFY(!window.preview()->isVisible());
    QCOMPARE(popup(), items);
    QCOMPARE(window.form.geometry(), geometry);
    QCOMPARE(window.form.windowTitle(), caption);
    QCOMPARE(window.form.popupItem(Load)->text(), QStringLiteral("laden"));
}

void TestDevicePreview::findingsLineShowsTheSelectedNodesFindings_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("finding");
    QTest::addColumn<QString>("counts");

    // Text beyond the prefix names the entry by its path.
    const QString wide = u"Warnung: Eintrag „"_qs;
    QTest::newRow("a menu without findings") << QStringList{u"click Info"_qs} << ""
                                             << "0 Fehler, 0 Warnungen";
    // The new text has 22 characters, two more than the 20 columns of the default display.
    QTest::newRow("a text wider than the display")
        << QStringList{u"click Info"_qs, u"rename Information zum Geraet"_qs} << wide << "0 Fehler, 1 Warnung";
    // The warning belongs to Info. With Ende selected its text goes away, but the counts cover the
    // whole menu and stay.
    QTest::newRow("another node shows the counts")
        << QStringList{u"click Info"_qs, u"rename Information zum Geraet"_qs, u"click Ende"_qs} << ""
        << "0 Fehler, 1 Warnung";
    // Typed texts are stored by the next click: "a, b" reaches Info when Ende is clicked, and the
    // emptied text reaches Ende when Info is clicked again. Both edits are in the tree when the
    // counts are read.
    QTest::newRow("an error and a warning")
        << QStringList{u"click Info"_qs, u"type a, b"_qs, u"click Ende"_qs, u"clear"_qs, u"click Info"_qs} << "Fehler: "
        << "1 Fehler, 1 Warnung";
    QTest::newRow("undo takes the finding back")
        << QStringList{u"click Info"_qs, u"rename Information zum Geraet"_qs, u"undo"_qs} << ""
        << "0 Fehler, 0 Warnungen";
    QTest::newRow("a wider display takes the warning back")
        << QStringList{u"click Info"_qs, u"rename Information zum Geraet"_qs, u"size 40 × 2"_qs} << ""
        << "0 Fehler, 0 Warnungen";
    // 18 characters fit 20 columns but not 16, so the change of size alone brings the warning.
    QTest::newRow("a narrower display makes a warning")
        << QStringList{u"click Spannung"_qs, u"rename Spannung messen AC"_qs, u"size 16 × 2"_qs} << wide
        << "0 Fehler, 1 Warnung";
}

void TestDevicePreview::findingsLineShowsTheSelectedNodesFindings()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, finding);
    QFETCH(QString, counts);
    Window window("1-Start|\r\n1.1-Messen|\r\n1.1.1-Spannung|MessU\r\n1.1.2-Strom :I| MessI \r\n"
                  "1.2-Info|ShowInfo\r\n2-Ende|Off\r\n");
    STEP(window.show());
    STEP(window.openPreview());
    for (const QString &action : actions) {
        const QString verb = action.section(u' ', 0, 0);
        const QString argument = action.section(u' ', 1);
        if (verb == u"click") {
            window.click(window.nodeWithText(argument));
        } else if (verb == u"rename") {
            window.rename(argument);
        } else if (verb == u"type") {
            window.type(argument);
        } else if (verb == u"clear") {
            window.type(QString());
            QTest::keyClick(window.form.functionField(), Qt::Key_Backspace);
        } else if (verb == u"undo") {
            window.undoKey(Qt::Key_Z, Qt::ControlModifier);
        } else {
            QCOMPARE(verb, QStringLiteral("size"));
            window.activate(window.preview());
            auto *sizes = window.preview()->findChild<QComboBox *>(QStringLiteral("Anzeigegröße"));
            QTest::keyClick(sizes, Qt::Key_Home);
            while (sizes->currentText() != argument && sizes->currentIndex() < sizes->count() - 1)
                QTest::keyClick(sizes, Qt::Key_Down);
            QCOMPARE(sizes->currentText(), argument);
        }
        if (QTest::currentTestFailed())
            return;
    }
    const QStringList lines = window.preview()->findingsLine()->text().split(u'\n');
    QCOMPARE(lines.first(), counts);
    QCOMPARE(lines.size() > 1 ? lines.at(1).left(finding.size()) : QString(), finding);
    QCOMPARE(window.preview()->findingsLine()->toolTip(), lines.mid(1).join(u'\n'));
}

void TestDevicePreview::findingsUseTheStoredDisplayWidth_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("warnings");

    // "Spannung messen AC" is 18 bytes wide.
    QTest::newRow("none stored: 20 columns") << "" << 0;
    // The 18 characters are too wide for 16 and 17 columns and fit 20 and 40. The free size is
    // just one column too narrow.
    QTest::newRow("16 columns") << "16x2" << 1;
    QTest::newRow("a free size") << "17x3" << 1;
    QTest::newRow("40 columns") << "40x2" << 0;
}

// Before the preview first opens, the rows are checked against the display it will show.
void TestDevicePreview::findingsUseTheStoredDisplayWidth()
{
    QFETCH(QString, stored);
    QFETCH(int, warnings);
    if (!stored.isEmpty())
        DevicePreview::settings()->setValue(QStringLiteral("Gerätevorschau/Anzeige"), stored);
    // Made after the setting is written, so that the stored width is there from the first check of
    // the menu.
    Window window("1-Start|Init\r\n2-Spannung messen AC|MessU\r\n");
    STEP(window.show());
    QVERIFY(!window.preview());
    QCOMPARE(window.form.findings().warningCount(), warnings);
    // Rows count from 0: row 1 is the second entry, the one with the long text. Its marker in the
    // tree has to agree with the count.
    QCOMPARE(window.view()->markerOfRow(1), warnings ? MenuTreeView::Marker::Warning : MenuTreeView::Marker::None);
}

QTEST_MAIN(TestDevicePreview)
#include "tst_devicepreview.moc"
