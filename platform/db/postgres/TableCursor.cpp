// A server table walked by keyset; see TableCursor.h.

#include "platform/db/postgres/TableCursor.h"

#include "platform/db/postgres/Types.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/KeysetCursor.h"

namespace vyn::postgres {

using sqlite::Quote;

namespace {

constexpr Oid TidOid = 27;

int CompareValues(const Variant& a, const Variant& b, bool nocase)
{
    // Nulls first, as the order puts them.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
    if (a.Type() == TVarType::String || b.Type() == TVarType::String ||
        a.Type() == TVarType::Bytes || b.Type() == TVarType::Bytes) {
        QByteArray x = a.Type() == TVarType::Bytes ? a.ToBytes() : a.ToString().toUtf8();
        QByteArray y = b.Type() == TVarType::Bytes ? b.ToBytes() : b.ToString().toUtf8();
        if (nocase)
            for (QByteArray* t : {&x, &y})
                for (char& ch : *t)
                    if (ch >= 'A' && ch <= 'Z')
                        ch = char(ch - 'A' + 'a');
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.Type() == TVarType::DateTime) {
        const QDateTime x = a.ToDateTime(), y = b.ToDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.Type() == TVarType::Integer && b.Type() == TVarType::Integer) {
        const auto x = a.ToInt64(), y = b.ToInt64();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

// A row's place "(block,offset)" as two numbers, for comparing.
std::pair<qint64, qint64> Tid(const Variant& v)
{
    const QStringList parts =
        v.ToString().remove(QLatin1Char('(')).remove(QLatin1Char(')')).split(QLatin1Char(','));
    return {parts.value(0).toLongLong(), parts.value(1).toLongLong()};
}

} // namespace

QString ServerTableName(const QString& tableName)
{
    QString name = tableName.trimmed();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

QString TableCursor::ServerIndexName(const QString& table, const QString& name)
{
    return table + QLatin1Char('_') + name.trimmed();
}

TableCursor::TableCursor(std::shared_ptr<Connection> conn, const QString& tableName, bool readOnly)
    : m_conn(std::move(conn)), m_label(tableName), m_table(ServerTableName(tableName)),
      m_readOnly(readOnly)
{
    m_ref = Quote(m_conn->Schema()) + QLatin1Char('.') + Quote(m_table);
    if (Exec(QStringLiteral("SELECT to_regclass(?)"), {Bind(Variant(m_ref), ftString)})
            .IsNull(0, 0))
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist").arg(m_label), dekNotFound);
    const Result cols = Exec(
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                       "a.attidentity <> '', coalesce(co.collname, '') FROM pg_attribute a "
                       "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
                       "WHERE a.attrelid = ?::regclass AND a.attnum > 0 AND NOT a.attisdropped "
                       "ORDER BY a.attnum"),
        {Bind(Variant(m_ref), ftString)});
    QStringList names;
    for (int r = 0; r < cols.Rows(); ++r) {
        const TFieldDef d =
            ParseColumn(cols.Text(r, 0), cols.Text(r, 1), cols.Text(r, 2) == QLatin1String("t"),
                        cols.Text(r, 3) == QLatin1String("t"));
        m_defs.Add(d.Name, d.DataType, d.DataType == ftString ? d.Size : 0, d.Required);
        m_text.push_back(d.DataType == ftString || d.DataType == ftMemo);
        m_collateC.push_back(cols.Text(r, 4) == QLatin1String("C"));
        m_nullable.push_back(cols.Text(r, 2) != QLatin1String("t"));
        names << Quote(d.Name);
    }
    // The records' identity: the primary key, else a unique index over required fields.
    TIndexDefs indexes;
    GetIndexDefs(indexes);
    const TIndexDef* key = indexes.Primary();
    for (int i = 0; !key && i < indexes.Count(); ++i) {
        const TIndexDef& d = indexes.Items(i);
        bool usable = d.Options.Contains(ixUnique) && d.CaseInsFields.isEmpty() &&
                      !d.Options.Contains(ixCaseInsensitive);
        for (const QString& f : d.FieldList()) {
            const int c = m_defs.IndexOf(f);
            usable = usable && c >= 0 && !m_nullable[size_t(c)];
        }
        if (usable)
            key = &d;
    }
    if (key)
        for (const QString& f : key->FieldList())
            m_keyCols.push_back(m_defs.IndexOf(f));
    m_select =
        QStringLiteral("SELECT %1%2 FROM %3")
            .arg(names.join(QLatin1Char(',')),
                 m_keyCols.empty() ? QStringLiteral(",ctid::text AS \"__vyn_ctid\"") : QString(),
                 m_ref);
}

Result TableCursor::Exec(const QString& sql, const Params& params)
{
    return m_conn->Exec(sql, params, m_label, true);
}

void TableCursor::SetOrder(const TOrder& Fields)
{
    QStringList names;
    for (const TOrderField& f : Fields)
        names << f.Name;
    const std::vector<int> cols = Columns(names, QStringLiteral("order by"));
    std::vector<Term> sort;
    for (size_t i = 0, c = 0; i < Fields.size(); ++i)
        if (!Fields[i].Name.trimmed().isEmpty()) {
            const int col = cols[c++];
            sort.push_back({col, Fields[i].Descending,
                            Fields[i].CaseInsensitive && m_text[size_t(col)],
                            m_nullable[size_t(col)]});
        }
    m_sort = std::move(sort);
    Refresh();
}

std::vector<TableCursor::Term> TableCursor::Terms() const
{
    std::vector<Term> terms = m_sort;
    if (m_keyCols.empty())
        terms.push_back({-1, false, false, false});
    for (int c : m_keyCols)
        terms.push_back({c, false, false, false});
    return terms;
}

QString TableCursor::TermExpr(const Term& t) const
{
    if (t.col < 0)
        return QStringLiteral("ctid");
    QString e = Quote(m_defs.Items(t.col).Name);
    // Text compares in byte order, as the keys compare and as SQLite orders; case-insensitive
    // is lower() under that order, so ASCII letters only, as SQLite's NOCASE.
    if (m_text[size_t(t.col)] && !m_collateC[size_t(t.col)])
        e += QStringLiteral(" COLLATE \"C\"");
    return t.nocase ? QStringLiteral("lower(%1)").arg(e) : e;
}

QString TableCursor::TermParam(const Term& t) const
{
    if (t.col < 0)
        return QStringLiteral("?");
    if (!m_text[size_t(t.col)])
        return QStringLiteral("?");
    return t.nocase ? QStringLiteral("lower(? COLLATE \"C\")") : QStringLiteral("? COLLATE \"C\"");
}

Param TableCursor::TermBind(const Term& t, const Variant& v) const
{
    if (t.col < 0)
        return Param{v.ToString().toUtf8(), false, TidOid, false};
    return Bind(v, m_defs.Items(t.col).DataType);
}

std::vector<int> TableCursor::Columns(const QStringList& names, const QString& what) const
{
    std::vector<int> cols;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        const int i = m_defs.IndexOf(name);
        if (i < 0)
            throw EDatabaseError(
                QStringLiteral("'%1' has no field '%2' to %3").arg(m_label, name, what),
                dekNotFound);
        cols.push_back(i);
    }
    return cols;
}

QString TableCursor::OrderBy(bool forward) const
{
    QStringList parts;
    for (const Term& t : Terms()) {
        const bool up = forward != t.desc;
        QString p = TermExpr(t) + (up ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
        // Nulls are the smallest values, as in SQLite; a required column keeps the server's
        // default so that its plain index serves the order.
        if (t.nullable)
            p += up ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        parts << p;
    }
    return parts.join(QLatin1Char(','));
}

void TableCursor::RangeCondition(QStringList& conds, Params& params) const
{
    for (size_t i = 0; i < m_rangeCols.size(); ++i) {
        const TFieldDef& d = m_defs.Items(m_rangeCols[i]);
        if (m_rangeVals[i].IsEmpty()) {
            conds << Quote(d.Name) + QStringLiteral(" IS NULL");
        } else {
            conds << Quote(d.Name) + QStringLiteral("=?");
            params.push_back(Bind(m_rangeVals[i], d.DataType));
        }
    }
}

std::vector<TableCursor::Segment> TableCursor::Beyond(const std::vector<Variant>* key,
                                                      bool after) const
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
        return Segment{conds.isEmpty() ? QStringLiteral("true")
                                       : conds.join(QStringLiteral(" AND ")),
                       std::move(all)};
    };
    if (!key)
        return {segment(QString(), {})};

