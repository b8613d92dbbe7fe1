// A server table walked by keyset; see TableCursor.h.

#include "platform/db/postgres/TableCursor.h"

#include "platform/db/keyset/Key.h"
#include "platform/db/keyset/SqlText.h"
#include "platform/db/keyset/WriteBack.h"
#include "platform/db/postgres/SearchIndex.h"
#include "platform/db/postgres/Types.h"

#include <QCoreApplication>
#include <optional>

namespace vyn::postgres {

using keyset::Quote;

QString TableCursor::ServerIndexName(const QString& table, const QString& name)
{
    // The server's index name is the table's name, an underscore and the trimmed index name, e.g.
    // "People" and " ByName" give People_ByName; GetIndexDefs and KeyViolation strip the prefix
    // back off.
    return table + QLatin1Char('_') + name.trimmed();
}

TableCursor::TableCursor(std::shared_ptr<Connection> conn, const QString& tableName, bool readOnly)
    : m_conn(std::move(conn)), m_label(tableName), m_table(keyset::TableBaseName(tableName)),
      m_readOnly(readOnly)
{
    // Schema-qualified and quoted, used in every statement and as the regclass argument.
    m_ref = Quote(m_conn->Schema()) + QLatin1Char('.') + Quote(m_table);
    // to_regclass yields null for a table that doesn't exist, rather than an error.
    if (Exec(QStringLiteral("SELECT to_regclass(?)"), {{Variant(m_ref), ftString}}).IsNull(0, 0)) {
        m_conn->CheckSchema(); // the schema gone with it
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' does not exist").arg(m_label),
            dekNotFound);
    }
    // One row per user column in table order: attnum > 0 skips system columns and attisdropped
    // skips dropped ones; the fourth column says whether it is an identity column.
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
        // Only string fields keep a size.
        m_defs.Add(d.Name, d.DataType, d.DataType == ftString ? d.Size : 0, d.Required);
        // Per column: whether it is text, whether its collation is "C", and whether it may be
        // null; the key choice below and the seek's configuration use these.
        traits.push_back({d.DataType == ftString || d.DataType == ftMemo,
                          cols.Text(r, 4) == QLatin1String("C"),
                          cols.Text(r, 2) != QLatin1String("t")});
        names << Quote(d.Name);
    }
    // The column list every INSERT and UPDATE returns, so the stored record comes back with the
    // statement itself.
    m_returning = names.join(QLatin1Char(','));
    // The records' identity: the primary key, else a unique index over required fields.
    TIndexDefs indexes;
    GetIndexDefs(indexes);
    // A unique index qualifies only if it compares exactly (no case-insensitive field) and every
    // field is required, so no two records share its values, null included; the primary key is
    // taken first when there is one.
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
    // Each key column becomes one identity term; with no usable index the single term -1 stands
    // for the row's ctid and m_keyCols stays empty, which makes CheckWritable refuse writes.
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
    // Without a key the select adds ctid as text right after the table's columns, where
    // ReadRowInto reads it.
    m_select =
        QStringLiteral("SELECT %1%2 FROM %3")
            .arg(names.join(QLatin1Char(',')),
                 m_keyCols.empty() ? QStringLiteral(",ctid::text AS \"__vyn_ctid\"") : QString(),
                 m_ref);
    RememberIndexes(indexes);
    // The walk of the sorted copy: the table's columns (and its row's place), joined by the
    // identity, with each record's place in the copy.
    static int serial = 0;
    // The static counter gives each cursor its own temporary table, e.g. the third cursor made
    // gets pg_temp."vyn_o3".
    m_sortedTable = QStringLiteral("pg_temp.") + Quote(QStringLiteral("vyn_o%1").arg(++serial));
    QStringList walked, join;
    for (const QString& n : names)
        walked << QStringLiteral("t.") + n;
    if (m_keyCols.empty())
        walked << QStringLiteral("t.ctid::text");
    walked << QStringLiteral("s.pos");
    const std::vector<keyset::Term>& terms = m_seek.Terms();
    // The identity terms are the last IdentitySize of the terms and are named k0, k1... in the
    // copy; e.g. terms Name, Id with identity size 1 give t."Id"=s.k0.
    for (size_t i = terms.size() - m_seek.IdentitySize(); i < terms.size(); ++i)
        join << QStringLiteral("t.%1=s.k%2")
                    .arg(terms[i].col < 0 ? QStringLiteral("ctid")
                                          : Quote(m_defs.Items(terms[i].col).Name))
                    .arg(i - (terms.size() - m_seek.IdentitySize()));
    m_sortedWalk = QStringLiteral("SELECT %1 FROM %2 AS s JOIN %3 AS t ON %4")
                       .arg(walked.join(QLatin1Char(',')), m_sortedTable, m_ref,
                            join.join(QStringLiteral(" AND ")));
    // The search index gets the key column only when the key is one field, else -1.
    m_search =
        std::make_unique<ServerSearchIndex>(*m_conn, m_label, m_conn->Schema(), m_table, m_defs,
                                            m_keyCols.size() == 1 ? m_keyCols[0] : -1);
}

