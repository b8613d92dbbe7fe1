// A query's result; see QueryCursor.h.

#include "platform/db/sqlite/QueryCursor.h"

#include "platform/db/sqlite/Types.h"

#include "platform/core/ScopeGuard.h"

#include <QCoreApplication>
#include <QIODevice>
#include <algorithm>

namespace vyn::sqlite {

QueryCursor::QueryCursor(const QString& folder, const QString& sql,
                         const std::vector<TQueryParam>& params, bool live)
    : KeysetCursor(nullptr, QueryConnection::FirstLine(sql)), m_query(folder, sql, params)
{
    // The base is built with no connection; the query's own connection, which holds the folder's
    // tables, is used from here on.
    m_conn = m_query.Conn();
    const QString source = SingleSource();
    QString select = m_query.Sql();
    if (!source.isEmpty()) {
        // Carry the source record's rowid, as the result's identity.
        const auto& toks = Tokenize(select);
        // Splices the identity column in right after the first token, SELECT. For example, "SELECT
        // a FROM T" becomes SELECT "T".rowid AS "__vyn_src", a FROM T, so every result row starts
        // with its source row number.
        const int at = toks.front().end;
        const QString rowid =
            RowidAlias(ParadoxCursor::ReadColumns(*m_conn, m_sourceSchema, m_sourceTable), m_label);
        // Kept as the row-number column for the WHERE clauses of the write-back UPDATE, DELETE and
        // read-back.
        m_sourceRowid = rowid;
        select = select.left(at) +
                 QStringLiteral(" %1.%2 AS \"__vyn_src\",").arg(Quote(m_sourceAlias), rowid) +
                 select.mid(at);
    }
    std::unique_ptr<Statement> st = m_query.Prepare(select);
    // With a source, column 0 is the spliced identity, so the result's own columns start at 1.
    const int first = source.isEmpty() ? 0 : 1;
    const int columns = st->ColumnCount() - first;
    if (columns <= 0)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Query returns no records: %1").arg(m_label),
            dekSql);

    TFieldDefs defs, sourceDefs;
    if (!source.isEmpty())
        sourceDefs = ParadoxCursor::ReadColumns(*m_conn, m_sourceSchema, m_sourceTable);
    QStringList temp;
    for (int c = 0; c < columns; ++c) {
        QString name = st->ColumnName(first + c);
        // A repeated column name gets the first free numeric suffix; for example, two columns
        // named "id" become "id" and "id_1".
        for (int k = 1; defs.IndexOf(name) >= 0; ++k)
            name = st->ColumnName(first + c) + QStringLiteral("_%1").arg(k);
        const QString declared = st->ColumnDeclType(first + c);
        TFieldDef def = declared.isEmpty() ? TFieldDef(name, ftString, 255)
                                           : ParseColumn(name, declared, false, false);
        const QString origin = st->ColumnOrigin(first + c);
        // A column keeps its origin name only when it comes from the single source table. Computed
        // columns, and columns from elsewhere, get an empty origin and are never written back.
        m_origin.push_back(!source.isEmpty() && st->ColumnTable(first + c).compare(
                                                    m_sourceTable, Qt::CaseInsensitive) == 0
                               ? origin
                               : QString());
        // A column of the source table keeps its exact type (an auto-increment key stays one).
        if (const TFieldDef* src =
                m_origin.back().isEmpty() ? nullptr : sourceDefs.Find(m_origin.back())) {
            def.DataType = src->DataType;
            def.Size = src->Size;
        }
        // An auto-increment type makes sense only for the source's own key; anywhere else it is
        // shown as a plain integer.
        if (def.DataType == ftAutoInc && m_origin.back().isEmpty())
            def.DataType = ftInteger;
        defs.Add(name, def.DataType, def.DataType == ftString ? def.Size : 0);
        temp << QStringLiteral("c%1").arg(c);
    }
    // Live editing needs the source row number to find each record again, so without a single
    // source the result stays read-only.
    m_live = live && !source.isEmpty();
    m_firstColumn = first;