    const std::vector<Term> terms = Terms();
    const auto value = [&](size_t i) { return i < key->size() ? (*key)[i] : Variant(Null); };
    // From the last term back to the second: beyond the key in this term, or equal in it and
    // beyond in the rest. Nulls sort first: behind the key walking upwards, ahead downwards.
    QString rest;
    Params restParams;
    for (size_t i = terms.size(); i-- > 1;) {
        const Term& t = terms[i];
        const QString c = TermExpr(t), m = TermParam(t);
        const bool up = after != t.desc;
        const Variant v = value(i);
        Params p;
        QString beyond, equal;
        if (v.IsEmpty()) {
            beyond = up ? c + QStringLiteral(" IS NOT NULL") : QStringLiteral("false");
            equal = c + QStringLiteral(" IS NULL");
        } else {
            beyond = up ? QStringLiteral("%1>%2").arg(c, m)
                        : QStringLiteral("(%1<%2 OR %1 IS NULL)").arg(c, m);
            equal = QStringLiteral("%1=%2").arg(c, m);
            p.push_back(TermBind(t, v));
        }
        if (rest.isEmpty()) {
            rest = beyond;
            restParams = p;
            continue;
        }
        Params next = p;
        next.insert(next.end(), p.begin(), p.end());
        next.insert(next.end(), restParams.begin(), restParams.end());
        rest = QStringLiteral("(%1 OR (%2 AND %3))").arg(beyond, equal, rest);
        restParams = std::move(next);
    }

