#include "findbar.h"

#include "menusearch.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <limits>

FindBar::FindBar(const MenuTree &tree, std::function<const MenuNode *()> selected, QWidget *parent)
    : QWidget(parent), m_tree(tree), m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("Suchleiste"));
    setAutoFillBackground(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);

    auto *searchLabel = new QLabel(QStringLiteral("Suchen:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Suchen"));
    m_search->setMaxLength(std::numeric_limits<int>::max());
    searchLabel->setBuddy(m_search);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Treffer"));
    layout->addWidget(searchLabel, 0, 0);
    layout->addWidget(m_search, 0, 1);
    layout->addWidget(m_count, 0, 2);

    m_replaceRow = new QWidget(this);
    auto *replaceLayout = new QHBoxLayout(m_replaceRow);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    auto *replaceLabel = new QLabel(QStringLiteral("Ersetzen:"), m_replaceRow);
    m_replace = new QLineEdit(m_replaceRow);
    m_replace->setObjectName(QStringLiteral("Ersetzen"));
    m_replace->setMaxLength(std::numeric_limits<int>::max());
    m_replace->setToolTip(QStringLiteral("ersetzt in den Funktionstexten"));
    replaceLabel->setBuddy(m_replace);
    m_replaceAll = new QPushButton(QStringLiteral("alle ersetzen"), m_replaceRow);
    m_replaceAll->setObjectName(QStringLiteral("alle ersetzen"));
    replaceLayout->addWidget(replaceLabel);
    replaceLayout->addWidget(m_replace, 1);
    replaceLayout->addWidget(m_replaceAll);
    layout->addWidget(m_replaceRow, 1, 0, 1, 3);
    m_replaceRow->hide();

    m_search->installEventFilter(this);
    m_replace->installEventFilter(this);
    connect(m_search, &QLineEdit::textEdited, this, &FindBar::findFromSelected);
    connect(m_replaceAll, &QPushButton::clicked, this,
            [this] { emit replaceAllRequested(m_search->text(), m_replace->text()); });
    connect(m_replace, &QLineEdit::returnPressed, m_replaceAll, &QPushButton::click);
    hide();
}

void FindBar::addClearButton()
{
    m_search->setClearButtonEnabled(true);
}

void FindBar::open(bool withReplace)
{
    addClearButton();
    m_replaceRow->setVisible(withReplace || m_replaceRow->isVisible());
    show();
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

bool FindBar::isReplaceShown() const
{
    return m_replaceRow->isVisible();
}

void FindBar::findNext(bool forward)
{
    const MenuSearch::Needle needle(m_search->text());
    const auto direction = forward ? MenuSearch::Direction::Forward : MenuSearch::Direction::Backward;
    select(MenuSearch::find(m_tree, needle, m_selected(), direction, false));
}

void FindBar::findFromSelected()
{
    const MenuSearch::Needle needle(m_search->text());
    select(MenuSearch::find(m_tree, needle, m_selected(), MenuSearch::Direction::Forward, true));
}

void FindBar::select(MenuNode *match)
{
    if (match)
        emit found(match);
    showCount();
}

void FindBar::showCount()
{
    const MenuSearch::Needle needle(m_search->text());
    if (needle.isEmpty()) {
        m_count->clear();
        return;
    }
    const MenuSearch::Count count = MenuSearch::count(m_tree, needle, m_selected());
    const QLocale german(QLocale::German);
    if (count.total == 0)
        m_count->setText(QStringLiteral("kein Treffer"));
    else
        m_count->setText(QStringLiteral("%1 von %2").arg(german.toString(count.index), german.toString(count.total)));
}

void FindBar::showReplaced(qsizetype entries, qsizetype matches)
{
    const QLocale german(QLocale::German);
    const QString places = matches == 1 ? QStringLiteral("1 Stelle")
                                        : QStringLiteral("%1 Stellen").arg(german.toString(matches));
    const QString functions = entries == 1 ? QStringLiteral("1 Funktionstext")
                                           : QStringLiteral("%1 Funktionstexten").arg(german.toString(entries));
    m_count->setText(QStringLiteral("%1 in %2 ersetzt").arg(places, functions));
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        return true;
    }
    if (watched == m_search && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        findNext(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    return false;
}
