// Where a keyset cursor stands and how it moves; see Seek.h.

#include "platform/db/keyset/Seek.h"

#include <QCoreApplication>
#include <QDateTime>

namespace vyn::keyset {

namespace {

// Turns a cursor's order, range and current key into SQL for keyset walking, and compares keys in
// memory by the same rules. Configure sets the fields and identity terms and clears order and
// range; SetOrder and SetRange then fill the sort terms and the equality conditions. The terms are
// the sort terms followed by the identity, so a key vector holds values in that order, and
// OrderBy, Beyond and CompareKeys all read it by term index. Each condition builder appends
// parameters in the order their marks appear in its text.
template <class T> int Order(const T& x, const T& y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

// Returns -1, 0 or 1. Nulls come first, integers compare as 64-bit numbers, text and bytes by
// their bytes, date-times as date-times, and everything else as doubles.
int CompareValues(const Variant& a, const Variant& b, bool nocase)
{
    // Nulls first, as the order puts them.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
    const TVarType ta = a.Type(), tb = b.Type();
    if (ta == TVarType::Integer && tb == TVarType::Integer)
        return Order(a.ToInt64(), b.ToInt64());
    const bool bytesA = ta == TVarType::Bytes, bytesB = tb == TVarType::Bytes;
    // Either side being text or bytes selects this branch; text compares by its UTF-8 bytes.
    if (ta == TVarType::String || tb == TVarType::String || bytesA || bytesB) {
        // Text sorts before bytes, as SQLite orders its storage classes.
        if (bytesA != bytesB)
            return bytesA ? 1 : -1;
        QByteArray x = bytesA ? a.ToBytes() : a.ToString().toUtf8();
        QByteArray y = bytesB ? b.ToBytes() : b.ToString().toUtf8();
        // Example: "Abc" and "abd" become "abc" and "abd", giving -1; "É" and "é" still differ.
        if (nocase && !bytesA) {
            // ASCII letters only, as SQLite's NOCASE and lower() under byte order.
            for (QByteArray* t : {&x, &y})
                for (char& ch : *t)
                    if (ch >= 'A' && ch <= 'Z')
                        ch = char(ch - 'A' + 'a');
        }
        return Order(x, y);
    }
    // Only a's type is checked here; b is converted to a date-time.
    if (ta == TVarType::DateTime)
        return Order(a.ToDateTime(), b.ToDateTime());
    return Order(a.ToDouble(), b.ToDouble());
}

void Seek::Configure(const QString& label, const TFieldDefs& defs, std::vector<ColumnTraits> traits,
                     std::vector<Term> identity, const QString& identityExpr)
{
    m_label = label;
    m_defs.Assign(defs);
    m_traits = std::move(traits);
    // Padded to the field count, so any column index can index m_traits.
    m_traits.resize(size_t(m_defs.Count()));
    m_identity = std::move(identity);
    m_identityExpr = identityExpr;
    m_sort.clear();
    m_rangeCols.clear();
    m_rangeVals.clear();
    UpdateTerms();
}

void Seek::UpdateTerms()
{
    // The identity terms come last, so they break ties between equal sort values, and
    // IdentityCondition finds their values at the key's end.
    m_terms = m_sort;
    m_terms.insert(m_terms.end(), m_identity.begin(), m_identity.end());
}

std::vector<int> Seek::Columns(const QStringList& names, const QString& what) const
{
    std::vector<int> cols;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        // Blank names are skipped; SetOrder relies on this to pair fields with columns.
        if (name.isEmpty())
            continue;
        const int i = m_defs.IndexOf(name);
        if (i < 0)
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "'%1' has no field '%2' to %3")
                    .arg(m_label, name, what),
                dekNotFound);
        cols.push_back(i);
    }
    return cols;
}

void Seek::SetOrder(const TOrder& fields)
{
    QStringList names;
    for (const TOrderField& f : fields)
        names << f.Name;
    const std::vector<int> cols =
        Columns(names, QCoreApplication::translate("vyn::DB", "order by"));
    std::vector<Term> sort;
    // c advances only for non-blank names, staying in step with the blanks that Columns skipped.
    for (size_t i = 0, c = 0; i < fields.size(); ++i)
        if (!fields[i].Name.trimmed().isEmpty()) {
            const int col = cols[c++];
            const ColumnTraits& traits = m_traits[size_t(col)];
            // Case-insensitivity is kept only for text columns.
            sort.push_back({col, fields[i].Descending, fields[i].CaseInsensitive && traits.text,
                            traits.nullable});
        }
    m_sort = std::move(sort);
    UpdateTerms();
}

void Seek::SetRange(const QStringList& names, const std::vector<Variant>& values)
{
    m_rangeCols = Columns(names, QCoreApplication::translate("vyn::DB", "link on"));
    m_rangeVals = values;
    // Missing values become nulls, which RangeCondition turns into null-matching tests.
    m_rangeVals.resize(m_rangeCols.size(), Variant(Null));
}