    // The first term bounds the walk from the key on, so that an index on the order seeks.
    const Term& t = terms[0];
    const QString c = TermExpr(t), m = TermParam(t);
    const bool up = after != t.desc;
    const Variant v = value(0);
    if (v.IsEmpty()) {
        std::vector<Segment> out;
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
        p.push_back(TermBind(t, v));
        p.push_back(TermBind(t, v));
        p.insert(p.end(), restParams.begin(), restParams.end());
        cond = up ? QStringLiteral("%1>=%2 AND (%1>%2 OR (%1=%2 AND %3))").arg(c, m, rest)
                  : QStringLiteral("%1<=%2 AND (%1<%2 OR (%1=%2 AND %3))").arg(c, m, rest);
    }
    std::vector<Segment> out{segment(cond, p)};
    if (!up && t.nullable)
        out.push_back(segment(c + QStringLiteral(" IS NULL"), {}));
    return out;
}

void TableCursor::ReadRow(const Result& r, int row, TCursorRecord& out) const
{
    out.Deferred = 0;
    out.Values.resize(size_t(m_defs.Count()));
    for (int i = 0; i < m_defs.Count(); ++i)
        out.Values[size_t(i)] = Read(r, row, i, m_defs.Items(i).DataType);
    sqlite::Key k;
    for (const Term& t : Terms())
        k.sort.push_back(t.col < 0 ? Variant(r.Text(row, m_defs.Count()))
                                   : out.Values[size_t(t.col)]);
    out.Key = sqlite::EncodeKey(k);
}

TBookmark TableCursor::KeyOf(const std::vector<Variant>& values) const
{
    sqlite::Key k;
    for (const Term& t : Terms())
        k.sort.push_back(t.col >= 0 && size_t(t.col) < values.size() ? values[size_t(t.col)]
                                                                     : Variant(Null));
    return sqlite::EncodeKey(k);
}

std::vector<Variant> TableCursor::DecodeKey(const TBookmark& bytes) const
{
    // A key made in another order still ends with the record's identity.
    sqlite::Key k;
    if (!sqlite::DecodeKey(bytes, k) || k.sort.size() < Terms().size() - m_sort.size())
        throw EDatabaseError(QStringLiteral("Table '%1': invalid record key").arg(m_label),
                             dekNotFound);
    return k.sort;
}

QString TableCursor::KeyCondition(const std::vector<Variant>& key, Params& params) const
{
    const std::vector<Term> terms = Terms();
    const size_t identity = terms.size() - m_sort.size();
    QStringList conds;
    for (size_t i = 0; i < identity; ++i) {
        const Term& t = terms[m_sort.size() + i];
        conds << TermExpr(t) + QStringLiteral("=") + TermParam(t);
        params.push_back(TermBind(t, key[key.size() - identity + i]));
    }
    return conds.join(QStringLiteral(" AND "));
}

bool TableCursor::Fetch(const TBookmark& from, bool forward, TCursorRecord& out)
{
    if (!from.isEmpty() && forward == m_aheadForward && !m_ahead.empty() && m_aheadFrom == from) {
        out = std::move(m_ahead.front());
        m_ahead.pop_front();
        m_aheadFrom = out.Key;
        return true;
    }
    // A walk that used up what it read reads more at a time, up to a bound; a jump starts small.
    const bool walking = !from.isEmpty() && from == m_aheadFrom && forward == m_aheadForward;
    m_batch = walking ? std::min(m_batch * 2, sqlite::MaxReadAheadRows) : sqlite::ReadAheadRows;
    m_ahead.clear();
    std::vector<Variant> key;
    if (!from.isEmpty())
        key = DecodeKey(from);
    for (const Segment& seg : Beyond(from.isEmpty() ? nullptr : &key, forward)) {
        const int want = m_batch - int(m_ahead.size());
        if (want <= 0)
            break;
        const Result r =
            Exec(m_select + QStringLiteral(" WHERE ") + seg.where + QStringLiteral(" ORDER BY ") +
                     OrderBy(forward) + QStringLiteral(" LIMIT %1").arg(want),
                 seg.params);
        for (int row = 0; row < r.Rows(); ++row) {
            TCursorRecord rec;
            ReadRow(r, row, rec);
            m_ahead.push_back(std::move(rec));
        }
    }
    if (m_ahead.empty())
        return false;
    out = std::move(m_ahead.front());
    m_ahead.pop_front();
    m_aheadForward = forward;
    m_aheadFrom = out.Key;
    return true;
}

bool TableCursor::FetchNext(const TBookmark& From, TCursorRecord& Out)
{
    return Fetch(From, true, Out);
}

bool TableCursor::FetchPrior(const TBookmark& From, TCursorRecord& Out)
{
    return Fetch(From, false, Out);
}

bool TableCursor::FetchKey(const TBookmark& Key, TCursorRecord& Out)
{
    sqlite::Key k;
    if (!sqlite::DecodeKey(Key, k) || k.sort.size() < Terms().size() - m_sort.size())
        return false;
    Params params;
    const Result r =
        Exec(m_select + QStringLiteral(" WHERE ") + KeyCondition(k.sort, params), params);
    if (r.Rows() == 0)
        return false;
    ReadRow(r, 0, Out);
    return true;
}

bool TableCursor::KeyExists(const TBookmark& Key)
{
    TCursorRecord r;
    return FetchKey(Key, r);
}

int TableCursor::CompareKeys(const TBookmark& A, const TBookmark& B)
{
    sqlite::Key a, b;
    if (!sqlite::DecodeKey(A, a) || !sqlite::DecodeKey(B, b))
        return 0;
    const std::vector<Term> terms = Terms();
    for (size_t i = 0; i < a.sort.size() && i < b.sort.size() && i < terms.size(); ++i) {
        int c = 0;
        if (terms[i].col < 0) {
            const auto x = Tid(a.sort[i]), y = Tid(b.sort[i]);
            c = x < y ? -1 : (y < x ? 1 : 0);
        } else {
            c = CompareValues(a.sort[i], b.sort[i], terms[i].nocase);
        }
        if (c)
            return terms[i].desc ? -c : c;
    }
    return 0;
}

int TableCursor::RecordCount()
{
    QStringList conds;
    Params params;
    RangeCondition(conds, params);
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(m_ref);
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    return int(Exec(sql, params).Int(0, 0));
}

int TableCursor::RecNo(const TBookmark& Key)
{
    sqlite::Key k;
    if (!sqlite::DecodeKey(Key, k) || k.sort.size() != Terms().size())
        return -1;
    int before = 0;
    for (const Segment& seg : Beyond(&k.sort, false))
        before += int(Exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_ref, seg.where),
                           seg.params)
                          .Int(0, 0));
    return before + 1;
}

