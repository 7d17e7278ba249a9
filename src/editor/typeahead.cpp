#include "typeahead.h"

#include "menunode.h"

int TypeAhead::rowFor(const QString &typed, bool continued, int currentRow, const std::vector<MenuNode *> &rows)
{
    if (rows.empty())
        return -1;
    bool fromNextRow = !continued || typed.isEmpty();
    m_word = fromNextRow ? typed : m_word + typed;
    if (m_word.isEmpty())
        return -1;
    const bool sameLetter = m_word.size() > 1 && m_word.count(m_word.back()) == m_word.size();
    fromNextRow = fromNextRow || sameLetter;
    const QString word = sameLetter ? QString(m_word.front()) : m_word;

    const int count = int(rows.size());
    int start = currentRow;
    if (start < 0)
        start = 0;
    else if (fromNextRow)
        start = (start + 1) % count;
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        if (rows[size_t(row)]->text().startsWith(word, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}
