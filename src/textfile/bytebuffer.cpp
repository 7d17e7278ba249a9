/*
 * Supplies the room that the inline append writes into, and moves on when the current block is too
 * short. A block size of 0 means one growing array; otherwise full blocks are kept, or handed to
 * the sink if there is one. Through every change m_before + m_used stays the total, while the
 * array's own size is its capacity, not what was written.
 */
#include "bytebuffer.h"

ByteBuffer ByteBuffer::inBlocks(qsizetype blockSize)
{
    ByteBuffer buffer;
    buffer.m_blockSize = blockSize;
    return buffer;
}

ByteBuffer ByteBuffer::toSink(qsizetype blockSize, Sink sink)
{
    ByteBuffer buffer;
    buffer.m_blockSize = blockSize;
    buffer.m_sink = std::move(sink);
    return buffer;
}

ByteBuffer &ByteBuffer::operator=(ByteBuffer &&other) noexcept
{
    // The other buffer loses its pointer and counts too, so that its next piece asks for new room
    // instead of writing into the array taken here.
    m_bytes = std::move(other.m_bytes);
    m_data = std::exchange(other.m_data, nullptr);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_used = std::exchange(other.m_used, 0);
    m_before = std::exchange(other.m_before, 0);
    m_blockSize = other.m_blockSize;
    m_full = std::move(other.m_full);
    other.m_full.clear();
    m_sink = std::move(other.m_sink);
    return *this;
}

void ByteBuffer::truncate(qsizetype size)
{
    // Kept blocks of 10 and 8 bytes with 3 in the current one, cut to 12: the 8-byte block becomes
    // current again, m_before falls to 10 and m_used to 2.
    while (size < m_before) {
        Q_ASSERT(!m_sink && !m_full.empty());
        Block last = std::move(m_full.back());
        m_full.pop_back();
        m_before -= last.used;
        useBlock(std::move(last.bytes), last.used);
    }
    m_used = std::min(m_used, size - m_before);
}

void ByteBuffer::reserve(qsizetype size)
{
    Q_ASSERT(m_blockSize == 0);
    if (m_capacity < size) {
        m_bytes.reserve(size);
        // Resizing makes the reserved bytes part of the array; the pointer is fetched afterwards,
        // as growing may move them.
        m_bytes.resize(size);
        m_data = m_bytes.data();
        m_capacity = size;
    }
}

QByteArray ByteBuffer::take()
{
    Q_ASSERT(m_blockSize == 0);
    // Cuts off the unwritten room, which would otherwise be returned as content.
    m_bytes.truncate(m_used);
    QByteArray bytes = std::move(m_bytes);
    *this = ByteBuffer();
    return bytes;
}

void ByteBuffer::moveInto(ByteBuffer &target)
{
    Q_ASSERT(!m_sink);
    for (Block &block : m_full) {
        target.append(QByteArrayView(block.bytes.constData(), block.used));
        block.bytes = QByteArray();
    }
    target.append(view());
    // The reset clears the block size, so it is carried over for further use.
    const qsizetype blockSize = m_blockSize;
    *this = ByteBuffer();
    m_blockSize = blockSize;
}

void ByteBuffer::flush()
{
    Q_ASSERT(m_sink);
    if (m_used == 0)
        return;
    m_sink(view());
    m_before += m_used;
    m_used = 0;
}

void ByteBuffer::makeRoom(qsizetype count)
{
    if (m_blockSize == 0) {
        // With capacity 100, 90 used and 50 wanted, this reserves 200.
        reserve(std::max(m_used + count, 2 * m_capacity));
        return;
    }
    if (m_sink) {
        flush();
        if (m_capacity >= count)
            return;
    } else if (m_used > 0) {
        m_before += m_used;
        m_full.push_back(Block{std::move(m_bytes), m_used});
    }
    useBlock(QByteArray(std::max(count, m_blockSize), Qt::Uninitialized), 0);
}

void ByteBuffer::useBlock(QByteArray bytes, qsizetype used)
{
    m_bytes = std::move(bytes);
    m_data = m_bytes.data();
    m_capacity = m_bytes.size();
    m_used = used;
}