void TableCursor::SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values)
{
    m_rangeCols = Columns(FieldNames, QStringLiteral("link on"));
    m_rangeVals = Values;
    m_rangeVals.resize(m_rangeCols.size(), Variant(Null));
    Refresh();
}

bool TableCursor::Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                         TCursorRecord& Out)
{
    const std::vector<int> cols = Columns(FieldNames, QStringLiteral("look up"));
    QStringList conds;
    Params params;
    RangeCondition(conds, params);
    for (size_t i = 0; i < cols.size(); ++i) {
        const TFieldDef& d = m_defs.Items(cols[i]);
        const Variant v = i < Values.size() ? Values[i] : Variant(Null);
        if (v.IsEmpty()) {
            conds << Quote(d.Name) + QStringLiteral(" IS NULL");
        } else {
            conds << Quote(d.Name) + QStringLiteral("=?");
            params.push_back(Bind(v, d.DataType));
        }
    }
    QString sql = m_select;
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    const Result r = Exec(
        sql + QStringLiteral(" ORDER BY ") + OrderBy(true) + QStringLiteral(" LIMIT 1"), params);
    if (r.Rows() == 0)
        return false;
    ReadRow(r, 0, Out);
    return true;
}

void TableCursor::CheckWritable() const
{
    if (m_readOnly)
        throw EDatabaseError(QStringLiteral("Table '%1' is read-only").arg(m_label), dekReadOnly);
    if (m_keyCols.empty())
        throw EDatabaseError(QStringLiteral("Table '%1' is read-only: it has no primary key or "
                                            "unique index to tell its records apart")
                                 .arg(m_label),
                             dekReadOnly);
}

