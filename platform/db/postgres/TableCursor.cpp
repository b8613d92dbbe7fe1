// A server table walked by keyset; see TableCursor.h.

#include "platform/db/postgres/TableCursor.h"

#include "platform/db/keyset/Key.h"
#include "platform/db/keyset/SqlText.h"
#include "platform/db/keyset/WriteBack.h"
#include "platform/db/postgres/Types.h"

#include <QCoreApplication>
#include <optional>

namespace vyn::postgres {

using keyset::Quote;

QString TableCursor::ServerIndexName(const QString& table, const QString& name)
{
    return table + QLatin1Char('_') + name.trimmed();
}

TableCursor::TableCursor(std::shared_ptr<Connection> conn, const QString& tableName, bool readOnly)
    : m_conn(std::move(conn)), m_label(tableName), m_table(keyset::TableBaseName(tableName)),
      m_readOnly(readOnly)
{
    m_ref = Quote(m_conn->Schema()) + QLatin1Char('.') + Quote(m_table);
    if (Exec(QStringLiteral("SELECT to_regclass(?)"), {{Variant(m_ref), ftString}}).IsNull(0, 0)) {
        m_conn->CheckSchema(); // the schema gone with it
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' does not exist").arg(m_label),
            dekNotFound);
    }
    const Result cols = Exec(
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                       "a.attidentity <> '', coalesce(co.collname, '') FROM pg_attribute a "
                       "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
                       "WHERE a.attrelid = ?::regclass AND a.attnum > 0 AND NOT a.attisdropped "
                       "ORDER BY a.attnum"),
        {{Variant(m_ref), ftString}});
    QStringList names;
    std::vector<keyset::ColumnTraits> traits;
    for (int r = 0; r < cols.Rows(); ++r) {
        const TFieldDef d =
            ParseColumn(cols.Text(r, 0), cols.Text(r, 1), cols.Text(r, 2) == QLatin1String("t"),
                        cols.Text(r, 3) == QLatin1String("t"));
        m_defs.Add(d.Name, d.DataType, d.DataType == ftString ? d.Size : 0, d.Required);
        traits.push_back({d.DataType == ftString || d.DataType == ftMemo,
                          cols.Text(r, 4) == QLatin1String("C"),
                          cols.Text(r, 2) != QLatin1String("t")});
        names << Quote(d.Name);
    }
    m_returning = names.join(QLatin1Char(','));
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
            usable = usable && c >= 0 && traits[size_t(c)].nullable == false;
        }
        if (usable)
            key = &d;
    }
    std::vector<keyset::Term> identity;
    if (key)
        for (const QString& f : key->FieldList()) {
            m_keyCols.push_back(m_defs.IndexOf(f));
            identity.push_back({m_keyCols.back(), false, false, false});
        }
    else
        identity.push_back({-1, false, false, false});
    m_seek.Configure(m_label, m_defs, std::move(traits), std::move(identity),
                     SqlDialect().rowIdentity);
    m_ahead.SetColumns(size_t(m_defs.Count()));
    m_select =
        QStringLiteral("SELECT %1%2 FROM %3")
            .arg(names.join(QLatin1Char(',')),
                 m_keyCols.empty() ? QStringLiteral(",ctid::text AS \"__vyn_ctid\"") : QString(),
                 m_ref);
}

// --- Change notices --------------------------------------------------------------------------

namespace {

// Sends the operation and the row's key fields (the trigger's arguments) as a JSON array; an
// update that moves the key also sends the old key as deleted. A key too long for a notice is
// left out (the watcher then reads again without knowing which row changed).
const char* const NoticeFunctionBody = R"sql(
DECLARE
  channel text := 'vyn_' || TG_RELID::text;
  k jsonb := '[]';
  o jsonb := '[]';
  c text;
BEGIN
  IF TG_OP = 'TRUNCATE' THEN
    PERFORM pg_notify(channel, TG_OP);
    RETURN NULL;
  END IF;
  IF TG_NARGS > 0 THEN
    FOREACH c IN ARRAY TG_ARGV LOOP
      IF TG_OP <> 'DELETE' THEN k := k || jsonb_build_array(to_jsonb(NEW) -> c); END IF;
      IF TG_OP <> 'INSERT' THEN o := o || jsonb_build_array(to_jsonb(OLD) -> c); END IF;
    END LOOP;
  END IF;
  IF TG_OP = 'DELETE' THEN k := o; END IF;
  PERFORM pg_notify(channel, CASE WHEN octet_length(k::text) < 7000
                                  THEN TG_OP || ' ' || k::text ELSE TG_OP END);
  IF TG_OP = 'UPDATE' AND o <> k THEN
    PERFORM pg_notify(channel, CASE WHEN octet_length(o::text) < 7000
                                    THEN 'DELETE ' || o::text ELSE 'DELETE' END);
  END IF;
  RETURN NULL;
END
)sql";