    // The result's rows go here as the statement gives them, each with its identity.
    static int serial = 0;
    // The process-wide counter gives each result its own temp table, so several open results on
    // one connection do not collide.
    m_temp = QStringLiteral("__vyn_r%1").arg(++serial);
    m_conn->Exec(QStringLiteral("CREATE TEMP TABLE %1 (%2, \"__vyn_id\" BLOB)")
                     .arg(Quote(m_temp), temp.join(QLatin1Char(','))));
    QStringList marks;
    // The extra mark is for the identity column "__vyn_id".
    for (int c = 0; c <= columns; ++c)
        marks << QStringLiteral("?");
    m_insert = QStringLiteral("INSERT INTO temp.%1 VALUES (%2)")
                   .arg(Quote(m_temp), marks.join(QLatin1Char(',')));
    // The statement is kept running; its rows move into the temp table only as they are asked for,
    // and until then it holds its read lock.
    m_running = std::move(st);
    m_select = select;

    // Walk it under the result's own column names.
    TFieldDefs shown;
    shown.Assign(defs);
    m_names = defs;
    // The base cursor walks the temp table by its column names c0, c1 and so on, while m_names
    // keeps the shown names and types used for binding.
    for (int c = 0; c < shown.Count(); ++c)
        shown.Items(c).Name = temp[c];
    Configure(QStringLiteral("temp.") + Quote(m_temp), shown, QStringLiteral("__vyn_id"));
    // Registered so that ReleaseReadLocks can find this result's running statement.
    OpenResults().push_back(this);
    Connection::SetLockWaitHook(&QueryCursor::ReleaseReadLocks);
}

