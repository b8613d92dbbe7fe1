// Keyset navigation over a SQLite table; see KeysetCursor.h.

#include "platform/db/sqlite/KeysetCursor.h"

#include "platform/db/sqlite/Types.h"

#include <QDateTime>
#include <cstring>

namespace vyn::sqlite {

// --- Keys ------------------------------------------------------------------------------------
// A key is made for every record read, so it is written by hand: fixed-size numbers in the
// machine's order, strings as UTF-8 with their length. It lives only as long as the program.

namespace {

template <class T> void Put(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T> bool Take(const char*& p, const char* end, T& v)
{
    if (end - p < std::ptrdiff_t(sizeof v))
        return false;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return true;
}

void PutBytes(QByteArray& out, const QByteArray& bytes)
{
    Put(out, quint32(bytes.size()));
    out.append(bytes);
}

bool TakeBytes(const char*& p, const char* end, QByteArray& bytes)
{
    quint32 n = 0;
    if (!Take(p, end, n) || end - p < std::ptrdiff_t(n))
        return false;
    bytes = QByteArray(p, qsizetype(n));
    p += n;
    return true;
}

} // namespace

void AppendVariant(QByteArray& out, const Variant& v)
{
    out.append(char(v.Type()));
    switch (v.Type()) {
    case TVarType::Boolean:
        out.append(char(v.ToBool() ? 1 : 0));
        break;
    case TVarType::Integer:
        Put(out, qint64(v.ToInt64()));
        break;
    case TVarType::Float:
        Put(out, v.ToDouble());
        break;
    case TVarType::String:
        PutBytes(out, v.ToString().toUtf8());
        break;
    case TVarType::DateTime:
        PutBytes(out, v.ToDateTime().toString(Qt::ISODateWithMs).toUtf8());
        break;
    case TVarType::Bytes:
        PutBytes(out, v.ToBytes());
        break;
    default:
        break;
    }
}

bool TakeVariant(const char*& p, const char* end, Variant& v)
{
    if (p >= end)
        return false;
    const auto type = TVarType(*p++);
    QByteArray bytes;
    switch (type) {
    case TVarType::Boolean:
        if (p >= end)
            return false;
        v = Variant(*p++ != 0);
        return true;
    case TVarType::Integer: {
        qint64 i = 0;
        if (!Take(p, end, i))
            return false;
        v = Variant(static_cast<long long>(i));
        return true;
    }
    case TVarType::Float: {
        double d = 0;
        if (!Take(p, end, d))
            return false;
        v = Variant(d);
        return true;
    }
    case TVarType::String:
        if (!TakeBytes(p, end, bytes))
            return false;
        v = Variant(QString::fromUtf8(bytes));
        return true;
    case TVarType::DateTime:
        if (!TakeBytes(p, end, bytes))
            return false;
        v = Variant(QDateTime::fromString(QString::fromUtf8(bytes), Qt::ISODateWithMs));
        return true;
    case TVarType::Bytes:
        if (!TakeBytes(p, end, bytes))
            return false;
        v = Variant(bytes);
        return true;
    case TVarType::Null:
    case TVarType::Unassigned:
        v = Variant(Null);
        return true;
    }
    return false;
}

QByteArray EncodeKey(const Key& k)
{
    if (k.sort.empty()) {
        // The common key, a row number (and an identity), in one allocation.
        QByteArray out(qsizetype(sizeof(qint64) + 1) + k.id.size(), Qt::Uninitialized);
        const qint64 rowid = k.rowid;
        std::memcpy(out.data(), &rowid, sizeof rowid);
        out[qsizetype(sizeof rowid)] = 0;
        if (!k.id.isEmpty())
            std::memcpy(out.data() + sizeof rowid + 1, k.id.constData(), size_t(k.id.size()));
        return out;
    }
    QByteArray out;
    out.reserve(int(sizeof(qint64) + 1 + k.id.size() + 16 * k.sort.size()));
    Put(out, qint64(k.rowid));
    out.append(char(quint8(k.sort.size())));
    for (const Variant& v : k.sort)
        AppendVariant(out, v);
    out.append(k.id);
    return out;
}

bool DecodeKey(const QByteArray& bytes, Key& k)
{
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    qint64 rowid = 0;
    if (!Take(p, end, rowid) || p >= end)
        return false;
    const int n = quint8(*p++);
    k.rowid = rowid;
    k.sort.clear();
    for (int i = 0; i < n; ++i) {
        Variant v;
        if (!TakeVariant(p, end, v))
            return false;
        k.sort.push_back(std::move(v));
    }
    k.id = QByteArray(p, end - p);
    return true;
}

QByteArray EncodeRowid(std::int64_t rowid)
{
    QByteArray out;
    Put(out, qint64(rowid));
    return out;
}

std::int64_t DecodeRowid(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 v = 0;
    return Take(p, p + bytes.size(), v) ? v : 0;
}

QString RowidAlias(const TFieldDefs& defs, const QString& label)
{
    for (const char* alias : {"rowid", "_rowid_", "oid"})
        if (defs.IndexOf(QLatin1String(alias)) < 0)
            return QLatin1String(alias);
    throw EDatabaseError(
        QStringLiteral("'%1' has columns named rowid, _rowid_ and oid; it cannot be read")
            .arg(label),
        dekSql);
}

// Keyset navigation over one table of a connection: the records in the order of the sort

// --- The cursor ------------------------------------------------------------------------------

KeysetCursor::KeysetCursor(std::shared_ptr<Connection> conn, QString label)
    : m_conn(std::move(conn)), m_label(std::move(label))
{}

void KeysetCursor::SetOrder(const TOrder& Fields)
{
    QStringList names;
    for (const TOrderField& f : Fields)
        names << f.Name;
    const std::vector<int> cols = Columns(names, QStringLiteral("order by"));
    std::vector<SortCol> sort;
    for (size_t i = 0, c = 0; i < Fields.size(); ++i)
        if (!Fields[i].Name.trimmed().isEmpty())
            sort.push_back({cols[c++], Fields[i].Descending, Fields[i].CaseInsensitive});
    m_sort = std::move(sort);
    UpdateDeferrable();
    Refresh();
}

void KeysetCursor::AddIndex(const TIndexDef& Def)
{
    throw EDatabaseError(
        QStringLiteral("'%1' is a query; index '%2' cannot be added").arg(m_label, Def.Name),
        dekState);
}

void KeysetCursor::DeleteIndex(const QString& Name)
{
    throw EDatabaseError(QStringLiteral("'%1' is a query; it has no index '%2'").arg(m_label, Name),
                         dekNotFound);
}

void KeysetCursor::SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values)
{
    m_rangeCols = Columns(FieldNames, QStringLiteral("link on"));
    m_rangeVals = Values;
    m_rangeVals.resize(m_rangeCols.size(), Variant(Null));
    Refresh();
}

bool KeysetCursor::Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                          TCursorRecord& Out)
{
    const std::vector<int> cols = Columns(FieldNames, QStringLiteral("look up"));
    QStringList conds;
    Params params;
    RangeCondition(conds, params);
    for (size_t i = 0; i < cols.size(); ++i) {
        conds << Quote(m_defs.Items(cols[i]).Name) + QStringLiteral(" IS ?");
        params.emplace_back(i < Values.size() ? Values[i] : Variant(Null),
                            m_defs.Items(cols[i]).DataType);
    }
    QString sql = m_select;
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + OrderBy(true) + QStringLiteral(" LIMIT 1");
    StatementLease s = m_conn->Prepare(sql);
    BindAll(*s, params);
    if (!s->Step())
        return false;
    ReadRow(*s, Out);
    return true;
}