QString Literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

QString NoticeFunction(Connection& conn)
{
    return Quote(conn.Schema()) + QStringLiteral(".vyn_notify_change");
}

} // namespace

bool HasNoticeTriggers(Connection& conn, const QString& tableRef, const QString& label)
{
    return conn.Exec(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgrelid = "
                                    "?::regclass AND tgname IN ('vyn_notify_row', "
                                    "'vyn_notify_truncate')"),
                     {Bind(Variant(tableRef), ftString)}, label)
               .Int(0, 0) == 2;
}

void AddNoticeTriggers(Connection& conn, const QString& tableRef, const QStringList& keyFields,
                       const QString& label)
{
    const QString function = NoticeFunction(conn);
    if (conn.Exec(QStringLiteral("SELECT to_regprocedure(?)"),
                  {Bind(Variant(function + QStringLiteral("()")), ftString)}, label)
            .IsNull(0, 0))
        conn.Exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$vyn$%2$vyn$")
                      .arg(function, QLatin1String(NoticeFunctionBody)),
                  {}, label);
    QStringList args;
    for (const QString& f : keyFields)
        args << Literal(f);
    for (const char* name : {"vyn_notify_row", "vyn_notify_truncate"})
        conn.Exec(
            QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(QLatin1String(name), tableRef),
            {}, label);
    conn.Exec(QStringLiteral("CREATE TRIGGER vyn_notify_row AFTER INSERT OR UPDATE OR DELETE ON "
                             "%1 FOR EACH ROW EXECUTE PROCEDURE %2(%3)")
                  .arg(tableRef, function, args.join(QLatin1Char(','))),
              {}, label);
    conn.Exec(QStringLiteral("CREATE TRIGGER vyn_notify_truncate AFTER TRUNCATE ON %1 FOR EACH "
                             "STATEMENT EXECUTE PROCEDURE %2()")
                  .arg(tableRef, function),
              {}, label);
}

TableCursor::~TableCursor()
{
    if (m_watching)
        m_conn->Unlisten(m_channel, &m_notices);
}

bool TableCursor::WatchChanges(bool On, QString& Why)
{
    if (On == m_watching)
        return true;
    if (!On) {
        m_conn->Unlisten(m_channel, &m_notices);
        m_watching = false;
        m_notices.Take();
        return true;
    }
    try {
        if (!HasNoticeTriggers(*m_conn, m_ref, m_label)) {
            // A table made before its triggers were: added where the user may.
            QStringList keys;
            for (int c : m_keyCols)
                keys << m_defs.Items(c).Name;
            Transaction tx(*m_conn);
            AddNoticeTriggers(*m_conn, m_ref, keys, m_label);
            tx.Commit();
        }
        m_channel = QStringLiteral("vyn_") +
                    Exec(QStringLiteral("SELECT ?::regclass::oid"), {{Variant(m_ref), ftString}})
                        .Text(0, 0);
        m_conn->Listen(m_channel, &m_notices);
    } catch (const EDatabaseError& e) {
        Why = QCoreApplication::translate("vyn::DB",
                                          "it has no change trigger and none could be added: %1")
                  .arg(e.NativeText().isEmpty() ? e.Message() : e.NativeText());
        return false;
    }
    m_watching = true;
    return true;
}

TChangeNotice TableCursor::TakeChanges()
{
    if (!m_watching)
        return {};
    m_conn->ReadNotices();
    return m_notices.Take();
}

Result TableCursor::Exec(const QString& sql, const keyset::Params& params)
{
    return m_conn->Exec(sql, Bind(params), m_label, true);
}

void TableCursor::SetOrder(const TOrder& Fields)
{
    m_seek.SetOrder(Fields);
    Refresh();
}

void TableCursor::ReadRow(const Result& r, int row, TCursorRecord& out) const
{
    out.Deferred = 0;
    out.Values.resize(size_t(m_defs.Count()));
    ReadRowInto(r, row, out.Values.data(), out.Key);
}