void TableCursor::CheckUnchanged(const std::vector<Variant>& key,
                                 const std::vector<Variant>& original, const QString& what)
{
    Params params;
    const Result r = Exec(m_select + QStringLiteral(" WHERE ") + KeyCondition(key, params) +
                              QStringLiteral(" FOR UPDATE"),
                          params);
    if (r.Rows() == 0)
        throw EDatabaseError(
            QStringLiteral("Couldn't perform the %1 because another user deleted the record")
                .arg(what),
            dekRecordDeleted);
    TCursorRecord now;
    ReadRow(r, 0, now);
    for (size_t i = 0; i < original.size() && i < now.Values.size(); ++i)
        if (!(original[i] == now.Values[i]))
            throw EDatabaseError(
                QStringLiteral("Couldn't perform the %1 because another user changed the record")
                    .arg(what),
                dekConflict);
}

TBookmark TableCursor::Insert(std::vector<Variant>& Values)
{
    CheckWritable();
    Refresh();
    QStringList cols, marks, all;
    Params params;
    for (int i = 0; i < m_defs.Count(); ++i) {
        const TFieldDef& d = m_defs.Items(i);
        all << Quote(d.Name);
        if (d.DataType == ftAutoInc && (size_t(i) >= Values.size() || Values[size_t(i)].IsEmpty()))
            continue;
        cols << Quote(d.Name);
        marks << QStringLiteral("?");
        params.push_back(
            Bind(size_t(i) < Values.size() ? Values[size_t(i)] : Variant(Null), d.DataType));
    }
    const QString sql = (cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_ref)
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(m_ref, cols.join(QLatin1Char(',')),
                                                   marks.join(QLatin1Char(',')))) +
                        QStringLiteral(" RETURNING ") + all.join(QLatin1Char(','));
    Result r;
    try {
        r = Exec(sql, params);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        KeyViolation(e);
    }
    TCursorRecord stored;
    ReadRow(r, 0, stored);
    Values = stored.Values;
    return stored.Key;
}