bool KeysetCursor::FetchNext(const TBookmark& From, TCursorRecord& Out)
{
    return Fetch(From, true, Out);
}

bool KeysetCursor::FetchPrior(const TBookmark& From, TCursorRecord& Out)
{
    return Fetch(From, false, Out);
}

bool KeysetCursor::FetchKey(const TBookmark& KeyBytes, TCursorRecord& Out)
{
    ++m_keyReads;
    Key k;
    return DecodeKey(KeyBytes, k) && FindRow(k, Out);
}

bool KeysetCursor::KeyExists(const TBookmark& KeyBytes)
{
    TCursorRecord r;
    return FetchKey(KeyBytes, r);
}

int KeysetCursor::CompareKeys(const TBookmark& A, const TBookmark& B)
{
    Key a, b;
    if (!DecodeKey(A, a) || !DecodeKey(B, b))
        return 0;
    for (size_t i = 0; i < a.sort.size() && i < b.sort.size() && i < m_sort.size(); ++i)
        if (const int c = CompareValues(a.sort[i], b.sort[i], m_sort[i].nocase))
            return m_sort[i].desc ? -c : c;
    return a.rowid < b.rowid ? -1 : (a.rowid > b.rowid ? 1 : 0);
}

int KeysetCursor::RecordCount()
{
    QStringList conds;
    Params params;
    RangeCondition(conds, params);
    QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(m_tableRef);
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    StatementLease s = m_conn->Prepare(sql);
    BindAll(*s, params);
    return s->Step() ? int(s->Int(0)) : 0;
}