void TableCursor::ReadRowInto(const Result& r, int row, Variant* values, TBookmark& key) const
{
    for (int i = 0; i < m_defs.Count(); ++i)
        values[i] = Read(r, row, i, m_defs.Items(i).DataType);
    keyset::Key k;
    for (const keyset::Term& t : m_seek.Terms())
        k.sort.push_back(t.col < 0 ? Variant(r.Text(row, m_defs.Count())) : values[t.col]);
    key = keyset::EncodeKey(k);
}

TBookmark TableCursor::KeyOf(const std::vector<Variant>& values) const
{
    keyset::Key k;
    for (const keyset::Term& t : m_seek.Terms())
        k.sort.push_back(t.col >= 0 && size_t(t.col) < values.size() ? values[size_t(t.col)]
                                                                     : Variant(Null));
    return keyset::EncodeKey(k);
}

std::vector<Variant> TableCursor::DecodeKey(const TBookmark& bytes) const
{
    // A key made in another order still ends with the record's identity.
    keyset::Key k;
    if (!keyset::DecodeKey(bytes, k) || k.sort.size() < m_seek.IdentitySize())
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1': invalid record key").arg(m_label),
            dekNotFound);
    return k.sort;
}

bool TableCursor::Fetch(const TBookmark& from, bool forward, TCursorRecord& out)
{
    if (m_ahead.Serve(from, forward, out))
        return true;
    std::vector<Variant> key;
    if (!from.isEmpty())
        key = DecodeKey(from);
    m_ahead.Begin(from, forward, false);
    for (const keyset::Segment& seg : m_seek.Beyond(from.isEmpty() ? nullptr : &key, forward)) {
        const int want = m_ahead.Wanted();
        if (want <= 0)
            break;
        const Result r =
            Exec(m_select + QStringLiteral(" WHERE ") + seg.where + QStringLiteral(" ORDER BY ") +
                     m_seek.OrderBy(forward) + QStringLiteral(" LIMIT %1").arg(want),
                 seg.params);
        for (int row = 0; row < r.Rows(); ++row) {
            TBookmark* k = nullptr;
            std::uint64_t* deferred = nullptr;
            Variant* values = m_ahead.Add(k, deferred);
            ReadRowInto(r, row, values, *k);
        }
    }
    return m_ahead.End(forward, out);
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
    keyset::Key k;
    if (!keyset::DecodeKey(Key, k) || k.sort.size() < m_seek.IdentitySize())
        return false;
    keyset::Params params;
    const Result r = Exec(
        m_select + QStringLiteral(" WHERE ") + m_seek.IdentityCondition(k.sort, params), params);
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
    keyset::Key a, b;
    if (!keyset::DecodeKey(A, a) || !keyset::DecodeKey(B, b))
        return 0;
    return m_seek.CompareKeys(a.sort, b.sort);
}

int TableCursor::RecordCount()
{
    keyset::Params params;
    const QString where = m_seek.RangeWhere(params);
    return int(
        Exec(QStringLiteral("SELECT count(*) FROM %1").arg(m_ref) + where, params).Int(0, 0));
}

int TableCursor::RecNo(const TBookmark& Key)
{
    keyset::Key k;
    if (!keyset::DecodeKey(Key, k) || k.sort.size() != m_seek.Terms().size())
        return -1;
    int before = 0;
    for (const keyset::Segment& seg : m_seek.Beyond(&k.sort, false))
        before += int(Exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_ref, seg.where),
                           seg.params)
                          .Int(0, 0));
    return before + 1;
}

void TableCursor::SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values)
{
    m_seek.SetRange(FieldNames, Values);
    Refresh();
}

bool TableCursor::Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                         TCursorRecord& Out)
{
    keyset::Params params;
    const QString conds = m_seek.LocateCondition(FieldNames, Values, params);
    QString sql = m_select;
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds;
    const Result r =
        Exec(sql + QStringLiteral(" ORDER BY ") + m_seek.OrderBy(true) + QStringLiteral(" LIMIT 1"),
             params);
    if (r.Rows() == 0)
        return false;
    ReadRow(r, 0, Out);
    return true;
}

void TableCursor::CheckWritable() const
{
    if (m_readOnly)
        throw keyset::ReadOnlyError(m_label);
    if (m_keyCols.empty())
        throw EDatabaseError(QCoreApplication::translate(
                                 "vyn::DB", "Table '%1' is read-only: it has no primary key or "
                                            "unique index to tell its records apart")
                                 .arg(m_label),
                             dekReadOnly);
}