TableCursor::~TableCursor()
{
    if (m_watching)
        m_conn->Unlisten(m_channel, &m_notices);
    // The copy is dropped only if it was made on the connection as it is now: a changed epoch or a
    // closed connection means the server has already discarded it.
    if (!m_sorted.Made() || m_sortedEpoch != m_conn->Epoch() || !m_conn->IsOpen())
        return;
    try {
        m_conn->Exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_sortedTable);
    } catch (const Exception&) {
        // The connection has gone, and its temporary tables with it.
    }
}

void TableCursor::Requery()
{
    Refresh();
    // Besides Refresh, the sorted copy is forgotten so the next read that needs it builds it again
    // from the table.
    ForgetSorted();
}

void TableCursor::RememberIndexes(const TIndexDefs& indexes)
{
    m_orderIndexes.Assign(indexes);
    m_indexesKnown = true;
}

void TableCursor::UpdateSorted()
{
    // With unknown indexes and a non-empty order, GetIndexDefs is called for its side effect: it
    // remembers the table's indexes before the question whether one serves the order. The copy is
    // needed only when none does.
    if (!m_indexesKnown && !m_seek.Sort().empty()) {
        TIndexDefs defs;
        GetIndexDefs(defs);
    }
    m_sorted.SetNeeded(!keyset::IndexServes(m_orderIndexes, m_seek));
}

void TableCursor::ForgetSorted()
{
    // The copy and the read ahead go together, since the read ahead's rows carry places in the old
    // copy.
    m_sorted.Forget();
    m_ahead.Forget();
}

void TableCursor::EnsureSorted()
{
    m_conn->Check();
    // A copy made in the connection's current epoch is reused as is.
    if (m_sorted.Made() && m_sortedEpoch == m_conn->Epoch())
        return;
    m_ahead.Forget();
    // Each record's terms (the order's values, then its identity) with its place along them.
    QStringList terms;
    const std::vector<keyset::Term>& all = m_seek.Terms();
    const size_t sorted = all.size() - m_seek.IdentitySize();
    // Order terms become v0, v1..., identity terms k0, k1...; e.g. order Name with key Id selects
    // "Name" AS v0,"Id" AS k0.
    for (size_t i = 0; i < all.size(); ++i) {
        const QString col =
            all[i].col < 0 ? QStringLiteral("ctid") : Quote(m_defs.Items(all[i].col).Name);
        terms << QStringLiteral("%1 AS %2")
                     .arg(col, i < sorted ? QStringLiteral("v%1").arg(i)
                                          : QStringLiteral("k%1").arg(i - sorted));
    }
    keyset::Params params;
    // Only records inside the current range go into the copy.
    const QString where = m_seek.RangeWhere(params);
    m_conn->Exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_sortedTable, {}, m_label);
    // row_number over the order numbers the records 1..n as pos; mid(8) drops the "pg_temp."
    // prefix, because CREATE TEMP TABLE takes the bare name and puts it in the temporary schema
    // itself.
    const Result made = m_conn->Exec(
        QStringLiteral("CREATE TEMP TABLE %1 AS SELECT row_number() OVER (ORDER BY %2) AS pos, "
                       "%3 FROM %4%5")
            .arg(m_sortedTable.mid(8), m_seek.OrderBy(true), terms.join(QLatin1Char(',')), m_ref,
                 where),
        Bind(params), m_label);
    // pos as primary key serves the pos>=? lookups and pos ranges; ANALYZE gives the planner the
    // new table's statistics.
    m_conn->Exec(QStringLiteral("ALTER TABLE %1 ADD PRIMARY KEY (pos)").arg(m_sortedTable), {},
                 m_label);
    m_conn->Exec(QStringLiteral("ANALYZE %1").arg(m_sortedTable), {}, m_label);
    // The number of rows the CREATE wrote is the copy's record count.
    m_sorted.SetMade(made.Affected());
    m_sortedEpoch = m_conn->Epoch();
}