int KeysetCursor::RecNo(const TBookmark& KeyBytes)
{
    Key k;
    if (!DecodeKey(KeyBytes, k))
        return -1;
    int before = 0;
    for (const Segment& seg : Beyond(&k, false)) {
        StatementLease s = m_conn->Prepare(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_tableRef, seg.where));
        BindAll(*s, seg.params);
        before += s->Step() ? int(s->Int(0)) : 0;
    }
    return before + 1;
}

TBookmark KeysetCursor::Insert(std::vector<Variant>& Values)
{
    CheckWritable();
    Refresh();
    QStringList cols, marks;
    Params params;
    for (int i = 0; i < m_defs.Count(); ++i) {
        const TFieldDef& d = m_defs.Items(i);
        if (d.DataType == ftAutoInc && (size_t(i) >= Values.size() || Values[size_t(i)].IsEmpty()))
            continue;
        cols << Quote(d.Name);
        marks << QStringLiteral("?");
        params.emplace_back(size_t(i) < Values.size() ? Values[size_t(i)] : Variant(Null),
                            d.DataType);
    }
    const QString sql =
        cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_tableRef)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(m_tableRef, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // Read back before the commit: once committed, a failing read would report a post
    // that was in fact written.
    Transaction tx(*m_conn);
    {
        StatementLease s = m_conn->Prepare(sql);
        BindAll(*s, params);
        s->Step();
    }
    Key k;
    k.rowid = sqlite3_last_insert_rowid(m_conn->Handle());
    const TBookmark key = ReadBack(k, Values);
    tx.Commit();
    return key;
}

TBookmark KeysetCursor::Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                               std::vector<Variant>& Values)
{
    CheckWritable();
    Refresh();
    const Key k = Decode(KeyBytes);
    Transaction tx(*m_conn);
    CheckUnchanged(k, Original, QStringLiteral("edit"));
    QStringList sets;
    Params params;
    for (int i = 0; i < m_defs.Count() && size_t(i) < Values.size(); ++i) {
        if (size_t(i) < Original.size() && Original[size_t(i)] == Values[size_t(i)])
            continue;
        sets << Quote(m_defs.Items(i).Name) + QStringLiteral("=?");
        params.emplace_back(Values[size_t(i)], m_defs.Items(i).DataType);
    }
    if (!sets.isEmpty()) {
        params.emplace_back(Variant(static_cast<long long>(k.rowid)), ftInteger);
        StatementLease s =
            m_conn->Prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                .arg(m_tableRef, sets.join(QLatin1Char(',')), m_rowid));
        BindAll(*s, params);
        s->Step();
    }
    const TBookmark key = ReadBack(k, Values);
    tx.Commit();
    return key;
}

void KeysetCursor::Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original)
{
    CheckWritable();
    Refresh();
    const Key k = Decode(KeyBytes);
    Transaction tx(*m_conn);
    CheckUnchanged(k, Original, QStringLiteral("delete"));
    StatementLease s =
        m_conn->Prepare(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_tableRef, m_rowid));
    s->Bind(1, Variant(static_cast<long long>(k.rowid)), ftInteger);
    s->Step();
    tx.Commit();
}

void KeysetCursor::EmptyAll()
{
    CheckWritable();
    Refresh();
    Transaction tx(*m_conn);
    m_conn->Exec(QStringLiteral("DELETE FROM %1").arg(m_tableRef));
    tx.Commit();
}