TBookmark TableCursor::Update(const TBookmark& Key, const std::vector<Variant>& Original,
                              std::vector<Variant>& Values)
{
    CheckWritable();
    Refresh();
    const std::vector<Variant> key = DecodeKey(Key);
    QStringList sets, all;
    Params params;
    for (int i = 0; i < m_defs.Count(); ++i) {
        all << Quote(m_defs.Items(i).Name);
        if (size_t(i) >= Values.size() ||
            (size_t(i) < Original.size() && Original[size_t(i)] == Values[size_t(i)]))
            continue;
        sets << Quote(m_defs.Items(i).Name) + QStringLiteral("=?");
        params.push_back(Bind(Values[size_t(i)], m_defs.Items(i).DataType));
    }
    Transaction tx(*m_conn);
    CheckUnchanged(key, Original, QStringLiteral("edit"));
    Params where;
    const QString cond = KeyCondition(key, where);
    params.insert(params.end(), where.begin(), where.end());
    Result r;
    try {
        r = sets.isEmpty() ? Exec(m_select + QStringLiteral(" WHERE ") + cond, where)
                           : Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                                      .arg(m_ref, sets.join(QLatin1Char(',')), cond,
                                           all.join(QLatin1Char(','))),
                                  params);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        KeyViolation(e);
    }
    TCursorRecord stored;
    ReadRow(r, 0, stored);
    tx.Commit();
    Values = stored.Values;
    return stored.Key;
}

void TableCursor::Delete(const TBookmark& Key, const std::vector<Variant>& Original)
{
    CheckWritable();
    Refresh();
    const std::vector<Variant> key = DecodeKey(Key);
    Transaction tx(*m_conn);
    CheckUnchanged(key, Original, QStringLiteral("delete"));
    Params params;
    Exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_ref, KeyCondition(key, params)), params);
    tx.Commit();
}

void TableCursor::EmptyAll()
{
    CheckWritable();
    Refresh();
    Exec(QStringLiteral("DELETE FROM %1").arg(m_ref));
}

void TableCursor::KeyViolation(const EDatabaseError& e)
{
    const QString constraint = m_conn->LastConstraint();
    TIndexDefs defs;
    GetIndexDefs(defs);
    const Result r = Exec(QStringLiteral("SELECT x.indisprimary FROM pg_index x JOIN pg_class c "
                                         "ON c.oid = x.indexrelid WHERE x.indrelid = "
                                         "?::regclass AND c.relname = ?"),
                          {Bind(Variant(m_ref), ftString), Bind(Variant(constraint), ftString)});
    const bool primary = r.Rows() > 0 && r.Text(0, 0) == QLatin1String("t");
    const QString prefix = m_table + QLatin1Char('_');
    const QString name =
        primary ? QString()
                : (constraint.startsWith(prefix) ? constraint.mid(prefix.size()) : constraint);
    if (const TIndexDef* d = r.Rows() > 0 ? defs.Find(name) : nullptr)
        throw KeyViolationOf(*d, m_label);
    throw EDatabaseError(e.Message(), dekKeyViolation);
}

// --- Indexes ---------------------------------------------------------------------------------

QString TableCursor::IndexedColumns(const TIndexDef& def, const TFieldDefs& fields,
                                    const QString& label)
{
    QStringList cols;
    for (const QString& name : def.FieldList()) {
        const TFieldDef* f = fields.Find(name);
        if (!f)
            throw EDatabaseError(
                QStringLiteral("Index '%1' of '%2' names no field '%3'").arg(def.Name, label, name),
                dekNotFound);
        const bool text = f->DataType == ftString || f->DataType == ftMemo;
        QString col = Quote(f->Name);
        if (text && def.IsCaseInsensitive(name))
            col = QStringLiteral("lower(%1)").arg(col);
        const bool desc = def.IsDescending(name);
        if (desc)
            col += QStringLiteral(" DESC");
        // Nulls sort as the smallest values, as the cursor's order puts them.
        if (!f->Required && !def.Options.Contains(ixPrimary))
            col += desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        cols << col;
    }
    return cols.join(QLatin1Char(','));
}