keyset::Place TableCursor::PlaceOf(const keyset::Key& k)
{
    EnsureSorted();
    const std::vector<keyset::Term>& all = m_seek.Terms();
    const size_t sorted = all.size() - m_seek.IdentitySize();
    QStringList cols;
    for (size_t i = 0; i < all.size(); ++i) {
        const QString c =
            i < sorted ? QStringLiteral("v%1").arg(i) : QStringLiteral("k%1").arg(i - sorted);
        cols << (all[i].col < 0 ? c + QStringLiteral("::text") : c);
    }
    const QString sql = QStringLiteral("SELECT pos,%1 FROM %2 WHERE pos>=? ORDER BY pos LIMIT 1")
                            .arg(cols.join(QLatin1Char(',')), m_sortedTable);
    // The reader handed to m_sorted.Find returns the first row of the copy at or after pos from,
    // with its terms (ctid terms read as text), and false past the last row.
    return m_sorted.Find(
        k, k.sort, m_seek,
        [&](std::int64_t from, std::int64_t& place, std::vector<Variant>& values) {
            keyset::Params at(1);
            at[0].value = Variant(static_cast<long long>(from));
            at[0].type = ftInteger;
            const Result r = Exec(sql, at);
            if (r.Rows() == 0)
                return false;
            place = r.Int(0, 0);
            values.clear();
            for (size_t i = 0; i < all.size(); ++i)
                values.push_back(all[i].col < 0
                                     ? Variant(r.Text(0, int(i) + 1))
                                     : Read(r, 0, int(i) + 1, m_defs.Items(all[i].col).DataType));
            return true;
        });
}

void TableCursor::Restamp(const TBookmark& from, TCursorRecord& out)
{
    keyset::Key asked, found;
    // A key that can't be decoded is left as it came.
    if (!keyset::DecodeKey(out.Key, found))
        return;
    // A record of the copy keeps its place; another one is placed.
    std::int64_t place = 0;
    // A place the asked key already carries is reused; otherwise it is looked up, and a record not
    // found exactly there keeps its key unchanged.
    if (!from.isEmpty() && keyset::DecodeKey(from, asked))
        place = m_sorted.PlaceOf(asked);
    if (!place) {
        const keyset::Place p = PlaceOf(found);
        if (!p.exact)
            return;
        place = p.at;
    }
    m_sorted.Stamp(found, place);
    out.Key = keyset::EncodeKey(found);
}

