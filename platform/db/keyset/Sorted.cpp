// An order that no index serves, sorted once; see Sorted.h.

#include "platform/db/keyset/Sorted.h"

#include <algorithm>
#include <atomic>

namespace vyn::keyset {

namespace {

bool Contains(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Walks the index's fields: it skips the leading ones the range fixes, matches the next ones to
// the order term by term, then accepts nothing or the identity after them. For example, with range
// field R and order A asc, B desc, an index (R, A desc, B asc) serves the order backwards.
bool Serves(const TIndexDef& index, const std::vector<Term>& order, const Seek& seek)
{
    const std::vector<int>& fixed = seek.RangeColumns();
    std::vector<int> cols;
    const QStringList names = index.FieldList();
    for (const QString& name : names) {
        const int c = seek.Defs().IndexOf(name);
        if (c < 0)
            return false;
        cols.push_back(c);
    }
    size_t i = 0;
    // Only leading fields are skipped, since the range holds each of them at one value and so they
    // leave the order within the range unchanged.
    while (i < cols.size() && Contains(fixed, cols[i]))
        ++i;
    if (cols.size() - i < order.size())
        return false;
    int way = 0; // 1: the order's way, -1: against it
    for (size_t j = 0; j < order.size(); ++j, ++i) {
        const Term& t = order[j];
        const QString& name = names[int(i)];
        if (cols[i] != t.col)
            return false;
        const bool text = seek.Traits(t.col).text;
        // Case only matters for text columns, so a case-insensitive flag on a non-text index field
        // counts as case-sensitive.
        if ((text && index.IsCaseInsensitive(name)) != t.nocase)
            return false;
        // The first term sets the direction (w) and every later term must agree with it, so a mix
        // of matching and reversed fields fails.
        const int w = index.IsDescending(name) == t.desc ? 1 : -1;
        if (way != 0 && w != way)
            return false;
        way = w;
    }
    // What follows must be the identity (a table's key), or nothing.
    const size_t identity = seek.IdentitySize();
    const std::vector<Term>& terms = seek.Terms();
    if (i == cols.size())
        return true;
    // The trailing fields are matched to the identity by column only. An identity term with col -1
    // never equals an index column (each is at least 0), so it is served only when nothing
    // follows.
    if (cols.size() - i != identity)
        return false;
    for (size_t j = 0; j < identity; ++j)
        if (cols[i + j] != terms[terms.size() - identity + j].col)
            return false;
    return true;
}

std::uint32_t NextSorting()
{
    // Unique in the program, so that a key of a closed dataset's copy never passes for one of
    // another's.
    static std::atomic<std::uint32_t> serial{0};
    std::uint32_t s = ++serial;
    // Zero is skipped when the counter wraps, so a made copy's serial is never 0, the value
    // m_sorting holds before any copy is made.
    if (s == 0)
        s = ++serial;
    return s;
}

} // namespace

bool IndexServes(const TIndexDefs& indexes, const Seek& seek)
{
    // Fields the range fixes are dropped from the order, since they are equal across the range.
    std::vector<Term> order;
    for (const Term& t : seek.Sort())
        if (!Contains(seek.RangeColumns(), t.col))
            order.push_back(t);
    if (order.empty())
        return true;
    for (const Term& t : order) {
        const ColumnTraits& traits = seek.Traits(t.col);
        // An index follows the engine's own comparison, not the byte order the dialect applies to
        // text columns that are not already byte-ordered.
        if (traits.text && !traits.byteOrdered && !seek.Sql().byteOrder.isEmpty())
            return false;
    }
    for (int i = 0; i < indexes.Count(); ++i)
        if (Serves(indexes.Items(i), order, seek))
            return true;
    return false;
}

bool SortValuesChanged(const Seek& seek, const std::vector<Variant>& original,
                       const std::vector<Variant>& stored)
{
    const std::vector<Term>& sort = seek.Sort();
    for (size_t i = 0; i < sort.size(); ++i) {
        const size_t col = size_t(sort[i].col);
        // The values are indexed by column. A column missing from either list counts as changed,
        // and CompareTerm applies term i's case and direction.
        if (col >= original.size() || col >= stored.size() ||
            seek.CompareTerm(i, original[col], stored[col]) != 0)
            return true;
    }
    return false;
}

void SortedOnce::SetNeeded(bool needed)
{
    if (needed != m_needed)
        Forget();
    m_needed = needed;
}

void SortedOnce::Forget()
{
    m_made = false;
    m_count = 0;
    m_deleted.clear();
}

void SortedOnce::SetMade(std::int64_t count)
{
    m_made = true;
    m_sorting = NextSorting();
    m_count = count;
    m_deleted.clear();
}

void SortedOnce::Stamp(Key& k, std::int64_t place) const
{
    k.place = place;
    k.sorting = m_sorting;
}

std::int64_t SortedOnce::PlaceOf(const Key& k) const
{
    // Place 0 stands for "not of this copy", which is why places start at 1.
    return m_made && k.sorting == m_sorting ? k.place : 0;
}

Place SortedOnce::Find(const Key& k, const std::vector<Variant>& terms, const Seek& seek,
                       const TermsAt& termsAt) const
{
    if (const std::int64_t own = PlaceOf(k))
        return {own, true};
    // The last place whose record comes before the key.
    std::int64_t lo = 1, hi = m_count, before = 0;
    std::int64_t place = 0;
    std::vector<Variant> at;
    while (lo <= hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        // No record at or after mid within hi means nothing in [mid, hi] is left to test.
        if (!termsAt(mid, place, at) || place > hi) {
            hi = mid - 1;
            continue;
        }
        if (seek.CompareKeys(at, terms) < 0) {
            before = place;
            lo = place + 1;
        } else {
            hi = mid - 1;
        }
    }
    // The key's own record, when the next one is it.
    if (termsAt(before + 1, place, at) && seek.CompareKeys(at, terms) == 0)
        return {place, true};
    return {before, false};
}

void SortedOnce::Deleted(std::int64_t place)
{
    const auto it = std::lower_bound(m_deleted.begin(), m_deleted.end(), place);
    // The list stays sorted and free of duplicates, so deleting a place twice counts once.
    if (it == m_deleted.end() || *it != place)
        m_deleted.insert(it, place);
}

int SortedOnce::RecNo(const Place& p) const
{
    // gone counts the deleted places at or before p.at. For example, with deleted {2, 5}, an exact
    // place 6 is record 4; a non-exact place 6 gives 5, the record after it.
    const auto gone =
        std::upper_bound(m_deleted.begin(), m_deleted.end(), p.at) - m_deleted.begin();
    return int(p.at - gone) + (p.exact ? 0 : 1);
}

int SortedOnce::Compare(const Key& a, const Key& b) const
{
    const std::int64_t x = PlaceOf(a), y = PlaceOf(b);
    // 2 tells the caller the keys cannot be compared by place, for example after a new copy.
    if (!x || !y)
        return 2;
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace vyn::keyset
