#include "keyindex.h"

#include "menunode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace {

constexpr size_t minimumSlots = 16;

inline void prefetch(const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// At most three quarters of the slots are in use: with eight slots to a cache line, a probe
// run stays within one or two lines, and a key costs 11 to 22 bytes.
size_t slotsFor(qsizetype count)
{
    return std::bit_ceil(std::max(minimumSlots, size_t(count) + size_t(count) / 3 + 1));
}

} // namespace

// Keys are short runs of digits and dots: one multiply a character, then the high bits mixed
// into the low ones that pick the slot, costs a fraction of a general string hash.
size_t KeyIndex::hashOf(QStringView key)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const QChar c : key)
        hash = (hash ^ c.unicode()) * 0x100000001b3ULL;
    hash ^= hash >> 32;
    hash *= 0x9e3779b97f4a7c15ULL;
    return size_t(hash ^ (hash >> 29));
}

size_t KeyIndex::hashOf(const MenuNode *node)
{
    return hashOf(node->keyView());
}

#if SIZE_MAX > 0xFFFFFFFFu
// A user-space address of the systems the editor runs on has its top 16 bits clear. Of those
// bits, the lower 8 hold the hash's top bits, which the slot's place, picked by the low ones,
// does not tell; the upper 8 the distance from the home slot, up to a limit beyond which the
// node's key tells the home.
namespace {
constexpr int hashShift = 48;
constexpr int distanceShift = 56;
constexpr std::uint64_t addressBits = (std::uint64_t(1) << hashShift) - 1;
constexpr std::uint64_t hashBits = std::uint64_t(0xFF) << hashShift;
constexpr std::uint64_t farAway = 0xFF;

std::uint64_t hashBitsOf(size_t hash)
{
    return (std::uint64_t(hash) >> distanceShift) << hashShift;
}
} // namespace

KeyIndex::Slot::Slot(size_t hash, MenuNode *node, size_t distance)
    : m_word(std::uint64_t(reinterpret_cast<std::uintptr_t>(node)) | hashBitsOf(hash)
             | (std::min<std::uint64_t>(distance, farAway) << distanceShift))
{
    Q_ASSERT((reinterpret_cast<std::uintptr_t>(node) & ~addressBits) == 0);
}

MenuNode *KeyIndex::Slot::node() const
{
    return reinterpret_cast<MenuNode *>(std::uintptr_t(m_word & addressBits));
}

bool KeyIndex::Slot::mayHold(size_t hash) const
{
    return (m_word & hashBits) == hashBitsOf(hash);
}

size_t KeyIndex::Slot::home(size_t index, size_t mask) const
{
    const std::uint64_t distance = m_word >> distanceShift;
    return distance == farAway ? hashOf(node()) & mask : (index - size_t(distance)) & mask;
}

KeyIndex::Slot KeyIndex::Slot::movedBack(size_t distance) const
{
    Slot moved = *this;
    const std::uint64_t from = m_word >> distanceShift;
    if (from != farAway)
        moved.m_word = (m_word & (addressBits | hashBits)) | ((from - distance) << distanceShift);
    return moved;
}
#else
KeyIndex::Slot::Slot(size_t hash, MenuNode *node, size_t) : m_hash(std::uint32_t(hash)), m_node(node) {}

MenuNode *KeyIndex::Slot::node() const
{
    return m_node;
}

bool KeyIndex::Slot::mayHold(size_t hash) const
{
    return m_hash == std::uint32_t(hash);
}

size_t KeyIndex::Slot::home(size_t, size_t mask) const
{
    return m_hash & mask;
}

KeyIndex::Slot KeyIndex::Slot::movedBack(size_t) const
{
    return *this;
}
#endif

MenuNode *KeyIndex::find(QStringView key) const
{
    indexPending();
    if (m_slots.empty())
        return nullptr;
    const size_t hash = hashOf(key);
    for (size_t i = hash & mask();; i = (i + 1) & mask()) {
        const Slot &slot = m_slots[i];
        MenuNode *const node = slot.node();
        if (!node)
            return nullptr;
        if (slot.mayHold(hash) && node->keyView() == key)
            return node;
    }
}