bool TableCursor::FetchSorted(const keyset::Key* from, bool forward, TCursorRecord& out)
{
    // Without a from key the walk starts at an end; with one, its place in the copy bounds the
    // walk.
    const keyset::Place p = from ? PlaceOf(*from) : keyset::Place{};
    QString sql = m_sortedWalk;
    keyset::Params params;
    if (from) {
        // Forward always reads past p.at; backward leaves p.at out only when the from key was
        // found exactly there, and takes it in otherwise.
        sql += forward ? QStringLiteral(" WHERE s.pos>?")
                       : (p.exact ? QStringLiteral(" WHERE s.pos<?")
                                  : QStringLiteral(" WHERE s.pos<=?"));
        params.emplace_back();
        params.back().value = Variant(static_cast<long long>(p.at));
        params.back().type = ftInteger;
    }
    // At most as many rows as the read ahead wants, in walk order.
    sql += QStringLiteral(" ORDER BY s.pos %1 LIMIT %2")
               .arg(forward ? QStringLiteral("ASC") : QStringLiteral("DESC"))
               .arg(m_ahead.Wanted());
    const Result r = Exec(sql, params);
    // The row's place follows the table's columns and, with no key, the ctid, as m_sortedWalk
    // selects them.
    const int placeColumn = m_defs.Count() + (m_keyCols.empty() ? 1 : 0);
    for (int row = 0; row < r.Rows(); ++row) {
        TBookmark* k = nullptr;
        std::uint64_t* deferred = nullptr;
        Variant* values = m_ahead.Add(k, deferred);
        // Passing the place stamps it into each key, so later lookups of these records need not
        // search the copy.
        ReadRowInto(r, row, values, *k, r.Int(row, placeColumn));
    }
    return m_ahead.End(forward, out);
}


QStringList TableCursor::SearchIndexFields()
{
    return m_search->Fields();
}

void TableCursor::SetSearchIndex(const QString& Field, bool On)
{
    CheckWritable();
    Refresh();
    m_search->Set(Field, On);
}

int TableCursor::PrepareSearchIndex(const QString& Field, int BudgetMs)
{
    return m_search->Prepare(Field, BudgetMs);
}

bool TableCursor::SearchCandidates(const QString& Field, const QString& FoldedText,
                                   const TBookmark& From, int Limit, std::vector<TBookmark>& Out,
                                   int& Consecutive)
{
    // Each candidate is reached by a jump: a server's step reads as much as the jump.
    Consecutive = 0;
    QString cond;
    keyset::Params condParams;
    // Declines when the index can't serve this field, before anything is read.
    if (!m_search->CandidateCondition(Field, FoldedText, cond, condParams))
        return false;
    std::vector<Variant> key;
    if (!From.isEmpty())
        key = DecodeKey(From);
    std::vector<Variant> row(size_t(m_defs.Count()));
    try {
        // Walks forward from From through each segment of the order, each narrowed by the index's
        // condition, until Limit keys are collected.
        for (const keyset::Segment& seg : m_seek.Beyond(From.isEmpty() ? nullptr : &key, true)) {
            const int want = Limit - int(Out.size());
            if (want <= 0)
                break;
            keyset::Params params = seg.params;
            // Segment parameters come first, then the condition's, in the order their placeholders
            // appear in the statement.
            params.insert(params.end(), condParams.begin(), condParams.end());
            const Result r =
                Exec(m_select + QStringLiteral(" WHERE (") + seg.where + QStringLiteral(") AND (") +
                         cond + QStringLiteral(") ORDER BY ") + m_seek.OrderBy(true) +
                         QStringLiteral(" LIMIT %1").arg(want),
                     params);
            for (int i = 0; i < r.Rows(); ++i) {
                TBookmark k;
                ReadRowInto(r, i, row.data(), k);
                Out.push_back(std::move(k));
            }
        }
    } catch (const EDatabaseError& e) {
        // Lock waits and lost connections reach the caller as they are; any other failure is taken
        // as the index's, which is marked damaged, and the partial list is discarded.
        if (e.Kind() == dekLocked || e.Kind() == dekConnection)
            throw;
        m_search->Damaged(e);
        Out.clear();
        return false;
    }
    return true;
}

void TableCursor::StartTransaction()
{
    // A read-only cursor never starts a batch.
    if (!ReadOnly())
        StartBatch(*m_conn);
}

void TableCursor::Commit()
{
    CommitBatch(*m_conn);
}

void TableCursor::Rollback()
{
    RollbackBatch(*m_conn);
    // After a rollback, cached rows may show writes that no longer exist, so they are dropped.
    Refresh();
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
    // A SQL string literal with each quote doubled, e.g. O'Neil becomes 'O''Neil'; the key field
    // names reach the trigger this way, as TG_ARGV.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

QString NoticeFunction(Connection& conn)
{
    // One function per schema, shared by the triggers of all its tables.
    return Quote(conn.Schema()) + QStringLiteral(".vyn_notify_change");
}

} // namespace

