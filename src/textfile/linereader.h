#pragma once

#include <QByteArrayView>
#include <QStringView>

// Gives the lines of a file one after the other, decoded (QStringView) or as its bytes
// (QByteArrayView). A line ends at CR LF, at LF or at a CR alone; the last line needs no
// line end, and a line end at the very end of the file starts no further line.
template <typename View>
class BasicLineReader
{
public:
    explicit BasicLineReader(View text) : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    qsizetype lineNumber() const { return m_lineNumber; }

    View nextLine();

private:
    View m_text;
    qsizetype m_position = 0;
    qsizetype m_lineNumber = 0;
};

using LineReader = BasicLineReader<QStringView>;
using ByteLineReader = BasicLineReader<QByteArrayView>;
