#include "devicepreview.h"

#include "characterdisplay.h"
#include "editorsettings.h"
#include "findings.h"
#include "editorstate.h"
#include "nodetag.h"
#include "windowplace.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

const QString openKey = QStringLiteral("Gerätevorschau/offen");
const QString placeGroup = QStringLiteral("Gerätevorschau");
const QString sizeKey = QStringLiteral("Gerätevorschau/Anzeige");

// Kept for each menu file, by a hash of its full path.
QString charsetKey(const QString &menuFile)
{
    const QByteArray path = QFileInfo(menuFile).absoluteFilePath().toUtf8();
    return QStringLiteral("Zeichensatz/")
           + QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16));
}

constexpr int maxColumns = 80;
constexpr int maxRows = 16;

QString sizeText(DisplaySize size)
{
    return QStringLiteral("%1x%2").arg(size.columns).arg(size.rows);
}

std::optional<DisplaySize> sizeFromText(const QString &text)
{
    const QStringList parts = text.split(u'x');
    if (parts.size() != 2)
        return std::nullopt;
    bool columnsRead = false;
    bool rowsRead = false;
    const DisplaySize size{parts[0].toInt(&columnsRead), parts[1].toInt(&rowsRead)};
    if (!columnsRead || !rowsRead || size.columns < 1 || size.columns > maxColumns || size.rows < 1
        || size.rows > maxRows)
        return std::nullopt;
    return size;
}

// The function texts as the preview shows them: what the field holds reaches the node, and the
// export, with the next selection, and the preview shows it at once.
TreeMenus::FunctionOf functionTextsAsTyped(const EditorState &state)
{
    return [&state](const MenuNode *node) {
        return node == state.currentNode() ? QStringView(state.functionText()) : functionTextViewOf(node);
    };
}

} // namespace

DevicePreview::DevicePreview(EditorState &state, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_state(state), m_menus(state.tree(), functionTextsAsTyped(state)),
      m_walk(m_menus, offeredSizes().front())
{
    setObjectName(QStringLiteral("Gerätevorschau"));
    setWindowTitle(QStringLiteral("Gerätevorschau"));
    m_place = new WindowPlaceKeeper(this, placeGroup);
    createControls();
    connectTree();
    setCharset(m_state.displayCharset());
    follow();
}

DevicePreview::~DevicePreview()
{
    if (isVisible())
        keepPlace();
}

const std::vector<DisplaySize> &DevicePreview::offeredSizes()
{
    static const std::vector<DisplaySize> sizes{{20, 4}, {16, 2}, {16, 4}, {20, 2}, {40, 2}};
    return sizes;
}

std::unique_ptr<QSettings> DevicePreview::settings()
{
    return editorSettings();
}

void DevicePreview::createControls()
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Menü"));
    m_title->setTextFormat(Qt::PlainText);
    m_display = new CharacterDisplay(this);
    m_display->setObjectName(QStringLiteral("Anzeige"));
    // The display scales with the window down to a readable cell, and scrolls below that.
    m_displayArea = new QScrollArea(this);
    m_displayArea->setObjectName(QStringLiteral("Anzeigebereich"));
    m_displayArea->setFrameShape(QFrame::NoFrame);
    m_displayArea->setFocusPolicy(Qt::NoFocus);
    m_displayArea->setWidgetResizable(true);
    m_displayArea->setWidget(m_display);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Statuszeile"));
    m_status->setTextFormat(Qt::PlainText);
    m_findingsLine = new QLabel(this);
    m_findingsLine->setObjectName(QStringLiteral("Befunde"));
    m_findingsLine->setTextFormat(Qt::PlainText);
    m_findingsLine->setWordWrap(true);
    m_findingsLine->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The lines under the display keep their heights whatever they say, so the display keeps
    // its size; a longer text is cut, whole in the tooltip, and never widens the window.
    for (QLabel *line : {m_title, m_status, m_findingsLine})
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_title->setFixedHeight(m_title->fontMetrics().lineSpacing());
    m_status->setFixedHeight(m_status->fontMetrics().lineSpacing());
    m_findingsLine->setFixedHeight(2 * m_findingsLine->fontMetrics().lineSpacing());

    m_sizes = new QComboBox(this);
    m_sizes->setObjectName(QStringLiteral("Anzeigegröße"));
    for (const DisplaySize size : offeredSizes())
        m_sizes->addItem(QStringLiteral("%1 × %2").arg(size.columns).arg(size.rows));
    m_sizes->addItem(QStringLiteral("frei"));
    m_columns = new QSpinBox(this);
    m_columns->setObjectName(QStringLiteral("Spalten"));
    m_columns->setRange(1, maxColumns);
    m_columns->setAccessibleName(QStringLiteral("Spalten"));
    m_rows = new QSpinBox(this);
    m_rows->setObjectName(QStringLiteral("Zeilen"));
    m_rows->setRange(1, maxRows);
    m_rows->setAccessibleName(QStringLiteral("Zeilen"));
    auto *sizeLabel = new QLabel(QStringLiteral("Anzeige:"), this);
    sizeLabel->setBuddy(m_sizes);

    m_charsets = new QComboBox(this);
    m_charsets->setObjectName(QStringLiteral("Zeichensatz"));
    for (const DisplayCharset charset : DisplayCharsets::all())
        m_charsets->addItem(DisplayCharsets::label(charset));
    auto *charsetLabel = new QLabel(QStringLiteral("Zeichensatz:"), this);
    charsetLabel->setBuddy(m_charsets);
    auto *charsetRow = new QHBoxLayout;
    charsetRow->addWidget(charsetLabel);
    charsetRow->addWidget(m_charsets);
    charsetRow->addStretch();

    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(m_sizes);
    sizeRow->addWidget(m_columns);
    sizeRow->addWidget(new QLabel(QStringLiteral("×"), this));
    sizeRow->addWidget(m_rows);
    sizeRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_displayArea, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_findingsLine);
    layout->addLayout(sizeRow);
    layout->addLayout(charsetRow);

    setDisplaySize(offeredSizes().front());
    connect(m_sizes, &QComboBox::activated, this, &DevicePreview::sizeChosen);
    connect(m_charsets, &QComboBox::activated, this, &DevicePreview::charsetChosen);
    const auto freeSize = [this] {
        if (m_sizes->currentIndex() == int(offeredSizes().size())) {
            setDisplaySize({m_columns->value(), m_rows->value()});
            settings()->setValue(sizeKey, sizeText(displaySize()));
        }
    };
    connect(m_columns, &QSpinBox::valueChanged, this, freeSize);
    connect(m_rows, &QSpinBox::valueChanged, this, freeSize);
    connect(m_display, &CharacterDisplay::keyPressed, this, &DevicePreview::press);
    setFocusProxy(m_display);
}