bool HasNoticeTriggers(Connection& conn, const QString& tableRef, const QString& label)
{
    // Both triggers must be there; one alone counts as none.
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
    // The function is created only when to_regprocedure finds none, so an existing one is kept as
    // it is.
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
    // The triggers are always dropped and made again, so their arguments follow the table's
    // current key fields; a table with no key gets none, and its notices carry an empty array.
    for (const char* name : {"vyn_notify_row", "vyn_notify_truncate"})
        conn.Exec(
            QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(QLatin1String(name), tableRef),
            {}, label);
    conn.Exec(QStringLiteral("CREATE TRIGGER vyn_notify_row AFTER INSERT OR UPDATE OR DELETE ON "
                             "%1 FOR EACH ROW EXECUTE PROCEDURE %2(%3)")
                  .arg(tableRef, function, args.join(QLatin1Char(','))),
              {}, label);
    // TRUNCATE fires once per statement with no row, hence no key arguments.
    conn.Exec(QStringLiteral("CREATE TRIGGER vyn_notify_truncate AFTER TRUNCATE ON %1 FOR EACH "
                             "STATEMENT EXECUTE PROCEDURE %2()")
                  .arg(tableRef, function),
              {}, label);
}

bool TableCursor::WatchChanges(bool On, QString& Why)
{
    // Asking for the current state succeeds without doing anything.
    if (On == m_watching)
        return true;
    if (!On) {
        m_conn->Unlisten(m_channel, &m_notices);
        m_watching = false;
        // Notices already gathered are taken and discarded, so watching turned on again starts
        // clean.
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
        // The channel is "vyn_" and the table's oid, the same name the notice function builds from
        // TG_RELID.
        m_channel = QStringLiteral("vyn_") +
                    Exec(QStringLiteral("SELECT ?::regclass::oid"), {{Variant(m_ref), ftString}})
                        .Text(0, 0);
        m_conn->Listen(m_channel, &m_notices);
    } catch (const EDatabaseError& e) {
        // On failure m_watching stays false and Why carries the server's text, or the error's
        // message when there is none.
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
    // Not watching yields an empty notice.
    if (!m_watching)
        return {};
    // Notices that have arrived on the connection are read in before the gathered ones are taken.
    m_conn->ReadNotices();
    return m_notices.Take();
}

Result TableCursor::Exec(const QString& sql, const keyset::Params& params)
{
    return m_conn->Exec(sql, Bind(params), m_label, true);
}

void TableCursor::SetOrder(const TOrder& Fields)
{
    // A new order invalidates cached rows and the places in keys, and may call for a copy or no
    // longer need one, so all three are redone.
    m_seek.SetOrder(Fields);
    Refresh();
    UpdateSorted();
    ForgetSorted();
}

void TableCursor::ReadRow(const Result& r, int row, TCursorRecord& out) const
{
    // Deferred is reset for each record read here.
    out.Deferred = 0;
    out.Values.resize(size_t(m_defs.Count()));
    ReadRowInto(r, row, out.Values.data(), out.Key);
}

void TableCursor::ReadRowInto(const Result& r, int row, Variant* values, TBookmark& key,
                              std::int64_t place) const
{
    for (int i = 0; i < m_defs.Count(); ++i)
        values[i] = Read(r, row, i, m_defs.Items(i).DataType);
    keyset::Key k;
    // The key holds each term's value: the field's value already read, or for the ctid term the
    // text column right after the fields.
    for (const keyset::Term& t : m_seek.Terms())
        k.sort.push_back(t.col < 0 ? Variant(r.Text(row, m_defs.Count())) : values[t.col]);
    // A non-zero place is stamped into the key as well.
    if (place)
        m_sorted.Stamp(k, place);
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
    // A request the read ahead already holds is answered without a query.
    if (m_ahead.Serve(from, forward, out))
        return true;
    std::vector<Variant> key;
    if (!from.isEmpty())
        key = DecodeKey(from);
    // With no index serving the order, records come from the copy; DecodeKey above has already
    // thrown on a key that can't be read.
    if (m_sorted.Needed()) {
        keyset::Key k;
        const bool hasFrom = !from.isEmpty() && keyset::DecodeKey(from, k);
        EnsureSorted();
        m_ahead.Begin(from, forward, false);
        return FetchSorted(hasFrom ? &k : nullptr, forward, out);
    }
    m_ahead.Begin(from, forward, false);
    // Otherwise each segment past from in the order is read in turn, asking only for the rows the
    // read ahead still wants, and the loop stops once it has enough.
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
    // Unlike DecodeKey, a key that can't be read just reports no record.
    if (!keyset::DecodeKey(Key, k) || k.sort.size() < m_seek.IdentitySize())
        return false;
    keyset::Params params;
    // Only the identity, the key's last values, picks the record, so a key made in another order
    // still finds it.
    const Result r = Exec(
        m_select + QStringLiteral(" WHERE ") + m_seek.IdentityCondition(k.sort, params), params);
    if (r.Rows() == 0)
        return false;
    ReadRow(r, 0, Out);
    // With a copy in use, the key given back carries the record's place in it.
    if (m_sorted.Needed())
        Restamp(Key, Out);
    return true;
}

bool TableCursor::KeyExists(const TBookmark& Key)
{
    TCursorRecord r;
    // The whole record is read just to learn whether it exists.
    return FetchKey(Key, r);
}

int TableCursor::CompareKeys(const TBookmark& A, const TBookmark& B)
{
    keyset::Key a, b;
    // A key that can't be decoded compares as equal.
    if (!keyset::DecodeKey(A, a) || !keyset::DecodeKey(B, b))
        return 0;
    // 2 from m_sorted.Compare means the places don't decide, and the keys' values are compared
    // along the order instead.
    if (const int c = m_sorted.Compare(a, b); c != 2)
        return c;
    return m_seek.CompareKeys(a.sort, b.sort);
}

int TableCursor::RecordCount()
{
    // With a copy the count is the one taken when it was made; otherwise a count over the current
    // range.
    if (m_sorted.Needed()) {
        EnsureSorted();
        return m_sorted.Count();
    }
    keyset::Params params;
    const QString where = m_seek.RangeWhere(params);
    return int(
        Exec(QStringLiteral("SELECT count(*) FROM %1").arg(m_ref) + where, params).Int(0, 0));
}

int TableCursor::RecNo(const TBookmark& Key)
{
    keyset::Key k;
    // Only a key made in the current order, with a value for every term, can be placed; any other
    // gives -1.
    if (!keyset::DecodeKey(Key, k) || k.sort.size() != m_seek.Terms().size())
        return -1;
    if (m_sorted.Needed())
        return m_sorted.RecNo(PlaceOf(k));
    int before = 0;
    // Counts the records before the key, segment by segment backward through the order, plus one
    // for the key's own; e.g. segments counting 3 and 4 give record number 8.
    for (const keyset::Segment& seg : m_seek.Beyond(&k.sort, false))
        before += int(Exec(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_ref, seg.where),
                           seg.params)
                          .Int(0, 0));
    return before + 1;
}