QString Seek::TermExpr(const Term& t) const
{
    if (t.col < 0)
        return m_identityExpr;
    QString e = Quote(m_defs.Items(t.col).Name);
    const ColumnTraits& traits = m_traits[size_t(t.col)];
    // Text compares in byte order, as the keys compare.
    if (traits.text && !traits.byteOrdered)
        e += m_dialect->byteOrder;
    return t.nocase ? m_dialect->caseInsensitive.arg(e) : e;
}

QString Seek::TermParam(const Term& t) const
{
    // Identity terms and non-text columns take the bare mark. So does every term when the dialect
    // does not ask parameters to share the column's comparison.
    if (t.col < 0 || !m_dialect->paramsTakeColumnOrder || !m_traits[size_t(t.col)].text)
        return m_dialect->placeholder;
    const QString p = m_dialect->placeholder + m_dialect->byteOrder;
    return t.nocase ? m_dialect->caseInsensitive.arg(p) : p;
}

Param Seek::TermBind(const Term& t, const Variant& v) const
{
    if (t.col < 0)
        return {v, m_dialect->rowIdentityType, m_dialect->rowIdentityEngineType};
    return {v, m_defs.Items(t.col).DataType, 0};
}

QString Seek::OrderBy(bool forward) const
{
    QStringList parts;
    for (const Term& t : m_terms) {
        // Direction flips for a descending term and again for a backward walk, so both together
        // give ASC; the NULLS clause keeps nulls the smallest values either way.
        const bool up = forward != t.desc;
        QString p = TermExpr(t) + (up ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        // Nulls are the smallest values; a column without them keeps the engine's default so
        // that its plain index serves the order.
        if (!m_dialect->nullsSortFirst && t.nullable)
            p += up ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        parts << p;
    }
    return parts.join(QLatin1Char(','));
}

void Seek::RangeCondition(QStringList& conds, Params& params) const
{
    for (size_t i = 0; i < m_rangeCols.size(); ++i) {
        const TFieldDef& d = m_defs.Items(m_rangeCols[i]);
        const bool null = m_rangeVals[i].IsEmpty();
        conds << m_dialect->Equals(Quote(d.Name), null);
        // A null binds nothing unless the dialect writes IS ?, so the parameters stay aligned with
        // the marks.
        if (!null || m_dialect->nullSafeEquals)
            params.push_back({m_rangeVals[i], d.DataType, 0});
    }
}

QString Seek::RangeWhere(Params& params) const
{
    QStringList conds;
    RangeCondition(conds, params);
    return conds.isEmpty() ? QString()
                           : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
}

QString Seek::LocateCondition(const QStringList& names, const std::vector<Variant>& values,
                              Params& params) const
{
    const std::vector<int> cols = Columns(names, QCoreApplication::translate("vyn::DB", "look up"));
    QStringList conds;
    // Lookups stay within the range: its conditions and parameters come first.
    RangeCondition(conds, params);
    for (size_t i = 0; i < cols.size(); ++i) {
        const TFieldDef& d = m_defs.Items(cols[i]);
        const Variant v = i < values.size() ? values[i] : Variant(Null);
        conds << m_dialect->Equals(Quote(d.Name), v.IsEmpty());
        if (!v.IsEmpty() || m_dialect->nullSafeEquals)
            params.push_back({v, d.DataType, 0});
    }
    return conds.join(QStringLiteral(" AND "));
}

std::vector<Segment> Seek::Beyond(const std::vector<Variant>* key, bool after) const
{
    QStringList range;
    Params rangeParams;
    RangeCondition(range, rangeParams);
    auto segment = [&](const QString& cond, const Params& p) {
        QStringList conds = range;
        if (!cond.isEmpty())
            conds << cond;
        Params all = rangeParams;
        all.insert(all.end(), p.begin(), p.end());
        // With no condition at all, the segment's text is the dialect's true literal.
        return Segment{conds.isEmpty() ? m_dialect->trueLiteral
                                       : conds.join(QStringLiteral(" AND ")),
                       std::move(all)};
    };
    // No key, or no order at all, walks the whole range as one segment.
    if (!key || m_terms.empty())
        return {segment(QString(), {})};

    // Key values that are missing count as nulls.
    const auto value = [&](size_t i) { return i < key->size() ? (*key)[i] : Variant(Null); };
    // From the last term back to the second: beyond the key in this term, or equal in it and
    // beyond in the rest. Nulls sort first: behind the key walking upwards, ahead downwards.
    QString rest;
    Params restParams;
    // Example: terms (a, id) ascending after key (5, 7). This loop leaves rest "id>?" with [7],
    // and the first term then gives "a>=? AND (a>? OR (a=? AND id>?))" with [5, 5, 5, 7].
    for (size_t i = m_terms.size(); i-- > 1;) {
        const Term& t = m_terms[i];
        const QString c = TermExpr(t), m = TermParam(t);
        const bool up = after != t.desc;
        const Variant v = value(i);
        Params p;
        QString beyond, equal;
        if (v.IsEmpty()) {
            // Walking down from a null, nothing lies beyond it, since nulls are smallest; hence
            // the false literal.
            beyond = up ? c + QStringLiteral(" IS NOT NULL") : m_dialect->falseLiteral;
            equal = c + QStringLiteral(" IS NULL");
        } else {
            // Walking down past a value in a nullable column also reaches that column's nulls.
            beyond = up ? QStringLiteral("%1>%2").arg(c, m)
                        : (t.nullable ? QStringLiteral("(%1<%2 OR %1 IS NULL)").arg(c, m)
                                      : QStringLiteral("%1<%2").arg(c, m));
            equal = QStringLiteral("%1=%2").arg(c, m);
            p.push_back(TermBind(t, v));
        }
        if (rest.isEmpty()) {
            rest = beyond;
            restParams = std::move(p);
            continue;
        }
        // The term's value is bound twice, once for the mark in beyond and once for the mark in
        // equal, and the rest's values follow in text order.
        Params next = p;
        next.insert(next.end(), p.begin(), p.end());
        next.insert(next.end(), restParams.begin(), restParams.end());
        rest = QStringLiteral("(%1 OR (%2 AND %3))").arg(beyond, equal, rest);
        restParams = std::move(next);
    }

    // The first term bounds the walk from the key on, so that an index on the order seeks.
    const Term& t = m_terms[0];
    const QString c = TermExpr(t), m = TermParam(t);
    const bool up = after != t.desc;
    const Variant v = value(0);
    if (v.IsEmpty()) {
        // Among the nulls first; then, walking upwards, every value.
        std::vector<Segment> out;
        // Walking down, only the nulls after the key remain; with a single term there is no rest,
        // and the list comes back empty.
        if (!rest.isEmpty())
            out.push_back(segment(c + QStringLiteral(" IS NULL AND ") + rest, restParams));
        if (up)
            out.push_back(segment(c + QStringLiteral(" IS NOT NULL"), {}));
        return out;
    }
    Params p{TermBind(t, v)};
    QString cond;
    if (rest.isEmpty()) {
        cond = QStringLiteral("%1%3%2").arg(c, m, up ? QStringLiteral(">") : QStringLiteral("<"));
    } else {
        // The condition holds the first term's mark three times (>=, > and =), so its value is
        // bound three times before the rest's.
        p.push_back(p.front());
        p.push_back(p.front());
        p.insert(p.end(), restParams.begin(), restParams.end());
        cond = up ? QStringLiteral("%1>=%2 AND (%1>%2 OR (%1=%2 AND %3))").arg(c, m, rest)
                  : QStringLiteral("%1<=%2 AND (%1<%2 OR (%1=%2 AND %3))").arg(c, m, rest);
    }
    std::vector<Segment> out{segment(cond, p)};
    // Walking down, a nullable first term's nulls come after every value, as a second segment.
    if (!up && t.nullable)
        out.push_back(segment(c + QStringLiteral(" IS NULL"), {}));
    return out;
}

QString Seek::IdentityCondition(const std::vector<Variant>& key, Params& params) const
{
    // The identity values are the last IdentitySize values of key, which must hold at least that
    // many.
    const size_t identity = IdentitySize();
    QStringList conds;
    for (size_t i = 0; i < identity; ++i) {
        const Term& t = m_terms[m_sort.size() + i];
        conds << TermExpr(t) + QLatin1Char('=') + TermParam(t);
        params.push_back(TermBind(t, key[key.size() - identity + i]));
    }
    return conds.join(QStringLiteral(" AND "));
}

int Seek::CompareTerm(size_t i, const Variant& a, const Variant& b) const
{
    const Term& t = m_terms[i];
    // Identity values use the dialect's own comparison when it has one.
    const int c = t.col < 0 && m_dialect->compareIdentity ? m_dialect->compareIdentity(a, b)
                                                          : CompareValues(a, b, t.nocase);
    return t.desc ? -c : c;
}

int Seek::CompareKeys(const std::vector<Variant>& a, const std::vector<Variant>& b) const
{
    // Compares only as far as the shorter key and the terms reach, so a key that is a prefix of
    // the other compares equal.
    for (size_t i = 0; i < a.size() && i < b.size() && i < m_terms.size(); ++i)
        if (const int c = CompareTerm(i, a[i], b[i]))
            return c;
    return 0;
}

} // namespace vyn::keyset
