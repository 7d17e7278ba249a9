#pragma once

#include <QStringView>

// Gives the lines of a decoded file one after the other. A line ends at CR LF, at LF or at
// a CR alone; the last line needs no line end, and a line end at the very end of the file
// starts no further line.
class LineReader
{
public:
    explicit LineReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_position >= m_text.size(); }
    qsizetype lineNumber() const { return m_lineNumber; }

    QStringView nextLine();

private:
    QStringView m_text;
    qsizetype m_position = 0;
    qsizetype m_lineNumber = 0;
};