QueryCursor::~QueryCursor()
{
    auto& open = OpenResults();
    // Removes every registry entry for this object, so the lock hook never reaches a destroyed
    // result.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

namespace {

// Rows kept from the running statement for a walk that turns back: more than a grid shows.
constexpr size_t KeptRows = 512;

} // namespace

// Copies one row of a statement into the temp table. The identity is the encoded source row number
// when there is a source, and otherwise all the row's raw column values joined in order.
void QueryCursor::InsertRow(Statement& ins, const Statement& from)
{
    const int columns = m_names.Count();
    ins.Rewind();
    QByteArray id;
    id.reserve(64);
    if (m_firstColumn)
        id = EncodeRowid(from.Int(0));
    for (int c = 0; c < columns; ++c) {
        const TFieldType type = m_names.Items(c).DataType;
        // Without a source record, a record is known by its values.
        if (!m_firstColumn)
            from.AppendRaw(c, id);
        ins.Bind(c + 1, from.Column(m_firstColumn + c, type), type);
    }
    ins.Bind(columns + 1, Variant(id), ftBlob);
    ins.Step();
}

// Watching changes is refused with a reason; turning it off always succeeds.
bool QueryCursor::WatchChanges(bool On, QString& Why)
{
    Why = On ? keyset::ResultNotWatched() : QString();
    return !On;
}

// A negative rows runs the statement to its end. Otherwise it runs until m_spooled reaches rows;
// for example, Spool(8) with 3 rows already spooled steps 5 more.
void QueryCursor::Spool(std::int64_t rows)
{
    // Rows held in memory by a streaming walk must reach the temp table first, or spooling would
    // leave a gap before them.
    Spill();
    if (!m_running || (rows >= 0 && m_spooled >= rows))
        return;
    StatementLease ins = m_conn->Prepare(m_insert);
    while (rows < 0 || m_spooled < rows) {
        if (!m_running->Step()) {
            // Resetting the finished statement gives its read lock back; from then on m_running
            // being empty marks the result as fully copied.
            m_running.reset();
            break;
        }
        InsertRow(*ins, *m_running);
        ++m_spooled;
    }
}

// Ends streaming by writing rows 1 to m_read into the temp table in order. For example, with
// m_read 600 and 512 kept rows, before is 88: rows 1 to 88 come from a second run and rows 89 to
// 600 from memory.
void QueryCursor::Spill()
{
    if (!m_streaming)
        return;
    m_streaming = false;
    StatementLease ins = m_conn->Prepare(m_insert);
    const std::int64_t before = m_read - std::int64_t(m_kept.size());
    // With the statement finished, a single full rerun yields every row, so the kept rows are
    // dropped rather than inserted twice.
    if (before > 0 && !m_running) {
        // The statement has ended and given its lock back: the result is read again, whole.
        std::unique_ptr<Statement> again = m_query.Prepare(m_select);
        while (again->Step()) {
            InsertRow(*ins, *again);
            ++m_spooled;
        }
        m_kept.clear();
        return;
    }
    if (before > 0) {
        std::unique_ptr<Statement> again = m_query.Prepare(m_select);
        // The rerun stops after the rows the window no longer holds; the running statement still
        // carries on from row m_read.
        for (std::int64_t i = 0; i < before && again->Step(); ++i) {
            InsertRow(*ins, *again);
            ++m_spooled;
        }
    }
    const int columns = m_names.Count();
    for (const TCursorRecord& r : m_kept) {
        Key k;
        DecodeKey(r.Key, k);
        ins->Rewind();
        for (int c = 0; c < columns; ++c)
            ins->Bind(c + 1, r.Values[size_t(c)], m_names.Items(c).DataType);
        ins->Bind(columns + 1, Variant(k.id), ftBlob);
        ins->Step();
        ++m_spooled;
    }
    m_kept.clear();
}

// Reads one row into a sliding window of at most KeptRows records. Each key is the 1-based row
// number, followed by the identity.
bool QueryCursor::StepStream()
{
    if (!m_running)
        return false;
    if (!m_running->Step()) {
        // Done: the statement has given its lock back.
        m_running.reset();
        // m_ended lets RecordCount use m_read as the exact total.
        m_ended = true;
        return false;
    }
    TCursorRecord r;
    if (m_kept.size() >= KeptRows) {
        // The oldest one's storage, for the newest.
        r = std::move(m_kept.front());
        m_kept.pop_front();
    }
    const int columns = m_names.Count();
    r.Values.resize(size_t(columns));
    // The key: the row's number, then its identity, made in a buffer kept for it and copied
    // out in one piece.
    Key k;
    k.rowid = ++m_read;
    m_keyBuffer = EncodeKey(k);
    if (m_firstColumn)
        m_keyBuffer += EncodeRowid(m_running->Int(0));
    for (int c = 0; c < columns; ++c) {
        r.Values[size_t(c)] = m_running->Column(m_firstColumn + c, m_names.Items(c).DataType);
        if (!m_firstColumn)
            m_running->AppendRaw(c, m_keyBuffer);
    }
    // Copies exactly the built bytes into the record, so the reused buffer can be changed for the
    // next row.
    r.Key = QByteArray(m_keyBuffer.constData(), m_keyBuffer.size());
    r.Deferred = 0;
    m_kept.push_back(std::move(r));
    return true;
}

bool QueryCursor::Kept(std::int64_t row, TCursorRecord& out) const
{
    // The window holds rows first to m_read. For example, with m_read 600 and 512 kept rows, first
    // is 89, and row 100 sits at index 11.
    const std::int64_t first = m_read - std::int64_t(m_kept.size()) + 1;
    if (row < first || row > m_read)
        return false;
    const TCursorRecord& r = m_kept[size_t(row - first)];
    out.Values = r.Values;
    out.Key = r.Key;
    out.Deferred = 0;
    return true;
}

// Moves one row from row number from, which is 0 for the end when going backward. spill asks the
// caller to fall back to the temp table when the row cannot be served from the stream.
bool QueryCursor::StreamFetch(std::int64_t from, bool forward, TCursorRecord& out, bool& spill)
{
    spill = false;
    if (!forward && from == 0) {
        // The end: read on to it, keeping the last rows.
        while (StepStream()) {
        }
        return m_read > 0 && Kept(m_read, out);
    }
    // Row 0 is before the first row going forward, so forward from 0 asks for row 1.
    const std::int64_t want = forward ? from + 1 : from - 1;
    if (want < 1)
        return false;
    if (want <= m_read) {
        spill = !Kept(want, out);
        return !spill;
    }
    // Only the row right after the last one read can be stepped to; a jump further ahead needs the
    // temp table.
    if (from != m_read) {
        spill = true;
        return false;
    }
    return StepStream() && Kept(m_read, out);
}

std::vector<QueryCursor*>& QueryCursor::OpenResults()
{
    static std::vector<QueryCursor*> open;
    return open;
}

// Spools every other connection's running result to its end, so each gives back the read lock its
// statement holds; results on the waiting connection itself are skipped.
void QueryCursor::ReleaseReadLocks(sqlite3* waiting)
{
    for (QueryCursor* q : OpenResults())
        if (q->m_running && q->m_conn->Handle() != waiting)
            q->Spool(-1);
}

// The identity index is built once, only when FindRow has to search by identity, since plain
// walking by row number does not need it.
void QueryCursor::EnsureIdIndex()
{
    if (m_idIndexed)
        return;
    m_conn->Exec(QStringLiteral("CREATE INDEX temp.%1 ON %2(\"__vyn_id\")")
                     .arg(Quote(m_temp + QStringLiteral("_id")), Quote(m_temp)));
    m_idIndexed = true;
}

namespace {

// Records run before the first one shows; a grid that shows more asks for them at once.
constexpr int FirstSpoolRows = 8;

} // namespace

bool QueryCursor::FetchNext(const TBookmark& From, TCursorRecord& Out)
{
    if (Streams()) {
        // A key begins with its row's number.
        if (From.isEmpty() || From.size() > qsizetype(sizeof(std::int64_t))) {
            bool spill = false;
            const bool found = StreamFetch(DecodeRowid(From), true, Out, spill);
            if (!spill)
                return found;
        }
        Spill();
    }
    // The first records show after one small batch; a walk that goes on reads further ahead.
    // Once the statement has ended there is nothing to run, and no key to read for it.
    if (m_running) {
        Key k;
        // Reads ahead MaxReadAheadRows past the key's row, so the rows just past it are already in
        // the temp table.
        Spool(From.isEmpty() || !DecodeKey(From, k) ? FirstSpoolRows : k.rowid + MaxReadAheadRows);
    }
    return KeysetCursor::FetchNext(From, Out);
}

bool QueryCursor::FetchPrior(const TBookmark& From, TCursorRecord& Out)
{
    if (Streams()) {
        Key k;
        if (From.isEmpty() || DecodeKey(From, k)) {
            bool spill = false;
            const bool found = StreamFetch(From.isEmpty() ? 0 : k.rowid, false, Out, spill);
            if (!spill)
                return found;
        }
        Spill();
    }
    // Walking back from the end needs the last row, so the whole result is copied first.
    if (From.isEmpty())
        Spool(-1);
    return KeysetCursor::FetchPrior(From, Out);
}

bool QueryCursor::FetchKey(const TBookmark& KeyBytes, TCursorRecord& Out)
{
    Key k;
    // A row still in the streaming window is answered from memory, without spilling.
    if (Streams() && DecodeKey(KeyBytes, k) && Kept(k.rowid, Out))
        return true;
    Spill();
    if (m_running && DecodeKey(KeyBytes, k))
        Spool(k.rowid);
    return KeysetCursor::FetchKey(KeyBytes, Out);
}

int QueryCursor::RecordCount()
{
    if (Streams()) {
        if (m_ended)
            return int(m_read);
        // Counted by a second run, while the first holds the tables as they were.
        try {
            std::unique_ptr<Statement> count =
                m_query.Prepare(QStringLiteral("SELECT count(*) FROM (%1)").arg(m_query.Sql()));
            return count->Step() ? int(count->Int(0)) : 0;
        } catch (const EDatabaseError&) {
            // A statement that cannot stand inside another: counted in its copy.
        }
    }
    // Reached when not streaming, or when the count query failed: the count then comes from the
    // full temp copy.
    Spool(-1);
    return KeysetCursor::RecordCount();
}

int QueryCursor::RecNo(const TBookmark& KeyBytes)
{
    Key k;
    // In a stream, a key begins with its 1-based row number, which is the record number.
    if (Streams() && DecodeKey(KeyBytes, k))
        return int(k.rowid);
    return KeysetCursor::RecNo(KeyBytes);
}

bool QueryCursor::Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                         TCursorRecord& Out)
{
    // A search may need any row, so the whole result is copied first.
    Spool(-1);
    return KeysetCursor::Locate(FieldNames, Values, Out);
}