void TableCursor::CheckUnchanged(const std::vector<Variant>& key,
                                 const std::vector<Variant>& original, const QString& what)
{
    keyset::Params params;
    const Result r = Exec(m_select + QStringLiteral(" WHERE ") +
                              m_seek.IdentityCondition(key, params) + SqlDialect().lockClause,
                          params);
    TCursorRecord now;
    if (r.Rows() > 0)
        ReadRow(r, 0, now);
    keyset::CheckUnchanged(r.Rows() > 0 ? &now.Values : nullptr, original, what);
}

TBookmark TableCursor::Insert(std::vector<Variant>& Values)
{
    CheckWritable();
    CheckStorable(m_defs, Values);
    Refresh();
    keyset::Params params;
    const QString sql = keyset::InsertStatement(SqlDialect(), m_ref, m_defs, Values, params) +
                        QStringLiteral(" RETURNING ") + m_returning;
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
    CheckStorable(m_defs, Values);
    Refresh();
    const std::vector<Variant> key = DecodeKey(Key);
    keyset::Params params;
    const QStringList sets = keyset::ChangedFields(SqlDialect(), m_defs, Original, Values, params);
    std::optional<EDatabaseError> violation;
    {
        Transaction tx(*m_conn);
        CheckUnchanged(key, Original, QStringLiteral("edit"));
        keyset::Params where;
        const QString cond = m_seek.IdentityCondition(key, where);
        params.insert(params.end(), where.begin(), where.end());
        Result r;
        try {
            r = sets.isEmpty() ? Exec(m_select + QStringLiteral(" WHERE ") + cond, where)
                               : Exec(keyset::UpdateStatement(m_ref, sets, cond) +
                                          QStringLiteral(" RETURNING ") + m_returning,
                                      params);
        } catch (const EDatabaseError& e) {
            if (e.Kind() != dekKeyViolation)
                throw;
            violation = e;
        }
        if (!violation) {
            TCursorRecord stored;
            ReadRow(r, 0, stored);
            tx.Commit();
            Values = stored.Values;
            return stored.Key;
        }
    }
    // The failed transaction is rolled back before the index it broke is looked up.
    KeyViolation(*violation);
}

void TableCursor::Delete(const TBookmark& Key, const std::vector<Variant>& Original)
{
    CheckWritable();
    Refresh();
    const std::vector<Variant> key = DecodeKey(Key);
    Transaction tx(*m_conn);
    CheckUnchanged(key, Original, QStringLiteral("delete"));
    keyset::Params params;
    Exec(keyset::DeleteStatement(m_ref, m_seek.IdentityCondition(key, params)), params);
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
                          {{Variant(m_ref), ftString}, {Variant(constraint), ftString}});
    const bool primary = r.Rows() > 0 && r.Text(0, 0) == QLatin1String("t");
    const QString prefix = m_table + QLatin1Char('_');
    const QString name =
        primary ? QString()
                : (constraint.startsWith(prefix) ? constraint.mid(prefix.size()) : constraint);
    if (const TIndexDef* d = r.Rows() > 0 ? defs.Find(name) : nullptr) {
        EDatabaseError error = KeyViolationOf(*d, m_label);
        error.SetNative(e.NativeCode(), e.NativeText());
        throw error;
    }
    throw e;
}

// --- Indexes ---------------------------------------------------------------------------------

QString TableCursor::IndexedColumns(const TIndexDef& def, const TFieldDefs& fields,
                                    const QString& label)
{
    QStringList cols;
    for (const QString& name : def.FieldList()) {
        const TFieldDef& f = IndexedField(def, fields, name, label);
        const bool text = f.DataType == ftString || f.DataType == ftMemo;
        QString col = Quote(f.Name);
        if (text && def.IsCaseInsensitive(name))
            col = QStringLiteral("lower(%1)").arg(col);
        const bool desc = def.IsDescending(name);
        if (desc)
            col += QStringLiteral(" DESC");
        // Nulls sort as the smallest values, as the cursor's order puts them.
        if (!f.Required && !def.Options.Contains(ixPrimary))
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
             {{Variant(m_ref), ftString}});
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
    keyset::CheckIndexName(SqlDialect(), ServerIndexName(m_table, Def.Name), m_label, Def.Name);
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
            QCoreApplication::translate(
                "vyn::DB", "Table '%1': records share a key of unique index '%2'; it was not made")
                .arg(m_label, Def.Name),
            dekKeyViolation, nullptr, e.NativeCode(), e.NativeText());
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
