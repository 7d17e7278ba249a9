#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>

// The bytes of a table that grows by many small pieces. Room is made ahead, and each piece is
// written through a pointer into it, without a call or a size update of the array per piece.
class TableBytes
{
public:
    qsizetype size() const { return m_size; }
    // Room for count more bytes at the end, to be written at the position returned.
    char *extend(qsizetype count)
    {
        if (m_bytes.size() - m_size < count)
            makeRoom(std::max(m_size + count, 2 * m_bytes.size()));
        char *at = m_data + m_size;
        m_size += count;
        return at;
    }
    void append(QByteArrayView piece)
    {
        if (!piece.isEmpty())
            std::memcpy(extend(piece.size()), piece.data(), size_t(piece.size()));
    }
    // Makes room for size bytes in all, exactly, so that a last large piece doubles nothing.
    void reserve(qsizetype size)
    {
        if (m_bytes.size() < size)
            makeRoom(size);
    }
    void truncate(qsizetype size) { m_size = std::min(m_size, size); }
    void chop(qsizetype count) { m_size -= std::min(m_size, count); }
    QByteArrayView view() const { return QByteArrayView(m_data, m_size); }
    char *data() { return m_data; }
    // The bytes written; the table is empty afterwards.
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        QByteArray bytes = std::move(m_bytes);
        *this = TableBytes();
        return bytes;
    }

private:
    void makeRoom(qsizetype size)
    {
        m_bytes.reserve(size);
        m_bytes.resize(size);
        m_data = m_bytes.data();
    }

    // All of it is room; the first m_size bytes are written.
    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0;
};