TBookmark QueryCursor::Insert(std::vector<Variant>& Values)
{
    CheckWritable();
    // Writing needs the read lock of the running statement given back.
    Spool(-1);
    QStringList cols, marks;
    Params params;
    // Only source columns are written. An empty auto-increment field is left out, so the table
    // gives the new row its number.
    for (size_t c = 0; c < m_origin.size() && c < Values.size(); ++c) {
        if (m_origin[c].isEmpty() ||
            (m_names.Items(int(c)).DataType == ftAutoInc && Values[c].IsEmpty()))
            continue;
        cols << Quote(m_origin[c]);
        marks << QStringLiteral("?");
        keyset::Param param;
        param.value = Values[c];
        param.type = m_names.Items(int(c)).DataType;
        params.push_back(std::move(param));
    }
    // The source row and its temp copy change in one transaction, committed only once both are
    // written.
    Transaction tx(*m_conn);
    const QString target = SourceRef();
    StatementLease s =
        m_conn->Prepare(cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(target, cols.join(QLatin1Char(',')),
                                                  marks.join(QLatin1Char(','))));
    BindAll(*s, params);
    s->Step();
    const std::int64_t src = sqlite3_last_insert_rowid(m_conn->Handle());
    // Reads the stored row back, so defaults and the new auto-increment number show; computed
    // columns keep the values given.
    std::vector<Variant> stored = ReadSource(src, Values);
    const QByteArray id = EncodeRowid(src);
    QStringList tmarks;
    for (size_t c = 0; c <= stored.size(); ++c)
        tmarks << QStringLiteral("?");
    StatementLease t = m_conn->Prepare(QStringLiteral("INSERT INTO temp.%1 VALUES (%2)")
                                           .arg(Quote(m_temp), tmarks.join(QLatin1Char(','))));
    for (size_t c = 0; c < stored.size(); ++c)
        t->Bind(int(c) + 1, stored[c], m_names.Items(int(c)).DataType);
    t->Bind(int(stored.size()) + 1, Variant(id), ftBlob);
    t->Step();
    Refresh();
    Key k;
    // The last insert on the connection was the temp-table row, so this is its row number in the
    // temp table.
    k.rowid = sqlite3_last_insert_rowid(m_conn->Handle());
    const TBookmark key = ReadBack(k, Values);
    tx.Commit();
    return key;
}

