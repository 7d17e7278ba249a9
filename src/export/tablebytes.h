#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <vector>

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

// A table built in blocks instead of one array, so that it can be copied into another block by
// block, each let go once it is copied: the file never needs the whole table twice.
class BlockedTableBytes
{
public:
    qsizetype size() const { return m_size; }
    // Room for count more bytes at the end, in one block, to be written at the position
    // returned.
    char *extend(qsizetype count)
    {
        if (m_blocks.empty() || m_blocks.back().bytes.size() - m_blocks.back().used < count)
            m_blocks.push_back(Block{QByteArray(std::max(count, blockSize), Qt::Uninitialized), 0});
        Block &last = m_blocks.back();
        char *at = last.bytes.data() + last.used;
        last.used += count;
        m_size += count;
        return at;
    }
    void append(QByteArrayView piece)
    {
        if (!piece.isEmpty())
            std::memcpy(extend(piece.size()), piece.data(), size_t(piece.size()));
    }
    void truncate(qsizetype size)
    {
        while (!m_blocks.empty() && m_size - m_blocks.back().used >= size) {
            m_size -= m_blocks.back().used;
            m_blocks.pop_back();
        }
        if (m_size > size) {
            m_blocks.back().used -= m_size - size;
            m_size = size;
        }
    }
    void chop(qsizetype count) { truncate(m_size - std::min(m_size, count)); }
    // Appends the bytes to table and leaves this one empty, letting each block go once it is
    // copied.
    void moveInto(TableBytes &table)
    {
        for (Block &block : m_blocks) {
            table.append(QByteArrayView(block.bytes.constData(), block.used));
            block.bytes = QByteArray();
        }
        m_blocks.clear();
        m_size = 0;
    }

private:
    static constexpr qsizetype blockSize = 1024 * 1024;
    struct Block
    {
        QByteArray bytes;
        qsizetype used;
    };
    std::vector<Block> m_blocks;
    qsizetype m_size = 0;
};