void TableCursor::SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values)
{
    // A new range changes which records count, so cached rows, the need for a copy and the copy
    // itself are redone.
    m_seek.SetRange(FieldNames, Values);
    Refresh();
    UpdateSorted();
    ForgetSorted();
}

bool TableCursor::Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                         TCursorRecord& Out)
{
    keyset::Params params;
    // An empty condition matches every record, so the first record in the order is returned.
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
    // An empty from makes Restamp look the record's place up in the copy.
    if (m_sorted.Needed())
        Restamp(TBookmark(), Out);
    return true;
}

void TableCursor::CheckWritable() const
{
    if (m_readOnly)
        throw keyset::ReadOnlyError(m_label);
    // Writes name the record by its key columns, so a table read by ctid is refused.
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
    // The record is read by its identity with the dialect's lock clause, inside the caller's
    // transaction; keyset::CheckUnchanged gets null when the record is gone.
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
    // Values are checked against the fields before any statement is built.
    CheckStorable(m_defs, Values);
    Refresh();
    keyset::Params params;
    const QString sql = keyset::InsertStatement(SqlDialect(), m_ref, m_defs, Values, params) +
                        QStringLiteral(" RETURNING ") + m_returning;
    // A key violation is kept and reported only after the transaction's scope has ended; any other
    // error propagates at once.
    std::optional<EDatabaseError> violation;
    {
        // With a search index the record and its text are written together.
        std::optional<Transaction> tx;
        // Without an active index the INSERT runs on its own.
        if (m_search->Active())
            tx.emplace(*m_conn);
        Result r;
        try {
            r = Exec(sql, params);
        } catch (const EDatabaseError& e) {
            if (e.Kind() != dekKeyViolation)
                throw;
            violation = e;
        }
        if (!violation) {
            TCursorRecord stored;
            ReadRow(r, 0, stored);
            if (tx) {
                // The search index sees the stored values, so defaults and generated keys are
                // indexed as the server wrote them.
                m_search->AfterWrite(stored.Values[size_t(m_keyCols.front())], nullptr,
                                     &stored.Values);
                tx->Commit();
            }
            // The caller's values become the stored ones, defaults and identity values included.
            Values = stored.Values;
            // The new record shows where the order puts it.
            ForgetSorted();
            return stored.Key;
        }
    }
    // KeyViolation throws on each of its paths, so control never leaves the function here without
    // an exception.
    KeyViolation(*violation);
}