// Every change that can alter the menu shown or the way to it makes the walk follow the
// tree; a text or tag elsewhere in the tree changes nothing here.
void DevicePreview::connectTree()
{
    MenuTree &tree = m_state.tree();
    connect(&tree, &QAbstractItemModel::rowsInserted, this, &DevicePreview::follow);
    connect(&tree, &QAbstractItemModel::rowsRemoved, this, &DevicePreview::follow);
    connect(&tree, &QAbstractItemModel::rowsMoved, this, &DevicePreview::follow);
    connect(&tree, &QAbstractItemModel::modelReset, this, &DevicePreview::follow);
    connect(&tree, &QAbstractItemModel::layoutChanged, this, &DevicePreview::follow);
    connect(&tree, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft) {
        const MenuNode *changed = m_state.tree().nodeAt(topLeft);
        const MenuNode *selected = m_state.selectedNode();
        if (!changed || TreeMenus::menuOf(changed->parent()) == m_walk.currentMenu()
            || (selected && changed->isAncestorOf(selected)))
            follow();
    });
    connect(m_state.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_choosing)
            follow();
    });
}

void DevicePreview::follow()
{
    const MenuNode *selected = m_state.selectedNode();
    m_walk.show(selected ? TreeMenus::wayTo(selected) : std::vector<MenuWalk::Step>{});
    showWalk();
}

void DevicePreview::press(MenuWalk::Key key)
{
    m_walk.press(key);
    MenuNode *node = m_menus.nodeAt(m_walk.currentMenu(), m_walk.cursor());
    if (node && node != m_state.selectedNode()) {
        m_choosing = true;
        emit nodeChosen(node);
        m_choosing = false;
    }
    showWalk();
}

void DevicePreview::showWalk()
{
    m_title->setText(m_walk.title());
    m_display->setLines(m_walk.displayLines(), m_walk.cursorRow());
    m_status->setText(m_walk.status());
    m_status->setToolTip(m_walk.status());
    showFindings();
}

void DevicePreview::setFindings(Findings *findings)
{
    if (m_findings)
        disconnect(m_findings, nullptr, this, nullptr);
    m_findings = findings;
    if (m_findings) {
        m_findings->setDisplayWidth(displaySize().columns);
        // The selected node's findings can change while the counts stay.
        connect(m_findings, &Findings::nodeChanged, this, [this](const MenuNode *node) {
            if (node == m_state.selectedNode())
                showFindings();
        });
        connect(m_findings, &Findings::countsChanged, this, &DevicePreview::showFindings);
    }
    showFindings();
}