TBookmark QueryCursor::Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                              std::vector<Variant>& Values)
{
    CheckWritable();
    // Writing needs the read lock of the running statement given back.
    Spool(-1);
    // The key's identity is the source row number, and its row number is the temp-table row.
    const Key k = Decode(KeyBytes);
    const std::int64_t src = SourceRowid(k);
    Transaction tx(*m_conn);
    // Edits are optimistic: the write goes ahead only if the source row still holds the values the
    // record was read with.
    CheckSourceUnchanged(src, Original, QStringLiteral("edit"));
    QStringList sets;
    Params params;
    for (size_t c = 0; c < m_origin.size() && c < Values.size(); ++c) {
        // Columns equal to their original values are not written, so a column changed by nobody is
        // left as it is.
        if (m_origin[c].isEmpty() || (c < Original.size() && Original[c] == Values[c]))
            continue;
        sets << Quote(m_origin[c]) + QStringLiteral("=?");
        keyset::Param param;
        param.value = Values[c];
        param.type = m_names.Items(int(c)).DataType;
        params.push_back(std::move(param));
    }
    if (!sets.isEmpty()) {
        StatementLease s =
            m_conn->Prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                .arg(SourceRef(), sets.join(QLatin1Char(',')), m_sourceRowid));
        BindAll(*s, params);
        s->Bind(int(params.size()) + 1, Variant(static_cast<long long>(src)), ftInteger);
        s->Step();
    }
    // The temp row takes the stored values, so the result shows what the table now holds.
    const std::vector<Variant> stored = ReadSource(src, Values);
    WriteTempRow(k.rowid, stored);
    Refresh();
    const TBookmark key = ReadBack(k, Values);
    tx.Commit();
    return key;
}

