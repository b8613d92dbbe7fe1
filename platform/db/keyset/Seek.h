#pragma once

// Where a keyset cursor stands and how it moves, as SQL: the order of the records (the fields
// asked for, then the record's identity), the range a detail is limited to, and the conditions
// that select the records beyond a key, so that a move reads from the key on with the help of an
// index instead of counting rows. Keys compare here as the engine orders them.

#include "platform/db/Driver.h"
#include "platform/db/keyset/Dialect.h"

#include <vector>

namespace vyn::keyset {

// A value to bind, with the field type it is bound as (and the engine's own type code, when it
// is not a field's value: a row's identity).
struct Param
{
    Variant value;
    TFieldType type = ftUnknown;
    int engineType = 0;
};
using Params = std::vector<Param>;

// Conditions on the records, with the values they bind in order.
struct Segment
{
    QString where;
    Params params;
};

// How a column compares: as text (case-insensitive comparison and byte order apply to it),
// already in byte order, and whether it may hold nulls.
struct ColumnTraits
{
    bool text = false;
    bool byteOrdered = false;
    bool nullable = true;
};

// A term of the order: a field, or the row's identity (col -1).
struct Term
{
    int col = -1;
    bool desc = false;
    bool nocase = false;
    bool nullable = true;
};

// Values compared as the engines order them: nulls first, numbers by value (integers exactly),
// text by the bytes of its UTF-8 (ASCII letters folded when nocase), text before bytes.
int CompareValues(const Variant& a, const Variant& b, bool nocase);

class Seek
{
public:
    explicit Seek(const Dialect& dialect) : m_dialect(&dialect) {}

    // The table's columns and how each compares; the record's identity as terms after the
    // order (a field, or col -1 for the engine's row identity, written identityExpr).
    void Configure(const QString& label, const TFieldDefs& defs, std::vector<ColumnTraits> traits,
                   std::vector<Term> identity, const QString& identityExpr);

    const Dialect& Sql() const { return *m_dialect; }
    const TFieldDefs& Defs() const { return m_defs; }
    const QString& Label() const { return m_label; }
    const ColumnTraits& Traits(int col) const { return m_traits[size_t(col)]; }

    // The fields by name; raises EDatabaseError naming what they were wanted for.
    std::vector<int> Columns(const QStringList& names, const QString& what) const;
    void SetOrder(const TOrder& fields);
    void SetRange(const QStringList& names, const std::vector<Variant>& values);
    // The fields the range fixes.
    const std::vector<int>& RangeColumns() const { return m_rangeCols; }

    const std::vector<Term>& Sort() const { return m_sort; }
    // The order's terms, then the identity's.
    const std::vector<Term>& Terms() const { return m_terms; }
    size_t IdentitySize() const { return m_terms.size() - m_sort.size(); }

    QString TermExpr(const Term& t) const;
    QString TermParam(const Term& t) const;
    Param TermBind(const Term& t, const Variant& v) const;

    QString OrderBy(bool forward) const;
    void RangeCondition(QStringList& conds, Params& params) const;
    // The records after (before) the key, one value per term, within the range, as conditions
    // to run one after the other. Each one bounds the first term from the key on, so that an
    // index on the order seeks to the key instead of scanning to it; nulls get a condition of
    // their own. No key: the whole range.
    std::vector<Segment> Beyond(const std::vector<Variant>* key, bool after) const;
    // The record named by the identity at the end of a key's values.
    QString IdentityCondition(const std::vector<Variant>& key, Params& params) const;
    // The range and fields equal to the values: Locate's conditions ("" for none).
    QString LocateCondition(const QStringList& names, const std::vector<Variant>& values,
                            Params& params) const;
    // The range's conditions, with " WHERE " before them, or "".
    QString RangeWhere(Params& params) const;

    // Two keys' values, term by term, in the order.
    int CompareKeys(const std::vector<Variant>& a, const std::vector<Variant>& b) const;
    // Term i of two keys, in the order.
    int CompareTerm(size_t i, const Variant& a, const Variant& b) const;

private:
    void UpdateTerms();

    const Dialect* m_dialect;
    QString m_label;
    TFieldDefs m_defs;
    std::vector<ColumnTraits> m_traits;
    std::vector<Term> m_identity;
    QString m_identityExpr;
    std::vector<Term> m_sort;
    std::vector<Term> m_terms;
    std::vector<int> m_rangeCols;
    std::vector<Variant> m_rangeVals;
};

} // namespace vyn::keyset