void DevicePreview::showFindings()
{
    if (!m_findings) {
        m_findingsLine->clear();
        return;
    }
    // The counts first: a long message wraps and may be cut at the window's bottom, and its
    // whole text is the line's tooltip.
    const QString ofSelected = findingsText(*m_findings, m_state.selectedNode());
    m_findingsLine->setText(ofSelected.isEmpty() ? m_findings->countsText()
                                                 : m_findings->countsText() + u'\n' + ofSelected);
    m_findingsLine->setToolTip(ofSelected);
}

void DevicePreview::setDisplaySize(DisplaySize size)
{
    m_walk.setSize(size);
    m_display->setSize(size);
    if (m_findings)
        m_findings->setDisplayWidth(size.columns);
    const auto offered = std::find_if(offeredSizes().begin(), offeredSizes().end(), [&](DisplaySize known) {
        return known.columns == size.columns && known.rows == size.rows;
    });
    const bool isFree = m_sizes->currentIndex() == int(offeredSizes().size()) || offered == offeredSizes().end();
    m_sizes->setCurrentIndex(isFree ? int(offeredSizes().size()) : int(offered - offeredSizes().begin()));
    m_columns->setEnabled(isFree);
    m_rows->setEnabled(isFree);
    {
        const QSignalBlocker columns(m_columns);
        const QSignalBlocker rows(m_rows);
        m_columns->setValue(size.columns);
        m_rows->setValue(size.rows);
    }
    showWalk();
}

void DevicePreview::sizeChosen(int index)
{
    if (index < int(offeredSizes().size()))
        setDisplaySize(offeredSizes()[size_t(index)]);
    else
        setDisplaySize({m_columns->value(), m_rows->value()});
    settings()->setValue(sizeKey, sizeText(displaySize()));
}

DisplayCharset DevicePreview::storedCharset(const QString &menuFile)
{
    return DisplayCharsets::fromName(settings()->value(charsetKey(menuFile)).toString())
        .value_or(DisplayCharset::Windows1252);
}

// The display shows the codes the export writes for it, and the findings check its characters.
void DevicePreview::setCharset(DisplayCharset charset)
{
    m_state.setDisplayCharset(charset);
    m_menus.setCharset(charset);
    m_walk.setCharset(charset);
    if (m_findings)
        m_findings->setCharset(charset);
    const auto all = DisplayCharsets::all();
    m_charsets->setCurrentIndex(int(std::find(all.begin(), all.end(), charset) - all.begin()));
    showWalk();
}

DisplayCharset DevicePreview::charset() const
{
    return m_state.displayCharset();
}

void DevicePreview::charsetChosen(int index)
{
    const DisplayCharset charset = DisplayCharsets::all()[size_t(index)];
    setCharset(charset);
    settings()->setValue(charsetKey(m_state.menuFile()), DisplayCharsets::name(charset));
}

DisplaySize DevicePreview::storedDisplaySize()
{
    return sizeFromText(settings()->value(sizeKey).toString()).value_or(offeredSizes().front());
}

void DevicePreview::restorePlace()
{
    const std::unique_ptr<QSettings> kept = settings();
    if (const std::optional<DisplaySize> size = sizeFromText(kept->value(sizeKey).toString())) {
        const bool offered = std::any_of(offeredSizes().begin(), offeredSizes().end(), [&](DisplaySize known) {
            return known.columns == size->columns && known.rows == size->rows;
        });
        if (!offered)
            m_sizes->setCurrentIndex(int(offeredSizes().size()));
        setDisplaySize(*size);
    }
    // Without a place it can use, it opens beside the editor.
    if (!m_place->restore() && parentWidget())
        m_place->placeAt(parentWidget()->frameGeometry().topRight() + QPoint(8, 0));
}

void DevicePreview::keepPlace() const
{
    settings()->setValue(sizeKey, sizeText(displaySize()));
}

bool DevicePreview::wasOpen()
{
    return settings()->value(openKey, false).toBool();
}

void DevicePreview::keepOpen(bool open)
{
    settings()->setValue(openKey, open);
}

void DevicePreview::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        keepPlace();
    QWidget::hideEvent(event);
}

// Closed by the user with the window's own button, it stays closed. The program's end closes
// every window too, and that leaves it as it was, so that it opens with the next start.
void DevicePreview::closeEvent(QCloseEvent *event)
{
    if (event->spontaneous())
        keepOpen(false);
    QWidget::closeEvent(event);
}
