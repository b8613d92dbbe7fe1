#pragma once

// An order that no index serves, sorted once. Read by key conditions, each read-ahead of such an
// order would have the engine sort every record of the range again; instead the engine sorts
// them once into a temporary table of the cursor's connection, each with its place in the order
// (1, 2, ...), and the cursor walks that table by place: a move, a record's position and the
// count cost what they cost in an indexed order.
//
// The copy is made when the records are first asked for, and made again after a refresh, a new
// order or range, and the cursor's own insert or change of a sort field (so that the record
// shows where the order puts it); records that others add show after a refresh. A key read from
// the copy carries its place and the copy it came from; a key of an earlier copy (a bookmark, a
// record just posted) is placed again by halving the places, comparing its terms.

#include "platform/db/keyset/Key.h"
#include "platform/db/keyset/Seek.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vyn::keyset {

// Whether one of the indexes gives the records in the order, forwards or backwards, so that a
// read from a key on is a search of it: after the fields the range fixes, its fields are the
// order's, each compared with or without regard to case as the order is, all running the
// order's way or all against it, followed by nothing or by the identity's fields. Text that the
// engine orders through another comparison than its own (byte order) is served by none. An
// empty order (the identity's) always is.
bool IndexServes(const TIndexDefs& indexes, const Seek& seek);

// Where a key stands in the copy: at the record of a place, or after it (the key's record is not
// in the copy: gone, or added since); place 0 is before the first.
struct Place
{
    std::int64_t at = 0;
    bool exact = false;
};

// Whether a record written with these values (from the original ones) may stand elsewhere in
// the order: one of the order's fields compares otherwise.
bool SortValuesChanged(const Seek& seek, const std::vector<Variant>& original,
                       const std::vector<Variant>& stored);

class SortedOnce
{
public:
    // Whether the order needs a copy; a change forgets the one made.
    bool Needed() const { return m_needed; }
    void SetNeeded(bool needed);
    // Whether the copy of the current order and range is made.
    bool Made() const { return m_made; }
    // The next read sorts again: after a refresh, a new order or range, an insert.
    void Forget();
    // The copy was made, with records at places 1..count.
    void SetMade(std::int64_t count);

    // Gives a key read from the copy its place.
    void Stamp(Key& k, std::int64_t place) const;
    // The place a key was read at, when it comes from this copy; 0 when not.
    std::int64_t PlaceOf(const Key& k) const;
    // Where a key stands: its own place, or found by halving the places, comparing the key's
    // terms (seek's) with those of the records in the copy. TermsAt reads the first record at or
    // after a place: its place and its terms, or false when there is none.
    using TermsAt =
        std::function<bool(std::int64_t from, std::int64_t& place, std::vector<Variant>& terms)>;
    Place Find(const Key& k, const std::vector<Variant>& terms, const Seek& seek,
               const TermsAt& termsAt) const;

    // The record at a place was deleted by the cursor: counts and positions leave it out.
    void Deleted(std::int64_t place);
    int Count() const { return int(m_count - std::int64_t(m_deleted.size())); }
    // 1-based position of a place among the records not deleted (of the record after it, when
    // not exact).
    int RecNo(const Place& p) const;
    // Two keys of this copy by place: -1, 0, 1; 2 when either is not of this copy.
    int Compare(const Key& a, const Key& b) const;

private:
    bool m_needed = false;
    bool m_made = false;
    std::uint32_t m_sorting = 0;
    std::int64_t m_count = 0;
    std::vector<std::int64_t> m_deleted; // sorted
};

} // namespace vyn::keyset
