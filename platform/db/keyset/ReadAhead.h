#pragma once

// The records a keyset cursor reads ahead of a walk: a batch at a time, larger as the walk goes
// on and small again after a jump, kept flat from batch to batch so that moving on allocates
// nothing but the values themselves. Large columns (memos, blobs) may be left unread by a
// batch, to be read when a field asks; when the program reads most of them anyway, later
// batches read them with the rest.

#include "platform/db/Driver.h"

#include <cstdint>
#include <vector>

namespace vyn::keyset {

// Records read in one go when moving on: at first, and at most as a walk goes on.
inline constexpr int ReadAheadRows = 64;
inline constexpr int MaxReadAheadRows = 512;

class ReadAhead
{
public:
    // The number of values of a record.
    void SetColumns(size_t n) { m_columns = n; }

    // Forgets the records read and where the walk stood.
    void Forget()
    {
        Drop();
        m_from.clear();
    }
    // Serves the record after `from` when the walk goes on where it stood, from what was read.
    bool Serve(const TBookmark& from, bool forward, TCursorRecord& out);
    // Starts a batch read from `from` (empty: from the start or end) and says how many records
    // to read. Deferrable: the cursor could leave large columns unread.
    int Begin(const TBookmark& from, bool forward, bool deferrable);
    // Room for the next record read: its values (SetColumns of them), key and unread columns.
    Variant* Add(TBookmark*& key, std::uint64_t*& deferred);
    // Records still wanted for the batch.
    int Wanted() const { return m_batch - int(Size()); }
    // Ends the batch: serves its first record; false when it found none.
    bool End(bool forward, TCursorRecord& out);

    // A record read by its key (a field asked for a column left unread of the record served last,
    // or a record read again). When the program reads
    // those columns of most records served, the rest of the batch is forgotten, so that the
    // next batch reads them with the rest instead of a read per record.
    void KeyRead(const TBookmark& key);
    // The batches read every column.
    bool ReadAll() const { return m_readAll; }

private:
    size_t Size() const { return m_keys.size() - m_next; }
    void Drop();
    void Take(TCursorRecord& out);

    size_t m_columns = 0;
    std::vector<TBookmark> m_keys;
    std::vector<Variant> m_values; // record i's values are values[i * columns ...]
    std::vector<std::uint64_t> m_deferred;
    size_t m_next = 0;
    TBookmark m_from; // the key of the record served last
    bool m_forward = true;
    int m_batch = ReadAheadRows;
    // Records read one by one since the last batch, and served from it.
    int m_keyReads = 0;
    int m_served = 0;
    bool m_readAll = false;
    bool m_deferrable = false; // the batch being served left columns unread
};

} // namespace vyn::keyset