MenuNode *KeyIndex::insert(MenuNode *node)
{
    indexPending();
    if (slotsFor(m_size + 1) > m_slots.size())
        rehash(slotsFor(m_size + 1));
    const size_t hash = hashOf(node->keyView());
    for (size_t i = hash & mask();; i = (i + 1) & mask()) {
        Slot &slot = m_slots[i];
        MenuNode *const holder = slot.node();
        if (!holder) {
            slot = Slot(hash, node, (i - hash) & mask());
            ++m_size;
            return nullptr;
        }
        if (slot.mayHold(hash) && holder->keyView() == node->keyView())
            return holder;
    }
}

void KeyIndex::remove(const MenuNode *node)
{
    indexPending();
    if (m_slots.empty())
        return;
    size_t hole = hashOf(node) & mask();
    while (m_slots[hole].node() != node) {
        if (!m_slots[hole].node())
            return;
        hole = (hole + 1) & mask();
    }
    // Moves later entries of the probe run back into the hole, so that no entry ever
    // stands behind an empty slot on its way from its home slot.
    for (size_t next = (hole + 1) & mask(); m_slots[next].node(); next = (next + 1) & mask()) {
        const size_t home = m_slots[next].home(next, mask());
        const bool homeBetweenHoleAndNext = hole <= next ? (home > hole && home <= next)
                                                         : (home > hole || home <= next);
        if (!homeBetweenHoleAndNext) {
            m_slots[hole] = m_slots[next].movedBack((next - hole) & mask());
            hole = next;
        }
    }
    m_slots[hole] = Slot();
    --m_size;
}

void KeyIndex::clear()
{
    m_slots.clear();
    m_size = 0;
    m_pending.clear();
    m_reserved = 0;
}

void KeyIndex::reserve(qsizetype count)
{
    // Taken into account when the slots are filled next.
    m_reserved = std::max(m_reserved, count);
    m_pending.reserve(size_t(std::max<qsizetype>(count - m_size, 0)));
}

void KeyIndex::indexPending() const
{
    if (m_pending.empty() && (m_reserved == 0 || slotsFor(m_reserved) <= m_slots.size()))
        return;
    const qsizetype total = std::max(m_size + qsizetype(m_pending.size()), m_reserved);
    if (slotsFor(total) > m_slots.size())
        rehash(slotsFor(total));
    // The slot of each node is fetched a few nodes before the node is put there, so that
    // the fetches overlap; a slot of the large table is almost never in the cache.
    constexpr size_t ahead = 16;
    std::array<size_t, ahead> hashes{};
    const size_t count = m_pending.size();
    for (size_t i = 0; i < count + ahead; ++i) {
        // The node fetched for ahead steps ago goes in first, as its hash shares a place with
        // the one fetched now.
        if (i >= ahead) {
            const size_t hash = hashes[i % ahead];
            size_t slot = hash & mask();
            while (m_slots[slot].node())
                slot = (slot + 1) & mask();
            m_slots[slot] = Slot(hash, m_pending[i - ahead], (slot - hash) & mask());
        }
        if (i < count) {
            const size_t hash = hashOf(m_pending[i]->keyView());
            hashes[i % ahead] = hash;
            prefetch(&m_slots[hash & mask()]);
        }
    }
    m_size += qsizetype(count);
    m_pending.clear();
    // The room of a bulk load goes; that of a reader that asks after each node stays for the next.
    if (m_pending.capacity() > 64)
        m_pending.shrink_to_fit();
}

void KeyIndex::rehash(size_t slotCount) const
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(slotCount));
    for (const Slot &slot : old) {
        if (!slot.node())
            continue;
        const size_t hash = hashOf(slot.node());
        size_t i = hash & mask();
        while (m_slots[i].node())
            i = (i + 1) & mask();
        m_slots[i] = Slot(hash, slot.node(), (i - hash) & mask());
    }
}