void QueryCursor::Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original)
{
    CheckWritable();
    // Writing needs the read lock of the running statement given back.
    Spool(-1);
    const Key k = Decode(KeyBytes);
    const std::int64_t src = SourceRowid(k);
    Transaction tx(*m_conn);
    CheckSourceUnchanged(src, Original, QStringLiteral("delete"));
    StatementLease s = m_conn->Prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(SourceRef(), m_sourceRowid));
    s->Bind(1, Variant(static_cast<long long>(src)), ftInteger);
    s->Step();
    StatementLease t =
        m_conn->Prepare(QStringLiteral("DELETE FROM temp.%1 WHERE rowid=?").arg(Quote(m_temp)));
    t->Bind(1, Variant(static_cast<long long>(k.rowid)), ftInteger);
    t->Step();
    tx.Commit();
    Refresh();
}

bool QueryCursor::FindRow(const Key& k, TCursorRecord& out)
{
    if (FetchRowid(k.rowid, out)) {
        Key found;
        // A row number alone is accepted when the key has no identity. Otherwise the identity must
        // match, since the temp row may now hold a different record.
        if (k.id.isEmpty() || (DecodeKey(out.Key, found) && found.id == k.id))
            return true;
    }
    // Gone from its row (the query ran again over changed data): look for it by its identity.
    Spool(-1);
    EnsureIdIndex();
    return KeysetCursor::FindRow(k, out);
}

// Returns the attached schema name when the SELECT reads exactly one table. It also sets the
// schema, table and alias that write-back uses, and returns empty for anything that cannot be
// written back to a single row.
QString QueryCursor::SingleSource()
{
    const auto& t = m_query.Tokens();
    if (t.empty() || !IsWord(t.front(), "SELECT"))
        return QString();
    int depth = 0;
    int from = -1;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].text == QLatin1String("("))
            ++depth;
        else if (t[i].text == QLatin1String(")"))
            --depth;
        // Words inside parentheses belong to subqueries or function calls, so only the top level
        // decides.
        if (depth != 0)
            continue;
        for (const char* w :
             {"DISTINCT", "GROUP", "UNION", "INTERSECT", "EXCEPT", "JOIN", "HAVING"})
            if (IsWord(t[i], w))
                return QString();
        if (IsWord(t[i], "FROM") && from < 0)
            from = int(i);
    }
    if (from < 0 || from + 1 >= int(t.size()))
        return QString();
    const SqlToken& table = t[size_t(from) + 1];
    QString base = table.text;
    // For example, "FROM Orders.DB o WHERE" gives the base "Orders" and the alias "o".
    if (base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        base.chop(3);
    QString inner;
    if (!m_query.Attached(base, inner))
        return QString();
    // What follows the table: an alias, then the end of the FROM clause.
    size_t j = size_t(from) + 2;
    // Skips a ".DB" suffix that the tokenizer split into separate tokens.
    if (j + 1 < t.size() && t[j].text == QLatin1String(".") && IsWord(t[j + 1], "DB"))
        j += 2;
    m_sourceAlias = base;
    if (j < t.size() && IsWord(t[j], "AS"))
        ++j;
    if (j < t.size() && (t[j].kind == SqlToken::Word || t[j].kind == SqlToken::Quoted)) {
        bool keyword = false;
        // A clause keyword right after the table is not an alias; the table's own name then stays
        // the alias.
        for (const char* w : {"WHERE", "ORDER", "LIMIT", "GROUP", "WINDOW"})
            keyword |= IsWord(t[j], w);
        if (!keyword) {
            m_sourceAlias = t[j].text;
            ++j;
        }
    }
    // A comma after the table means a second table is being read, so there is no single source.
    if (j < t.size() && t[j].text == QLatin1String(","))
        return QString();
    m_sourceSchema = base;
    m_sourceTable = inner;
    return base;
}