void KeysetCursor::Configure(const QString& tableRef, const TFieldDefs& defs,
                             const QString& idColumn)
{
    m_tableRef = tableRef;
    m_defs.Assign(defs);
    m_idColumn = idColumn;
    QStringList names;
    for (int i = 0; i < m_defs.Count(); ++i)
        names << Quote(m_defs.Items(i).Name);
    if (!idColumn.isEmpty())
        names << Quote(idColumn);
    m_rowid = RowidAlias(m_defs, m_label);
    m_select = QStringLiteral("SELECT %4%1%2 FROM %3")
                   .arg(names.isEmpty() ? QString() : QStringLiteral(","),
                        names.join(QLatin1Char(',')), tableRef, m_rowid);
    UpdateDeferrable();
}

bool KeysetCursor::FindRow(const Key& k, TCursorRecord& out)
{
    if (!m_idColumn.isEmpty() && !k.id.isEmpty()) {
        StatementLease s =
            m_conn->Prepare(m_select + QStringLiteral(" WHERE %1=?").arg(Quote(m_idColumn)));
        s->Bind(1, Variant(k.id), ftBlob);
        if (!s->Step())
            return false;
        ReadRow(*s, out);
        return true;
    }
    return FetchRowid(k.rowid, out);
}

bool KeysetCursor::FetchRowid(std::int64_t rowid, TCursorRecord& out)
{
    StatementLease s = m_conn->Prepare(m_select + QStringLiteral(" WHERE %1=?").arg(m_rowid));
    s->Bind(1, Variant(static_cast<long long>(rowid)), ftInteger);
    if (!s->Step())
        return false;
    ReadRow(*s, out);
    return true;
}

TBookmark KeysetCursor::ReadBack(const Key& k, std::vector<Variant>& values)
{
    TCursorRecord stored;
    if (!FetchRowid(k.rowid, stored))
        throw EDatabaseError(
            QStringLiteral("Table '%1': the record cannot be read back").arg(m_label),
            dekRecordDeleted);
    values = stored.Values;
    return stored.Key;
}

Key KeysetCursor::Decode(const TBookmark& bytes) const
{
    Key k;
    if (!DecodeKey(bytes, k))
        throw EDatabaseError(QStringLiteral("Table '%1': invalid record key").arg(m_label),
                             dekNotFound);
    return k;
}

void KeysetCursor::CheckWritable() const
{
    if (ReadOnly())
        throw EDatabaseError(QStringLiteral("Table '%1' is read-only").arg(m_label), dekReadOnly);
}

void KeysetCursor::CheckUnchanged(const Key& k, const std::vector<Variant>& original,
                                  const QString& what)
{
    TCursorRecord now;
    if (!FetchRowid(k.rowid, now))
        throw EDatabaseError(
            QStringLiteral("Couldn't perform the %1 because another user deleted the record")
                .arg(what),
            dekRecordDeleted);
    for (size_t i = 0; i < original.size() && i < now.Values.size(); ++i)
        if (!(original[i] == now.Values[i]))
            throw EDatabaseError(
                QStringLiteral("Couldn't perform the %1 because another user changed the record")
                    .arg(what),
                dekConflict);
}

void KeysetCursor::BindAll(Statement& s, const Params& params)
{
    for (size_t i = 0; i < params.size(); ++i)
        s.Bind(int(i) + 1, params[i].first, params[i].second);
}

std::vector<int> KeysetCursor::Columns(const QStringList& names, const QString& what) const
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