void TableCursor::GetIndexDefs(TIndexDefs& Defs)
{
    Defs.Clear();
    const Result r =
        Exec(QStringLiteral(
                 "SELECT c.relname, x.indisprimary, x.indisunique, k.n, "
                 "pg_get_indexdef(x.indexrelid, k.n, true), (x.indoption[k.n - 1] & 1) = 1, "
                 "x.indpred IS NOT NULL FROM pg_index x JOIN pg_class c ON c.oid = x.indexrelid "
                 "CROSS JOIN LATERAL generate_series(1, x.indnkeyatts) AS k(n) "
                 "WHERE x.indrelid = ?::regclass ORDER BY x.indisprimary DESC, c.relname, k.n"),
             {Bind(Variant(m_ref), ftString)});
    const QString prefix = m_table + QLatin1Char('_');
    for (int row = 0; row < r.Rows();) {
        const QString index = r.Text(row, 0);
        const bool primary = r.Text(row, 1) == QLatin1String("t");
        const bool unique = r.Text(row, 2) == QLatin1String("t");
        const bool partial = r.Text(row, 6) == QLatin1String("t");
        QStringList fields, desc, nocase;
        bool expression = false;
        for (; row < r.Rows() && r.Text(row, 0) == index; ++row) {
            QString e = r.Text(row, 4).trimmed();
            bool lower = false;
            if (e.startsWith(QLatin1String("lower(")) && e.endsWith(QLatin1Char(')'))) {
                lower = true;
                e = e.mid(6, e.size() - 7).trimmed();
            }
            for (const char* tail : {"::text", "::character varying"})
                if (e.endsWith(QLatin1String(tail)))
                    e.chop(int(qstrlen(tail)));
            if (e.startsWith(QLatin1Char('"')) && e.endsWith(QLatin1Char('"')))
                e = e.mid(1, e.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
            if (m_defs.IndexOf(e) < 0) {
                expression = true;
                continue;
            }
            fields << e;
            if (r.Text(row, 5) == QLatin1String("t"))
                desc << e;
            if (lower)
                nocase << e;
        }
        // An index over other expressions, or over part of the rows, serves no field order.
        if (!expression && !partial)
            AddListedIndex(Defs, index.startsWith(prefix) ? index.mid(prefix.size()) : index,
                           fields, desc, nocase, unique, primary);
    }
}

void TableCursor::AddIndex(const TIndexDef& Def)
{
    CheckWritable();
    TIndexDefs existing;
    GetIndexDefs(existing);
    CheckNewIndex(Def, existing, m_label);
    Refresh();
    try {
        m_conn->Exec(
            QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(Def.Options.Contains(ixUnique) ? QStringLiteral("UNIQUE ") : QString(),
                     Quote(ServerIndexName(m_table, Def.Name)), m_ref,
                     IndexedColumns(Def, m_defs, m_label)),
            {}, m_label);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        throw EDatabaseError(
            QStringLiteral("Table '%1': records share a key of unique index '%2'; it was not made")
                .arg(m_label, Def.Name),
            dekKeyViolation);
    }
}

void TableCursor::DeleteIndex(const QString& Name)
{
    CheckWritable();
    TIndexDefs existing;
    GetIndexDefs(existing);
    const TIndexDef& def = IndexToDelete(existing, Name, m_label);
    Refresh();
    m_conn->Exec(QStringLiteral("DROP INDEX %1.%2")
                     .arg(Quote(m_conn->Schema()), Quote(ServerIndexName(m_table, def.Name))),
                 {}, m_label);
}

} // namespace vyn::postgres
