// The records a keyset cursor reads ahead; see ReadAhead.h.

#include "platform/db/keyset/ReadAhead.h"

#include <algorithm>

namespace vyn::keyset {

// Holds a batch of read-ahead records in flat vectors. Begin clears and sizes a batch, Add gives
// room for each record read, End serves its first record, and Serve serves the rest while the walk
// continues from the record served last. KeyRead counts single-record reads so that later batches
// can switch to reading every column.
void ReadAhead::Drop()
{
    m_keys.clear();
    m_values.clear();
    m_deferred.clear();
    m_next = 0;
}

void ReadAhead::Take(TCursorRecord& out)
{
    // Callers check Size() first; the values are moved out, leaving their slots empty until Drop.
    const size_t i = m_next++;
    out.Key = std::move(m_keys[i]);
    out.Values.resize(m_columns);
    for (size_t c = 0; c < m_columns; ++c)
        out.Values[c] = std::move(m_values[i * m_columns + c]);
    out.Deferred = m_deferred[i];
    m_from = out.Key;
}

bool ReadAhead::Serve(const TBookmark& from, bool forward, TCursorRecord& out)
{
    // Only a continuation in the same direction from the record served last is served; anything
    // else needs a new batch.
    if (from.isEmpty() || forward != m_forward || !Size() || m_from != from)
        return false;
    Take(out);
    ++m_served;
    return true;
}

int ReadAhead::Begin(const TBookmark& from, bool forward, bool deferrable)
{
    Drop();
    m_deferrable = deferrable;
    // Example: 20 records served with 10 key reads switches the next batches to reading all
    // columns.
    if (deferrable && m_served >= 16 && m_keyReads * 2 >= m_served)
        m_readAll = true;
    m_served = 0;
    m_keyReads = 0;
    // A walk that goes on reads ever larger batches, up to a limit; a jump starts small again.
    const bool goesOn = !from.isEmpty() && from == m_from && forward == m_forward;
    // Example: 64, 128, 256, 512, and then 512 again while the walk goes on.
    m_batch = goesOn ? std::min(m_batch * 2, MaxReadAheadRows) : ReadAheadRows;
    return m_batch;
}

void ReadAhead::KeyRead(const TBookmark& key)
{
    ++m_keyReads;
    if (!m_readAll && m_deferrable && key == m_from && m_keyReads >= 16 &&
        m_keyReads * 2 >= m_served) {
        m_readAll = true;
        Drop();
    }
}

Variant* ReadAhead::Add(TBookmark*& key, std::uint64_t*& deferred)
{
    const size_t at = m_keys.size();
    m_keys.emplace_back();
    m_deferred.emplace_back();
    m_values.resize((at + 1) * m_columns);
    key = &m_keys.back();
    deferred = &m_deferred.back();
    // Valid only until the next Add, which may reallocate the vectors.
    return m_values.data() + at * m_columns;
}

bool ReadAhead::End(bool forward, TCursorRecord& out)
{
    if (!Size())
        return false;
    Take(out);
    m_forward = forward;
    m_served = 1;
    return true;
}

} // namespace vyn::keyset
