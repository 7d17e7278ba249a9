/*
 * Cuts a text into lines without copying: each returned view points into the text given to the
 * reader.
 */
#include "linereader.h"

#include "fastpaths.h"

namespace {

inline const char16_t *charactersOf(QStringView text)
{
    return text.utf16();
}

inline const char *charactersOf(QByteArrayView text)
{
    return text.data();
}

} // namespace

// Call only while atEnd() is false. For "a\r\nb", end is 1 and the position moves to 3, past both
// characters.
template <typename View>
View BasicLineReader<View>::nextLine()
{
    const auto *const text = charactersOf(m_text);
    const qsizetype size = m_text.size();
    const qsizetype end = FastPaths::lineEnd(text, m_position, size);
    const View line = m_text.sliced(m_position, end - m_position);
    const bool crLf = end + 1 < size && text[end] == '\r' && text[end + 1] == '\n';
    m_position = end + (crLf ? 2 : 1);
    ++m_lineNumber;
    return line;
}

template class BasicLineReader<QStringView>;
template class BasicLineReader<QByteArrayView>;