TBookmark TableCursor::Update(const TBookmark& Key, const std::vector<Variant>& Original,
                              std::vector<Variant>& Values)
{
    CheckWritable();
    CheckStorable(m_defs, Values);
    Refresh();
    // DecodeKey throws for a key that can't be read, before any transaction starts.
    const std::vector<Variant> key = DecodeKey(Key);
    keyset::Params params;
    // Only fields whose values differ from Original are set; their parameters come first, then the
    // identity's, matching SET before WHERE.
    const QStringList sets = keyset::ChangedFields(SqlDialect(), m_defs, Original, Values, params);
    std::optional<EDatabaseError> violation;
    {
        Transaction tx(*m_conn);
        // The record is checked against Original under lock before it is written.
        CheckUnchanged(key, Original, QStringLiteral("edit"));
        keyset::Params where;
        const QString cond = m_seek.IdentityCondition(key, where);
        params.insert(params.end(), where.begin(), where.end());
        Result r;
        try {
            // With nothing changed no UPDATE runs; the record is read back instead, so the caller
            // still gets what is stored.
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
            // The index is told only when something was written.
            if (!sets.isEmpty() && m_search->Active())
                m_search->AfterWrite(stored.Values[size_t(m_keyCols.front())], &Original,
                                     &stored.Values);
            tx.Commit();
            Values = stored.Values;
            if (m_sorted.Made()) {
                // A record that may stand elsewhere in the order has it sorted again; one that
                // keeps its place keeps it in its key.
                if (keyset::SortValuesChanged(m_seek, Original, Values))
                    ForgetSorted();
                else
                    Restamp(Key, stored);
            }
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
    // key.back() is the last identity value, the single key field whenever the index is active.
    if (m_search->Active())
        m_search->AfterWrite(key.back(), &Original, nullptr);
    tx.Commit();
    // The deleted record's place, if its key carried one, is marked gone in the copy instead of
    // the copy being made again.
    keyset::Key k;
    if (keyset::DecodeKey(Key, k))
        if (const std::int64_t place = m_sorted.PlaceOf(k))
            m_sorted.Deleted(place);
}

void TableCursor::EmptyAll()
{
    CheckWritable();
    Refresh();
    Transaction tx(*m_conn);
    // DELETE rather than TRUNCATE, so each row trigger fires; AfterEmpty then clears the marks the
    // search index's trigger wrote, and the texts, in the same transaction.
    Exec(QStringLiteral("DELETE FROM %1").arg(m_ref));
    m_search->AfterEmpty();
    tx.Commit();
    ForgetSorted();
}

void TableCursor::KeyViolation(const EDatabaseError& e)
{
    // The name of the constraint the server reported as violated.
    const QString constraint = m_conn->LastConstraint();
    TIndexDefs defs;
    GetIndexDefs(defs);
    // Found only if it is an index of this table; whether it is the primary key decides the name
    // it is looked up by.
    const Result r = Exec(QStringLiteral("SELECT x.indisprimary FROM pg_index x JOIN pg_class c "
                                         "ON c.oid = x.indexrelid WHERE x.indrelid = "
                                         "?::regclass AND c.relname = ?"),
                          {{Variant(m_ref), ftString}, {Variant(constraint), ftString}});
    const bool primary = r.Rows() > 0 && r.Text(0, 0) == QLatin1String("t");
    const QString prefix = m_table + QLatin1Char('_');
    // The primary key is looked up by an empty name; another index loses the prefix
    // ServerIndexName gave it, e.g. People_ByName gives ByName.
    const QString name =
        primary ? QString()
                : (constraint.startsWith(prefix) ? constraint.mid(prefix.size()) : constraint);
    // A known index turns into the cursor's own key violation error, keeping the server's code and
    // text; otherwise the original error is rethrown.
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
    // Builds CREATE INDEX's column list; e.g. a case-insensitive, descending, nullable text field
    // Name gives lower("Name") DESC NULLS LAST.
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
    // One row per key column of each index (indnkeyatts leaves included columns out), primary key
    // first, then by name and column number, so each index's rows are adjacent; bit 1 of indoption
    // marks a descending column.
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
        // Reads all rows of one index; row advances here even on continue, so the outer loop
        // resumes at the next index.
        for (; row < r.Rows() && r.Text(row, 0) == index; ++row) {
            QString e = r.Text(row, 4).trimmed();
            bool lower = false;
            // A column's text is reduced to a field name: lower(...) marks it case-insensitive, a
            // cast to text or character varying is dropped, and surrounding double quotes go with
            // doubled ones halved; e.g. lower("Name") gives Name.
            if (e.startsWith(QLatin1String("lower(")) && e.endsWith(QLatin1Char(')'))) {
                lower = true;
                e = e.mid(6, e.size() - 7).trimmed();
            }
            for (const char* tail : {"::text", "::character varying"})
                if (e.endsWith(QLatin1String(tail)))
                    e.chop(int(qstrlen(tail)));
            if (e.startsWith(QLatin1Char('"')) && e.endsWith(QLatin1Char('"')))
                e = e.mid(1, e.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
            // Anything left that names no field counts as an expression.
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
    // The list read is also kept for deciding whether an index serves the order.
    RememberIndexes(Defs);
}

void TableCursor::AddIndex(const TIndexDef& Def)
{
    CheckWritable();
    TIndexDefs existing;
    GetIndexDefs(existing);
    // The definition is checked against the existing indexes, and its server name against the
    // dialect's rules, before anything runs.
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
        // A unique index the existing records violate is reported in the cursor's words, keeping
        // the server's code and text.
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Table '%1': records share a key of unique index '%2'; it was not made")
                .arg(m_label, Def.Name),
            dekKeyViolation, nullptr, e.NativeCode(), e.NativeText());
    }
    // The indexes are marked unknown so UpdateSorted reads them again; the new index may serve the
    // order and make the copy needless.
    m_indexesKnown = false;
    UpdateSorted();
    ForgetSorted();
}

void TableCursor::DeleteIndex(const QString& Name)
{
    CheckWritable();
    TIndexDefs existing;
    GetIndexDefs(existing);
    const TIndexDef& def = IndexToDelete(existing, Name, m_label);
    Refresh();
    // Schema-qualified, by the server name ServerIndexName gives the definition's name.
    m_conn->Exec(QStringLiteral("DROP INDEX %1.%2")
                     .arg(Quote(m_conn->Schema()), Quote(ServerIndexName(m_table, def.Name))),
                 {}, m_label);
    // As after AddIndex: with the index gone, the order may need a copy again.
    m_indexesKnown = false;
    UpdateSorted();
    ForgetSorted();
}

} // namespace vyn::postgres