QString QueryCursor::SourceRef() const
{
    return Quote(m_sourceSchema) + QLatin1Char('.') + Quote(m_sourceTable);
}

std::int64_t QueryCursor::SourceRowid(const Key& k) const
{
    return DecodeRowid(k.id);
}

// Reads the source row's current values in result-column order. Computed columns are selected as
// NULL and take the fallback value instead; if the row is gone, a record-deleted error is thrown.
std::vector<Variant> QueryCursor::ReadSource(std::int64_t src, const std::vector<Variant>& fallback)
{
    QStringList cols;
    for (const QString& o : m_origin)
        cols << (o.isEmpty() ? QStringLiteral("NULL") : Quote(o));
    StatementLease s =
        m_conn->Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?")
                            .arg(cols.join(QLatin1Char(',')), SourceRef(), m_sourceRowid));
    s->Bind(1, Variant(static_cast<long long>(src)), ftInteger);
    if (!s->Step())
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Couldn't perform the edit because another user deleted the record"),
            dekRecordDeleted);
    std::vector<Variant> out(m_origin.size());
    for (size_t c = 0; c < m_origin.size(); ++c)
        out[c] = m_origin[c].isEmpty() ? (c < fallback.size() ? fallback[c] : Variant(Null))
                                       : s->Column(int(c), m_names.Items(int(c)).DataType);
    return out;
}

void QueryCursor::CheckSourceUnchanged(std::int64_t src, const std::vector<Variant>& original,
                                       const QString& what)
{
    std::vector<Variant> now;
    try {
        now = ReadSource(src, original);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekRecordDeleted)
            throw;
        // Restates the deleted-record error with the action named, such as "edit" or "delete".
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Couldn't perform the %1 because another user deleted the record")
                .arg(what),
            dekRecordDeleted);
    }
    // Only source columns are compared, since computed values are not stored in the table.
    for (size_t c = 0; c < now.size() && c < original.size(); ++c)
        if (!m_origin[c].isEmpty() && !(now[c] == original[c]))
            throw EDatabaseError(
                QCoreApplication::translate(
                    "vyn::DB", "Couldn't perform the %1 because another user changed the record")
                    .arg(what),
                dekConflict);
}

// Overwrites columns c0 to cN of temp row row with the given values, in result order.
void QueryCursor::WriteTempRow(std::int64_t row, const std::vector<Variant>& values)
{
    QStringList sets;
    for (size_t c = 0; c < values.size(); ++c)
        sets << QStringLiteral("c%1=?").arg(c);
    StatementLease t = m_conn->Prepare(QStringLiteral("UPDATE temp.%1 SET %2 WHERE rowid=?")
                                           .arg(Quote(m_temp), sets.join(QLatin1Char(','))));
    for (size_t c = 0; c < values.size(); ++c)
        t->Bind(int(c) + 1, values[c], m_names.Items(int(c)).DataType);
    t->Bind(int(values.size()) + 1, Variant(static_cast<long long>(row)), ftInteger);
    t->Step();
}

} // namespace vyn::sqlite