int KeysetCursor::CompareValues(const Variant& a, const Variant& b, bool nocase)
{
    // Nulls first, as the database orders them.
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? -1 : 1);
    if (a.Type() == TVarType::String || b.Type() == TVarType::String) {
        QByteArray x = a.ToString().toUtf8(), y = b.ToString().toUtf8();
        if (nocase) {
            // As SQLite's NOCASE: ASCII letters only.
            for (QByteArray* t : {&x, &y})
                for (char& ch : *t)
                    if (ch >= 'A' && ch <= 'Z')
                        ch = char(ch - 'A' + 'a');
        }
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.Type() == TVarType::Bytes || b.Type() == TVarType::Bytes) {
        const QByteArray x = a.ToBytes(), y = b.ToBytes();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.Type() == TVarType::DateTime) {
        const QDateTime x = a.ToDateTime(), y = b.ToDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const double x = a.ToDouble(), y = b.ToDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

void KeysetCursor::UpdateDeferrable()
{
    m_deferrable = 0;
    for (int i = 0; i < m_defs.Count() && i < 64; ++i)
        switch (m_defs.Items(i).DataType) {
        case ftMemo:
        case ftFmtMemo:
        case ftBlob:
        case ftGraphic:
            m_deferrable |= std::uint64_t(1) << i;
            break;
        default:
            break;
        }
    // A key holds its sort values, so those are always read.
    for (const SortCol& c : m_sort)
        if (c.col < 64)
            m_deferrable &= ~(std::uint64_t(1) << c.col);
    // A batch that leaves them unread does not even ask the engine for them.
    QStringList names;
    for (int i = 0; i < m_defs.Count(); ++i)
        names << (i < 64 && ((m_deferrable >> i) & 1) ? QStringLiteral("NULL")
                                                      : Quote(m_defs.Items(i).Name));
    if (!m_idColumn.isEmpty())
        names << Quote(m_idColumn);
    m_leanSelect = QStringLiteral("SELECT %4%1%2 FROM %3")
                       .arg(names.isEmpty() ? QString() : QStringLiteral(","),
                            names.join(QLatin1Char(',')), m_tableRef, m_rowid);
}

QString KeysetCursor::SortExpr(size_t i) const
{
    const QString name = Quote(m_defs.Items(m_sort[i].col).Name);
    return m_sort[i].nocase ? name + QStringLiteral(" COLLATE NOCASE") : name;
}

QString KeysetCursor::OrderBy(bool forward) const
{
    QStringList parts;
    for (size_t i = 0; i < m_sort.size(); ++i)
        parts << SortExpr(i) +
                     (forward != m_sort[i].desc ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    parts << m_rowid + (forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    return parts.join(QLatin1Char(','));
}

void KeysetCursor::RangeCondition(QStringList& conds, Params& params) const
{
    for (size_t i = 0; i < m_rangeCols.size(); ++i) {
        const TFieldDef& d = m_defs.Items(m_rangeCols[i]);
        conds << Quote(d.Name) + QStringLiteral(" IS ?");
        params.emplace_back(m_rangeVals[i], d.DataType);
    }
}

std::vector<KeysetCursor::Segment> KeysetCursor::Beyond(const Key* k, bool after) const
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
        return Segment{conds.isEmpty() ? QStringLiteral("1") : conds.join(QStringLiteral(" AND ")),
                       std::move(all)};
    };
    if (!k)
        return {segment(QString(), {})};

    // From the last sort column back to the second: beyond the key in this column, or equal in
    // it and beyond in the rest. A column walked upwards has its nulls behind the key (they sort
    // first); walked downwards, ahead of it.
    const auto value = [&](size_t i) { return i < k->sort.size() ? k->sort[i] : Variant(Null); };
    QString rest = m_rowid + (after ? QStringLiteral(">?") : QStringLiteral("<?"));
    Params restParams{{Variant(static_cast<long long>(k->rowid)), ftInteger}};
    for (size_t i = m_sort.size(); i-- > 1;) {
        const QString c = SortExpr(i);
        const TFieldType type = m_defs.Items(m_sort[i].col).DataType;
        const bool up = after != m_sort[i].desc;
        const Variant v = value(i);
        Params p;
        QString beyond, equal;
        if (v.IsEmpty()) {
            beyond = up ? c + QStringLiteral(" IS NOT NULL") : QStringLiteral("0");
            equal = c + QStringLiteral(" IS NULL");
        } else {
            beyond = up ? c + QStringLiteral(">?") : QStringLiteral("(%1<? OR %1 IS NULL)").arg(c);
            equal = c + QStringLiteral("=?");
            p.emplace_back(v, type);
        }
        Params next = p;
        next.insert(next.end(), p.begin(), p.end());
        next.insert(next.end(), restParams.begin(), restParams.end());
        rest = QStringLiteral("(%1 OR (%2 AND %3))").arg(beyond, equal, rest);
        restParams = std::move(next);
    }
    if (m_sort.empty())
        return {segment(rest, restParams)};

    const QString c = SortExpr(0);
    const TFieldType type = m_defs.Items(m_sort[0].col).DataType;
    const bool up = after != m_sort[0].desc;
    const Variant v = value(0);
    if (v.IsEmpty()) {
        // Among the nulls first; then, walking upwards, every value.
        std::vector<Segment> out{segment(c + QStringLiteral(" IS NULL AND ") + rest, restParams)};
        if (up)
            out.push_back(segment(c + QStringLiteral(" IS NOT NULL"), {}));
        return out;
    }
    Params p{{v, type}, {v, type}, {v, type}};
    p.insert(p.end(), restParams.begin(), restParams.end());
    const QString cond = up ? QStringLiteral("%1>=? AND (%1>? OR (%1=? AND %2))").arg(c, rest)
                            : QStringLiteral("%1<=? AND (%1<? OR (%1=? AND %2))").arg(c, rest);
    std::vector<Segment> out{segment(cond, p)};
    if (!up)
        out.push_back(segment(c + QStringLiteral(" IS NULL"), {}));
    return out;
}

void KeysetCursor::ReadRow(const Statement& s, TCursorRecord& out, bool defer) const
{
    out.Values.resize(size_t(m_defs.Count()));
    ReadRowInto(s, out.Values.data(), out.Key, out.Deferred, defer);
}

void KeysetCursor::ReadRowInto(const Statement& s, Variant* values, TBookmark& key,
                               std::uint64_t& deferred, bool defer) const
{
    Key k;
    k.rowid = s.Int(0);
    deferred = defer ? m_deferrable : 0;
    for (int i = 0; i < m_defs.Count(); ++i)
        if (i >= 64 || !((deferred >> i) & 1))
            values[i] = s.Column(i + 1, m_defs.Items(i).DataType);
    for (const SortCol& c : m_sort)
        k.sort.push_back(values[c.col]);
    if (!m_idColumn.isEmpty())
        k.id = s.Column(m_defs.Count() + 1, ftBlob).ToBytes();
    key = EncodeKey(k);
}

void KeysetCursor::Serve(TCursorRecord& out)
{
    const size_t i = m_ahead.next++;
    const size_t n = size_t(m_defs.Count());
    out.Key = std::move(m_ahead.keys[i]);
    out.Values.resize(n);
    for (size_t c = 0; c < n; ++c)
        out.Values[c] = std::move(m_ahead.values[i * n + c]);
    out.Deferred = m_ahead.deferred[i];
    m_aheadFrom = out.Key;
}

bool KeysetCursor::Fetch(const TBookmark& from, bool forward, TCursorRecord& out)
{
    if (!from.isEmpty() && forward == m_aheadForward && m_ahead.Size() && m_aheadFrom == from) {
        Serve(out);
        ++m_served;
        return true;
    }
    m_ahead.Clear();
    if (m_deferrable && m_served >= 16 && m_keyReads * 2 >= m_served)
        m_readAll = true;
    m_served = 0;
    m_keyReads = 0;
    Key k;
    if (!from.isEmpty() && !DecodeKey(from, k))
        return false;
    // A walk that goes on reads ever larger batches, up to a limit; a jump starts small again.
    const bool goesOn = !from.isEmpty() && from == m_aheadFrom && forward == m_aheadForward;
    m_batch = goesOn ? std::min(m_batch * 2, MaxReadAheadRows) : ReadAheadRows;
    for (const Segment& seg : Beyond(from.isEmpty() ? nullptr : &k, forward)) {
        const int want = m_batch - int(m_ahead.Size());
        if (want <= 0)
            break;
        const QString sql = (m_readAll ? m_select : m_leanSelect) + QStringLiteral(" WHERE ") +
                            seg.where + QStringLiteral(" ORDER BY ") + OrderBy(forward) +
                            QStringLiteral(" LIMIT ?");
        StatementLease s = m_conn->Prepare(sql);
        BindAll(*s, seg.params);
        s->Bind(int(seg.params.size()) + 1, Variant(want), ftInteger);
        const size_t n = size_t(m_defs.Count());
        while (s->Step()) {
            const size_t at = m_ahead.keys.size();
            m_ahead.keys.emplace_back();
            m_ahead.deferred.emplace_back();
            m_ahead.values.resize((at + 1) * n);
            ReadRowInto(*s, m_ahead.values.data() + at * n, m_ahead.keys.back(),
                        m_ahead.deferred.back(), !m_readAll);
        }
    }
    if (!m_ahead.Size())
        return false;
    Serve(out);
    m_aheadForward = forward;
    m_served = 1;
    return true;
}

// --- The cursor over a table file ------------------------------------------------------------

QString IndexedColumns(const TIndexDef& def, const TFieldDefs& fields, const QString& label)
{
    QStringList cols;
    for (const QString& name : def.FieldList()) {
        const TFieldDef* f = fields.Find(name);
        if (!f)
            throw EDatabaseError(
                QStringLiteral("Index '%1' of '%2' names no field '%3'").arg(def.Name, label, name),
                dekNotFound);
        QString col = Quote(f->Name);
        if (def.IsCaseInsensitive(name))
            col += QStringLiteral(" COLLATE NOCASE");
        if (def.IsDescending(name))
            col += QStringLiteral(" DESC");
        cols << col;
    }
    return cols.join(QLatin1Char(','));
}

ParadoxCursor::ParadoxCursor(const QString& path, const QString& label, bool readOnly)
    : KeysetCursor(std::make_shared<Connection>(path, readOnly, false, label), label)
{
    m_table = SoleTable(*m_conn, label);
    Configure(Quote(m_table), ReadColumns(*m_conn, QString(), m_table));
}

void ParadoxCursor::GetIndexDefs(TIndexDefs& Defs)
{
    Defs.Clear();
    // An INTEGER PRIMARY KEY is the row number itself and has no index of its own.
    {
        StatementLease info =
            m_conn->Prepare(QStringLiteral("PRAGMA table_info(%1)").arg(Quote(m_table)));
        QStringList pk;
        QString type;
        while (info->Step())
            if (info->Int(5) > 0) {
                pk << info->Column(1, ftString).ToString();
                type = info->Column(2, ftString).ToString().trimmed().toUpper();
            }
        if (pk.size() == 1 &&
            (type == QLatin1String("INTEGER") || type.startsWith(QLatin1String("INTEGER "))))
            Defs.Add(QString(), pk.first(), {ixPrimary, ixUnique});
    }
    struct Listed
    {
        QString name;
        bool unique;
        bool primary;
    };
    std::vector<Listed> listed;
    {
        StatementLease list =
            m_conn->Prepare(QStringLiteral("PRAGMA index_list(%1)").arg(Quote(m_table)));
        while (list->Step())
            listed.push_back({list->Column(1, ftString).ToString(), list->Int(2) != 0,
                              list->Column(3, ftString).ToString() == QLatin1String("pk")});
    }
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        QStringList fields, desc, nocase;
        bool expression = false;
        StatementLease info =
            m_conn->Prepare(QStringLiteral("PRAGMA index_xinfo(%1)").arg(Quote(it->name)));
        while (info->Step()) {
            if (info->Int(5) == 0) // the row number every index ends with
                continue;
            if (info->Int(1) < 0) {
                expression = true;
                continue;
            }
            const QString name = info->Column(2, ftString).ToString();
            fields << name;
            if (info->Int(3) != 0)
                desc << name;
            if (info->Column(4, ftString)
                    .ToString()
                    .compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                nocase << name;
        }
        // An index over expressions orders by something no field list can name.
        if (!expression)
            AddListedIndex(Defs, it->name, fields, desc, nocase, it->unique, it->primary);
    }
}

void ParadoxCursor::AddIndex(const TIndexDef& Def)
{
    CheckWritable();
    TIndexDefs existing;
    GetIndexDefs(existing);
    CheckNewIndex(Def, existing, m_label);
    const QString sql =
        QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
            .arg(Def.Options.Contains(ixUnique) ? QStringLiteral("UNIQUE ") : QString(),
                 Quote(Def.Name.trimmed()), Quote(m_table), IndexedColumns(Def, m_defs, m_label));
    Refresh();
    Transaction tx(*m_conn);
    try {
        m_conn->Exec(sql);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        throw EDatabaseError(
            QStringLiteral("Table '%1': records share a key of unique index '%2'; it was not made")
                .arg(m_label, Def.Name),
            dekKeyViolation);
    }
    tx.Commit();
}

void ParadoxCursor::DeleteIndex(const QString& Name)
{
    CheckWritable();
    TIndexDefs existing;
    GetIndexDefs(existing);
    const TIndexDef& def = IndexToDelete(existing, Name, m_label);
    Refresh();
    Transaction tx(*m_conn);
    m_conn->Exec(QStringLiteral("DROP INDEX %1").arg(Quote(def.Name)));
    tx.Commit();
}

TBookmark ParadoxCursor::Insert(std::vector<Variant>& Values)
{
    try {
        return KeysetCursor::Insert(Values);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        KeyViolation(e);
    }
}

TBookmark ParadoxCursor::Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                                std::vector<Variant>& Values)
{
    try {
        return KeysetCursor::Update(KeyBytes, Original, Values);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        KeyViolation(e);
    }
}

void ParadoxCursor::KeyViolation(const EDatabaseError& e)
{
    // SQLite names the columns ("UNIQUE constraint failed: People.Last, People.First").
    const QString message = e.Message();
    const int colon = int(message.lastIndexOf(QStringLiteral("failed: ")));
    QStringList columns;
    if (colon >= 0)
        for (const QString& part : message.mid(colon + 8).split(QLatin1Char(','))) {
            const QString col = part.trimmed();
            columns << col.mid(col.lastIndexOf(QLatin1Char('.')) + 1);
        }
    TIndexDefs defs;
    GetIndexDefs(defs);
    for (int i = 0; i < defs.Count(); ++i) {
        const TIndexDef& d = defs.Items(i);
        if (!d.Options.Contains(ixUnique) || d.FieldList().size() != columns.size())
            continue;
        bool same = true;
        for (int c = 0; same && c < columns.size(); ++c)
            same = d.FieldList()[c].compare(columns[c], Qt::CaseInsensitive) == 0;
        if (same)
            throw KeyViolationOf(d, m_label);
    }
    throw EDatabaseError(QStringLiteral("Key violation: %1").arg(message), dekKeyViolation);
}

QString ParadoxCursor::SoleTable(Connection& c, const QString& label, const QString& schema)
{
    const QString master = schema.isEmpty() ? QStringLiteral("sqlite_master")
                                            : Quote(schema) + QStringLiteral(".sqlite_master");
    StatementLease s = c.Prepare(
        QStringLiteral(
            "SELECT name FROM %1 WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
            .arg(master));
    QStringList tables;
    while (s->Step())
        tables << s->Column(0, ftString).ToString();
    if (tables.size() != 1)
        throw EDatabaseError(tables.isEmpty()
                                 ? QStringLiteral("'%1' holds no table").arg(label)
                                 : QStringLiteral("'%1' holds more than one table").arg(label),
                             dekConnection);
    return tables.first();
}

TFieldDefs ParadoxCursor::ReadColumns(Connection& c, const QString& schema, const QString& table)
{
    const QString pragma =
        schema.isEmpty()
            ? QStringLiteral("PRAGMA table_info(%1)").arg(Quote(table))
            : QStringLiteral("PRAGMA %1.table_info(%2)").arg(Quote(schema), Quote(table));
    StatementLease info = c.Prepare(pragma);
    int pkCount = 0;
    std::vector<TFieldDef> cols;
    while (info->Step()) {
        const bool pk = info->Int(5) > 0;
        pkCount += pk ? 1 : 0;
        cols.push_back(ParseColumn(info->Column(1, ftString).ToString(),
                                   info->Column(2, ftString).ToString(), info->Int(3) != 0, pk));
    }
    TFieldDefs defs;
    for (TFieldDef& d : cols) {
        if (d.DataType == ftAutoInc && pkCount != 1)
            d.DataType = ftInteger;
        defs.Add(d.Name, d.DataType, d.DataType == ftString ? d.Size : 0, d.Required);
    }
    return defs;
}

} // namespace vyn::sqlite
