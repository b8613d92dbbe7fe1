// Keyset navigation over a SQLite table; see KeysetCursor.h.

#include "platform/db/sqlite/KeysetCursor.h"

#include "platform/db/keyset/WriteBack.h"
#include "platform/db/sqlite/SearchIndex.h"
#include "platform/db/sqlite/Types.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstring>

namespace vyn::sqlite {

const keyset::Dialect& SqlDialect()
{
    // Built once on first call. Booleans are stored as 1 and 0. nullsSortFirst is true because
    // SQLite orders NULL before every other value in ascending order. %1 in caseInsensitive takes
    // the compared expression.
    static const keyset::Dialect dialect = [] {
        keyset::Dialect d;
        d.trueLiteral = QStringLiteral("1");
        d.falseLiteral = QStringLiteral("0");
        d.rowIdentity = QStringLiteral("rowid");
        d.caseInsensitive = QStringLiteral("%1 COLLATE NOCASE");
        d.nullsSortFirst = true;
        d.nullSafeEquals = true;
        return d;
    }();
    return dialect;
}

QString RowidAlias(const TFieldDefs& defs, const QString& label)
{
    // These are SQLite's three names for the row number, and a declared column with one of them
    // hides it, so the first undeclared name is used. For example, a table with a column "rowid"
    // gets "_rowid_".
    for (const char* alias : {"rowid", "_rowid_", "oid"})
        if (defs.IndexOf(QLatin1String(alias)) < 0)
            return QLatin1String(alias);
    throw EDatabaseError(
        QCoreApplication::translate(
            "vyn::DB", "'%1' has columns named rowid, _rowid_ and oid; it cannot be read")
            .arg(label),
        dekSql);
}

// --- The cursor ------------------------------------------------------------------------------

namespace {

// The sorted copy's own columns, beside the table's: the place in the order and the row.
const QString SortedPlace = QStringLiteral("\"__vyn_place\"");
// Quoted names with the __vyn_ prefix keep these columns apart from the table's own copied
// columns.
const QString SortedRow = QStringLiteral("\"__vyn_row\"");

} // namespace

KeysetCursor::KeysetCursor(std::shared_ptr<Connection> conn, QString label)
    : m_conn(std::move(conn)), m_label(std::move(label))
{
    // The counter gives each cursor its own table in the temp schema, which only its connection
    // sees. The names run "__vyn_o1", "__vyn_o2" and so on.
    static int serial = 0;
    m_sortedTable = QStringLiteral("temp.") + Quote(QStringLiteral("__vyn_o%1").arg(++serial));
}

KeysetCursor::~KeysetCursor()
{
    // Leaving the board first stops it from pointing at m_notices after this cursor is gone.
    if (m_watching)
        keyset::NoticeBoard::Leave(m_conn.get(), &m_notices);
    // The copy goes with its connection; one shared with others is left tidy.
    if (m_sorted.Made() && m_conn)
        sqlite3_exec(m_conn->Handle(),
                     (QStringLiteral("DROP TABLE IF EXISTS ") + m_sortedTable).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
}

namespace {

// The files whose changes this machine's file system reports (inotify and the like). Another
// machine's writes to a network share reach no such report here: its tables are asked instead.
QStringList ReportedFiles(sqlite3* db)
{
    // The variable forces polling: no file is reported, so only the data_version checks in
    // TakeChanges find changes.
    if (qEnvironmentVariableIsSet("VYN_AUTOREFRESH_POLL"))
        return {};
    // An in-memory or temporary database has no file name, and nothing to report.
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name)
        return {};
    const QString file = QString::fromUtf8(name);
    static const QStringList local = {"ext2", "ext3",  "ext4",  "xfs",      "btrfs",   "f2fs",
                                      "zfs",  "tmpfs", "jfs",   "reiserfs", "overlay", "apfs",
                                      "hfs",  "ntfs",  "ntfs3", "vfat",     "exfat"};
    // A file system not in the list, such as a network share, reports nothing here.
    if (!local.contains(QString::fromLatin1(QStorageInfo(file).fileSystemType())))
        return {};
    QStringList files{file};
    // The -wal file exists only in write-ahead mode, where commits change it rather than the main
    // file.
    if (QFileInfo::exists(file + QStringLiteral("-wal")))
        files << file + QStringLiteral("-wal");
    return files;
}

} // namespace

bool KeysetCursor::WatchChanges(bool On, QString&)
{
    // Calling with the current state changes nothing.
    if (On == m_watching)
        return true;
    m_watching = On;
    m_changeFiles.clear();
    if (On) {
        keyset::NoticeBoard::Join(m_conn.get(), &m_notices);
        // -1 marks the version unknown, so the first version TakeChanges reads is recorded without
        // announcing a change.
        if (!m_conn->DataVersion(m_dataVersion))
            m_dataVersion = -1;
        m_changeFiles = ReportedFiles(m_conn->Handle());
    } else {
        keyset::NoticeBoard::Leave(m_conn.get(), &m_notices);
        m_notices.Take();
    }
    return true;
}

TChangeNotice KeysetCursor::TakeChanges()
{
    if (!m_watching)
        return {};
    // A file locked by a writer right now is asked again at the next turn.
    std::int64_t version = 0;
    // A failed probe (file locked) leaves m_dataVersion unchanged for the next call. For example,
    // going from -1 to 5 only records 5, while going from 5 to 6 adds an unknown change.
    if (m_conn->DataVersion(version) && version != m_dataVersion) {
        if (m_dataVersion >= 0)
            m_notices.AddUnknown();
        m_dataVersion = version;
    }
    return m_notices.Take();
}

void KeysetCursor::Written(std::int64_t rowid)
{
    // Other cursors on this connection are told which row changed, by its rowid as text.
    keyset::NoticeBoard::Tell(m_conn.get(), &m_notices, QString::number(rowid));
}

void KeysetCursor::SetOrder(const TOrder& Fields)
{
    // The order is set first because the deferrable columns exclude sort columns and UpdateSorted
    // decides by the new order. The old copy is dropped last.
    m_seek.SetOrder(Fields);
    UpdateDeferrable();
    Refresh();
    UpdateSorted();
    ForgetSorted();
}

void KeysetCursor::Requery()
{
    Refresh();
    ForgetSorted();
}

void KeysetCursor::SetOrderIndexes(const TIndexDefs& indexes)
{
    RememberIndexes(indexes);
    UpdateSorted();
    ForgetSorted();
}

void KeysetCursor::RememberIndexes(const TIndexDefs& indexes)
{
    m_orderIndexes.Assign(indexes);
    m_indexesKnown = true;
}

void KeysetCursor::UpdateSorted()
{
    // Indexes are read lazily: only once an order is set and they are not yet known.
    // RememberIndexes records them so later calls skip the read.
    if (!m_indexesKnown && !m_seek.Sort().empty()) {
        TIndexDefs defs;
        GetIndexDefs(defs);
        RememberIndexes(defs);
    }
    // A sorted copy is needed only when no known index serves the order.
    m_sorted.SetNeeded(!keyset::IndexServes(m_orderIndexes, m_seek));
}

void KeysetCursor::ForgetSorted()
{
    m_sorted.Forget();
    // The read-ahead is dropped too, because its buffered keys may carry places from the copy
    // being dropped.
    m_ahead.Forget();
}

void KeysetCursor::EnsureSorted()
{
    // The copy stays valid until ForgetSorted.
    if (m_sorted.Made())
        return;
    BeforeSort();
    m_ahead.Forget();
    // Drops a copy left from an earlier order.
    m_conn->Exec(QStringLiteral("DROP TABLE IF EXISTS ") + m_sortedTable);
    // The place column is an INTEGER PRIMARY KEY, so it is the copy's row number. Rows inserted
    // into the new, empty table without it get 1, 2, 3 and so on in insert order.
    QStringList cols{SortedPlace + QStringLiteral(" INTEGER PRIMARY KEY"), SortedRow};
    cols += m_columns;
    if (!m_idColumn.isEmpty())
        cols << Quote(m_idColumn);
    m_conn->Exec(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(m_sortedTable, cols.join(QLatin1Char(','))));
    // The rows go in in the order, so their places count up from 1 along it.
    cols.removeFirst();
    Params params;
    const QString where = m_seek.RangeWhere(params);
    // The lean select gives NULL for deferrable columns, so the copy never holds them. FetchSorted
    // joins back to the table when every column is needed.
    StatementLease s = m_conn->Prepare(
        QStringLiteral("INSERT INTO %1 (%2) ").arg(m_sortedTable, cols.join(QLatin1Char(','))) +
        m_leanSelect + where + QStringLiteral(" ORDER BY ") + m_seek.OrderBy(true));
    BindAll(*s, params);
    // One step runs the whole INSERT … SELECT.
    s->Step();
    // The number of rows inserted is the record count that RecordCount and RecNo use.
    m_sorted.SetMade(sqlite3_changes64(m_conn->Handle()));
}

keyset::Place KeysetCursor::PlaceOf(const Key& k)
{
    EnsureSorted();
    const std::vector<keyset::Term>& sort = m_seek.Sort();
    QStringList terms;
    for (const keyset::Term& t : sort)
        terms << Quote(m_defs.Items(t.col).Name);
    terms << SortedRow;
    // The query gives the first copied row at or after a place, with its sort values and rowid.
    // The callback below reports that row to the copy's search, or false past the last place.
    const QString sql = QStringLiteral("SELECT %1,%2 FROM %3 WHERE %1>=? ORDER BY %1 LIMIT 1")
                            .arg(SortedPlace, terms.join(QLatin1Char(',')), m_sortedTable);
    return m_sorted.Find(
        k, TermValues(k), m_seek,
        [&](std::int64_t from, std::int64_t& place, std::vector<Variant>& values) {
            StatementLease s = m_conn->Prepare(sql);
            s->Bind(1, Variant(static_cast<long long>(from)), ftInteger);
            if (!s->Step())
                return false;
            place = s->Int(0);
            values.clear();
            for (size_t i = 0; i < sort.size(); ++i)
                values.push_back(s->Column(int(i) + 1, m_defs.Items(sort[i].col).DataType));
            // The rowid goes last, in the same layout TermValues builds for k.
            values.emplace_back(static_cast<long long>(s->Int(int(sort.size()) + 1)));
            return true;
        });
}

void KeysetCursor::Restamp(TCursorRecord& out)
{
    Key k;
    if (!DecodeKey(out.Key, k))
        return;
    const keyset::Place p = PlaceOf(k);
    // Nothing changes when the key has no exact row in the copy or already carries its place.
    if (!p.exact || k.place == p.at)
        return;
    m_sorted.Stamp(k, p.at);
    out.Key = EncodeKey(k);
}

bool KeysetCursor::FetchSorted(const Key* from, bool forward, TCursorRecord& out)
{
    // Without a start key the walk starts at an end, with a default place.
    const keyset::Place p = from ? PlaceOf(*from) : keyset::Place{};
    const bool readAll = m_ahead.ReadAll();
    // The join reads every column from the table itself. The lean form reads only the copy, with
    // deferrable columns as NULL.
    QString sql = readAll ? m_sortedJoin : m_sortedLean;
    if (from)
        sql +=
            QStringLiteral(" WHERE s.%1%2?")
                .arg(SortedPlace, forward ? QStringLiteral(">")
                                          : (p.exact ? QStringLiteral("<") : QStringLiteral("<=")));
    sql += QStringLiteral(" ORDER BY s.%1 %2 LIMIT ?")
               .arg(SortedPlace, forward ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    StatementLease s = m_conn->Prepare(sql);
    int n = 1;
    if (from)
        s->Bind(n++, Variant(static_cast<long long>(p.at)), ftInteger);
    s->Bind(n, Variant(m_ahead.Wanted()), ftInteger);
    // Both selects give the rowid at column 0, the fields from 1, then the id if any, and finally
    // the place. For example, 3 fields and no id put the place at column 4; with an id it is at 5.
    const int placeColumn = m_defs.Count() + (m_idColumn.isEmpty() ? 1 : 2);
    while (s->Step()) {
        TBookmark* key = nullptr;
        std::uint64_t* deferred = nullptr;
        Variant* row = m_ahead.Add(key, deferred);
        // Passing the place stamps it into each buffered key.
        ReadRowInto(*s, row, *key, *deferred, !readAll, s->Int(placeColumn));
    }
    return m_ahead.End(forward, out);
}

void KeysetCursor::SortedWritten(const Key& k, const std::vector<Variant>& original,
                                 const std::vector<Variant>* stored, TBookmark* key)
{
    // Without a made copy there is nothing to keep in step.
    if (!m_sorted.Made())
        return;
    // 0 means the key has no place in the copy.
    const std::int64_t place = m_sorted.PlaceOf(k);
    // The count of rows in the copy drops, and the gap in places is left as is.
    if (!stored && place) {
        // Deleted: gone from the walk, the places of the others kept.
        StatementLease s = m_conn->Prepare(
            QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_sortedTable, SortedPlace));
        s->Bind(1, Variant(static_cast<long long>(place)), ftInteger);
        s->Step();
        m_sorted.Deleted(place);
        return;
    }
    // The copy is rebuilt lazily, at the next sorted read.
    if (!stored || !place || keyset::SortValuesChanged(m_seek, original, *stored)) {
        // The record's place in the order may have changed: sorted again when next read.
        ForgetSorted();
        return;
    }
    // Kept its place: the copy holds what was stored, and the key its place.
    QStringList sets;
    // Deferrable columns are not kept in the copy, so they are not updated there. Columns from 64
    // on fall outside the mask and always are.
    for (int i = 0; i < m_defs.Count(); ++i)
        if (i >= 64 || !((m_deferrable >> i) & 1))
            sets << m_columns[i] + QStringLiteral("=?");
    if (!sets.isEmpty()) {
        StatementLease s =
            m_conn->Prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                                .arg(m_sortedTable, sets.join(QLatin1Char(',')), SortedPlace));
        int n = 1;
        for (int i = 0; i < m_defs.Count(); ++i)
            if (i >= 64 || !((m_deferrable >> i) & 1))
                s->Bind(n++, (*stored)[size_t(i)], m_defs.Items(i).DataType);
        // The place is bound last, to match the trailing "=?".
        s->Bind(n, Variant(static_cast<long long>(place)), ftInteger);
        s->Step();
    }
    Key stamped;
    if (key && DecodeKey(*key, stamped)) {
        // The caller's key is re-encoded with the record's unchanged place.
        m_sorted.Stamp(stamped, place);
        *key = EncodeKey(stamped);
    }
}

void KeysetCursor::AddIndex(const TIndexDef& Def)
{
    // A query cursor refuses index changes; ParadoxCursor overrides both methods.
    throw EDatabaseError(
        QCoreApplication::translate("vyn::DB", "'%1' is a query; index '%2' cannot be added")
            .arg(m_label, Def.Name),
        dekState);
}

void KeysetCursor::DeleteIndex(const QString& Name)
{
    throw EDatabaseError(
        QCoreApplication::translate("vyn::DB", "'%1' is a query; it has no index '%2'")
            .arg(m_label, Name),
        dekNotFound);
}

void KeysetCursor::SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values)
{
    // The same sequence as SetOrder. The range narrows the rows, so the copy is dropped.
    m_seek.SetRange(FieldNames, Values);
    Refresh();
    UpdateSorted();
    ForgetSorted();
}

bool KeysetCursor::Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                          TCursorRecord& Out)
{
    Params params;
    // The order, with LIMIT 1, picks the first match in the cursor's order.
    const QString conds = m_seek.LocateCondition(FieldNames, Values, params);
    QString sql = m_select;
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds;
    sql += QStringLiteral(" ORDER BY ") + m_seek.OrderBy(true) + QStringLiteral(" LIMIT 1");
    StatementLease s = m_conn->Prepare(sql);
    BindAll(*s, params);
    if (!s->Step())
        return false;
    ReadRow(*s, Out);
    // A record found in the table gets its place in the copy written into its key.
    if (m_sorted.Needed())
        Restamp(Out);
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
    m_ahead.KeyRead(KeyBytes);
    Key k;
    // FindRow looks a key up by its id column when both are present, otherwise by rowid.
    if (!DecodeKey(KeyBytes, k) || !FindRow(k, Out))
        return false;
    if (m_sorted.Needed()) {
        // A record of the copy keeps its place; another one is placed.
        if (const std::int64_t place = m_sorted.PlaceOf(k)) {
            Key found;
            if (DecodeKey(Out.Key, found)) {
                m_sorted.Stamp(found, place);
                Out.Key = EncodeKey(found);
            }
        } else {
            Restamp(Out);
        }
    }
    return true;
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
    // 2 from the copy's comparison means it cannot decide by places. Any other result stands.
    if (const int c = m_sorted.Compare(a, b); c != 2)
        return c;
    const size_t sorted = m_seek.Sort().size();
    // Only the terms that both keys and the current order have are compared, and ties fall to the
    // rowid. For example, equal sort values with rowids 3 and 7 give -1.
    for (size_t i = 0; i < a.sort.size() && i < b.sort.size() && i < sorted; ++i)
        if (const int c = m_seek.CompareTerm(i, a.sort[i], b.sort[i]))
            return c;
    return a.rowid < b.rowid ? -1 : (a.rowid > b.rowid ? 1 : 0);
}

int KeysetCursor::RecordCount()
{
    // With a copy, its row count is the answer and needs no query.
    if (m_sorted.Needed()) {
        EnsureSorted();
        return m_sorted.Count();
    }
    Params params;
    const QString where = m_seek.RangeWhere(params);
    // RangeWhere is appended as is, so it brings its own WHERE or is empty.
    StatementLease s =
        m_conn->Prepare(QStringLiteral("SELECT count(*) FROM %1").arg(m_tableRef) + where);
    BindAll(*s, params);
    return s->Step() ? int(s->Int(0)) : 0;
}

int KeysetCursor::RecNo(const TBookmark& KeyBytes)
{
    Key k;
    if (!DecodeKey(KeyBytes, k))
        return -1;
    if (m_sorted.Needed())
        return m_sorted.RecNo(PlaceOf(k));
    int before = 0;
    const std::vector<Variant> values = TermValues(k);
    // The segments cover every record before k in the order. Their counts add up, and the record
    // is the next one. For example, 3 records before it make it number 4.
    for (const keyset::Segment& seg : m_seek.Beyond(&values, false)) {
        StatementLease s = m_conn->Prepare(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(m_tableRef, seg.where));
        BindAll(*s, seg.params);
        before += s->Step() ? int(s->Int(0)) : 0;
    }
    return before + 1;
}

int KeysetCursor::RecNoFrom(const TBookmark& Known, int KnownRecNo, const TBookmark& KeyBytes)
{
    Key a, b;
    // -1 tells the caller this shortcut cannot answer.
    if (m_sorted.Needed() || KnownRecNo < 1 || !DecodeKey(Known, a) || !DecodeKey(KeyBytes, b))
        return -1;
    // direction < 0 means Known comes before KeyBytes.
    const int direction = CompareKeys(Known, KeyBytes);
    if (direction == 0)
        return KnownRecNo;
    // The records after the earlier of the two and before the later one: each condition on
    // the one side with each on the other, every pair bounded by the order's index.
    const std::vector<Variant> from = TermValues(direction < 0 ? a : b);
    const std::vector<Variant> to = TermValues(direction < 0 ? b : a);
    const std::vector<keyset::Segment> before = m_seek.Beyond(&to, false);
    int between = 0;
    // The condition on each side is split into segments, so every pairing is counted once and the
    // sum is the number of records strictly between.
    for (const keyset::Segment& after : m_seek.Beyond(&from, true))
        for (const keyset::Segment& upTo : before) {
            StatementLease s = m_conn->Prepare(
                QStringLiteral("SELECT count(*) FROM %1 WHERE (%2) AND (%3)")
                    .arg(m_tableRef, after.where, upTo.where));
            Params params = after.params;
            params.insert(params.end(), upTo.params.begin(), upTo.params.end());
            BindAll(*s, params);
            between += s->Step() ? int(s->Int(0)) : 0;
        }
    // For example, if Known is number 10 and 4 records lie between, a later key is 15 and an
    // earlier one is 5. A result below 1 gives -1.
    const int recNo = direction < 0 ? KnownRecNo + between + 1 : KnownRecNo - between - 1;
    return recNo >= 1 ? recNo : -1;
}

TBookmark KeysetCursor::Insert(std::vector<Variant>& Values)
{
    // Damage and read-only are checked before anything is prepared.
    CheckWritable();
    Refresh();
    Params params;
    const QString sql = keyset::InsertStatement(SqlDialect(), m_tableRef, m_defs, Values, params);
    // Read back before the commit: once committed, a failing read would report a post
    // that was in fact written.
    Transaction tx(*m_conn);
    {
        StatementLease s = m_conn->Prepare(sql);
        BindAll(*s, params);
        // A failing step throws, and the transaction's destructor then rolls the insert back.
        s->Step();
    }
    Key k;
    // The last insert rowid is per connection, and is read inside the same transaction as the
    // insert.
    k.rowid = sqlite3_last_insert_rowid(m_conn->Handle());
    const TBookmark key = ReadBack(k, Values);
    // AfterWrite runs inside the transaction, so whatever a subclass writes for it commits or
    // rolls back with the record.
    AfterWrite(WriteKind::Insert, k.rowid, nullptr, &Values);
    tx.Commit();
    // The new record shows where the order puts it.
    ForgetSorted();
    Written(k.rowid);
    return key;
}

TBookmark KeysetCursor::Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                               std::vector<Variant>& Values)
{
    CheckWritable();
    Refresh();
    // An undecodable key throws before any transaction begins.
    const Key k = Decode(KeyBytes);
    Transaction tx(*m_conn);
    // The check runs inside the transaction so the record cannot change between the check and the
    // write. A vanished record passes null.
    CheckUnchanged(k, Original, QStringLiteral("edit"));
    Params params;
    // Only the fields that differ from Original are set. With none, there is no UPDATE, but the
    // record is still read back.
    const QStringList sets = keyset::ChangedFields(SqlDialect(), m_defs, Original, Values, params);
    if (!sets.isEmpty()) {
        // The rowid goes last, to match the WHERE's "=?" that follows the SET values.
        params.push_back({Variant(static_cast<long long>(k.rowid)), ftInteger, 0});
        StatementLease s = m_conn->Prepare(
            keyset::UpdateStatement(m_tableRef, sets, m_rowid + QStringLiteral("=?")));
        BindAll(*s, params);
        s->Step();
    }
    // Values becomes what the engine actually stored.
    TBookmark key = ReadBack(k, Values);
    if (!sets.isEmpty())
        AfterWrite(WriteKind::Update, k.rowid, &Original, &Values);
    tx.Commit();
    // The copy is adjusted after the commit, so a failed write leaves it untouched.
    SortedWritten(k, Original, &Values, &key);
    Written(k.rowid);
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
        m_conn->Prepare(keyset::DeleteStatement(m_tableRef, m_rowid + QStringLiteral("=?")));
    s->Bind(1, Variant(static_cast<long long>(k.rowid)), ftInteger);
    s->Step();
    AfterWrite(WriteKind::Delete, k.rowid, &Original, nullptr);
    tx.Commit();
    // A null stored value takes the delete path in SortedWritten.
    SortedWritten(k, Original, nullptr, nullptr);
    Written(k.rowid);
}

void KeysetCursor::EmptyAll()
{
    CheckWritable();
    Refresh();
    Transaction tx(*m_conn);
    // There is no WHERE, so every row of the table goes, not only the rows within the cursor's
    // range.
    m_conn->Exec(QStringLiteral("DELETE FROM %1").arg(m_tableRef));
    AfterWrite(WriteKind::Empty, 0, nullptr, nullptr);
    tx.Commit();
    ForgetSorted();
    keyset::NoticeBoard::Tell(m_conn.get(), &m_notices, QString());
}

void KeysetCursor::StartTransaction()
{
    // A read-only cursor never starts a batch. Commit and Rollback then only clear the flag, since
    // no transaction is open.
    if (!ReadOnly())
        StartBatch(*m_conn);
}

void KeysetCursor::Commit()
{
    CommitBatch(*m_conn);
}

void KeysetCursor::Rollback()
{
    RollbackBatch(*m_conn);
    // Refreshed because the batch's writes have been undone.
    Refresh();
}

void KeysetCursor::FetchKeysWhere(const TBookmark& from, const QString& cond,
                                  const Params& condParams, int limit, std::vector<TBookmark>& out)
{
    Key k;
    if (!from.isEmpty() && !DecodeKey(from, k))
        return;
    const std::vector<Variant> values = from.isEmpty() ? std::vector<Variant>() : TermValues(k);
    std::vector<Variant> row(size_t(m_defs.Count()));
    for (const keyset::Segment& seg : m_seek.Beyond(from.isEmpty() ? nullptr : &values, true)) {
        // The count still wanted shrinks across segments. For example, a limit of 10 with 7 keys
        // already found asks the next segment for 3.
        const int want = limit - int(out.size());
        if (want <= 0)
            break;
        StatementLease s =
            m_conn->Prepare(m_leanSelect + QStringLiteral(" WHERE (") + seg.where +
                            QStringLiteral(") AND (") + cond + QStringLiteral(") ORDER BY ") +
                            m_seek.OrderBy(true) + QStringLiteral(" LIMIT ?"));
        BindAll(*s, seg.params);
        // Parameters are bound in this order: the segment's, then the condition's, then LIMIT. For
        // example, 2 segment values and 1 condition value bind the condition at 3 and the limit at
        // 4.
        for (size_t i = 0; i < condParams.size(); ++i)
            s->Bind(int(seg.params.size() + i) + 1, condParams[i].value, condParams[i].type);
        s->Bind(int(seg.params.size() + condParams.size()) + 1, Variant(want), ftInteger);
        while (s->Step()) {
            TBookmark key;
            std::uint64_t deferred = 0;
            // Deferrable columns are left unread because only the key is kept. The row buffer is
            // reused for each row.
            ReadRowInto(*s, row.data(), key, deferred, true);
            out.push_back(std::move(key));
        }
    }
}

void KeysetCursor::Configure(const QString& tableRef, const TFieldDefs& defs,
                             const QString& idColumn)
{
    m_tableRef = tableRef;
    m_defs.Assign(defs);
    m_idColumn = idColumn;
    m_columns.clear();
    for (int i = 0; i < m_defs.Count(); ++i)
        m_columns << Quote(m_defs.Items(i).Name);
    QStringList names = m_columns;
    if (!idColumn.isEmpty())
        names << Quote(idColumn);
    // Throws when all three row-number names are taken by columns.
    m_rowid = RowidAlias(m_defs, m_label);
    // %4 puts the rowid first, so ReadRowInto finds it at column 0. Fields A and B of table T give
    // SELECT rowid,"A","B" FROM "T".
    m_select = QStringLiteral("SELECT %4%1%2 FROM %3")
                   .arg(names.isEmpty() ? QString() : QStringLiteral(","),
                        names.join(QLatin1Char(',')), tableRef, m_rowid);
    // SQLite's collations apply to a column of any type, and any column may hold a null.
    m_seek.Configure(m_label, m_defs,
                     std::vector<keyset::ColumnTraits>(size_t(m_defs.Count()), {true, true, true}),
                     {keyset::Term{-1, false, false, false}}, m_rowid);
    m_ahead.SetColumns(size_t(m_defs.Count()));
    UpdateDeferrable();
    UpdateSorted();
    ForgetSorted();
}

bool KeysetCursor::FindRow(const Key& k, TCursorRecord& out)
{
    // The id column is used when both the cursor and the key have one; it is bound as a blob.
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
    // The record is read back inside the writer's transaction. If it is missing, the error is
    // dekRecordDeleted and the transaction rolls back.
    if (!FetchRowid(k.rowid, stored))
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1': the record cannot be read back")
                .arg(m_label),
            dekRecordDeleted);
    values = stored.Values;
    return stored.Key;
}

Key KeysetCursor::Decode(const TBookmark& bytes) const
{
    Key k;
    if (!DecodeKey(bytes, k))
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1': invalid record key").arg(m_label),
            dekNotFound);
    return k;
}

void KeysetCursor::CheckWritable() const
{
    // Damage is checked first, so a damaged file reports its damage even when it is also
    // read-only.
    m_conn->CheckUndamaged();
    if (ReadOnly())
        throw keyset::ReadOnlyError(m_label);
}

void KeysetCursor::CheckUnchanged(const Key& k, const std::vector<Variant>& original,
                                  const QString& what)
{
    TCursorRecord now;
    const bool found = FetchRowid(k.rowid, now);
    keyset::CheckUnchanged(found ? &now.Values : nullptr, original, what);
}

void KeysetCursor::BindAll(Statement& s, const Params& params)
{
    // SQLite numbers parameters from 1.
    for (size_t i = 0; i < params.size(); ++i)
        s.Bind(int(i) + 1, params[i].value, params[i].type);
}

std::vector<Variant> KeysetCursor::TermValues(const Key& k)
{
    std::vector<Variant> values = k.sort;
    values.emplace_back(static_cast<long long>(k.rowid));
    return values;
}

void KeysetCursor::UpdateDeferrable()
{
    m_deferrable = 0;
    // Bit i stands for column i, so columns from 64 on are never deferred. Only memo, formatted
    // memo, blob and graphic columns are deferrable.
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
    for (const keyset::Term& c : m_seek.Sort())
        if (c.col < 64)
            m_deferrable &= ~(std::uint64_t(1) << c.col);
    // A batch that leaves them unread does not even ask the engine for them.
    QStringList names;
    // A NULL literal keeps every later column at the same position as in m_select.
    for (int i = 0; i < m_defs.Count(); ++i)
        names << (i < 64 && ((m_deferrable >> i) & 1) ? QStringLiteral("NULL")
                                                      : Quote(m_defs.Items(i).Name));
    if (!m_idColumn.isEmpty())
        names << Quote(m_idColumn);
    m_leanSelect = QStringLiteral("SELECT %4%1%2 FROM %3")
                       .arg(names.isEmpty() ? QString() : QStringLiteral(","),
                            names.join(QLatin1Char(',')), m_tableRef, m_rowid);
    // The same from the sorted copy, and every column from the table joined to it, each with
    // the record's place.
    QStringList lean{QStringLiteral("s.") + SortedRow}, all{QStringLiteral("t.") + m_rowid};
    for (int i = 0; i < m_columns.size(); ++i) {
        lean << (i < 64 && ((m_deferrable >> i) & 1) ? QStringLiteral("NULL")
                                                     : QStringLiteral("s.") + m_columns[i]);
        all << QStringLiteral("t.") + m_columns[i];
    }
    if (!m_idColumn.isEmpty()) {
        lean << QStringLiteral("s.") + Quote(m_idColumn);
        all << QStringLiteral("t.") + Quote(m_idColumn);
    }
    lean << QStringLiteral("s.") + SortedPlace;
    all << QStringLiteral("s.") + SortedPlace;
    m_sortedLean =
        QStringLiteral("SELECT %1 FROM %2 AS s").arg(lean.join(QLatin1Char(',')), m_sortedTable);
    // In SQLite, CROSS JOIN fixes the copy as the outer loop, so rows come in place order and each
    // table row is looked up by rowid.
    m_sortedJoin =
        QStringLiteral("SELECT %1 FROM %2 AS s CROSS JOIN %3 AS t ON t.%4=s.%5")
            .arg(all.join(QLatin1Char(',')), m_sortedTable, m_tableRef, m_rowid, SortedRow);
}

void KeysetCursor::ReadRow(const Statement& s, TCursorRecord& out, bool defer) const
{
    out.Values.resize(size_t(m_defs.Count()));
    ReadRowInto(s, out.Values.data(), out.Key, out.Deferred, defer);
}

void KeysetCursor::ReadRowInto(const Statement& s, Variant* values, TBookmark& key,
                               std::uint64_t& deferred, bool defer, std::int64_t place) const
{
    Key k;
    // Column 0 is the rowid in every select built here.
    k.rowid = s.Int(0);
    // The mask left on the record tells which columns stayed unread. It is 0 when everything was
    // read.
    deferred = defer ? m_deferrable : 0;
    for (int i = 0; i < m_defs.Count(); ++i)
        if (i >= 64 || !((deferred >> i) & 1))
            values[i] = s.Column(i + 1, m_defs.Items(i).DataType);
    // Sort columns are never deferred, so these values are always filled.
    for (const keyset::Term& c : m_seek.Sort())
        k.sort.push_back(values[c.col]);
    if (!m_idColumn.isEmpty())
        k.id = s.Column(m_defs.Count() + 1, ftBlob).ToBytes();
    // 0 means the row did not come from the copy.
    if (place)
        m_sorted.Stamp(k, place);
    key = EncodeKey(k);
}

bool KeysetCursor::Fetch(const TBookmark& from, bool forward, TCursorRecord& out)
{
    // A record already buffered by the read-ahead is served without a query.
    if (m_ahead.Serve(from, forward, out))
        return true;
    Key k;
    // An undecodable key ends the walk instead of throwing.
    if (!from.isEmpty() && !DecodeKey(from, k))
        return false;
    if (m_sorted.Needed()) {
        EnsureSorted();
        m_ahead.Begin(from, forward, m_deferrable != 0);
        return FetchSorted(from.isEmpty() ? nullptr : &k, forward, out);
    }
    m_ahead.Begin(from, forward, m_deferrable != 0);
    const std::vector<Variant> values = from.isEmpty() ? std::vector<Variant>() : TermValues(k);
    const bool readAll = m_ahead.ReadAll();
    // Each segment is one WHERE piece past the start in the walk's direction. The loop stops once
    // the read-ahead wants no more.
    for (const keyset::Segment& seg : m_seek.Beyond(from.isEmpty() ? nullptr : &values, forward)) {
        const int want = m_ahead.Wanted();
        if (want <= 0)
            break;
        const QString sql = (readAll ? m_select : m_leanSelect) + QStringLiteral(" WHERE ") +
                            seg.where + QStringLiteral(" ORDER BY ") + m_seek.OrderBy(forward) +
                            QStringLiteral(" LIMIT ?");
        StatementLease s = m_conn->Prepare(sql);
        BindAll(*s, seg.params);
        s->Bind(int(seg.params.size()) + 1, Variant(want), ftInteger);
        while (s->Step()) {
            TBookmark* key = nullptr;
            std::uint64_t* deferred = nullptr;
            Variant* row = m_ahead.Add(key, deferred);
            ReadRowInto(*s, row, *key, *deferred, !readAll);
        }
    }
    return m_ahead.End(forward, out);
}

// --- The cursor over a table file ------------------------------------------------------------

QString IndexedColumns(const TIndexDef& def, const TFieldDefs& fields, const QString& label)
{
    QStringList cols;
    for (const QString& name : def.FieldList()) {
        const TFieldDef& f = IndexedField(def, fields, name, label);
        QString col = Quote(f.Name);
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
    // Throws unless the file holds exactly one user table.
    m_table = SoleTable(*m_conn, label);
    Configure(Quote(m_table), ReadColumns(*m_conn, QString(), m_table));
    IndexesUnknown();
    // Built after Configure because it takes the configured m_defs.
    m_search = std::make_unique<TableSearchIndex>(*m_conn, label, m_table, m_defs, RowidName());
}

ParadoxCursor::~ParadoxCursor() = default;

QStringList ParadoxCursor::SearchIndexFields()
{
    return m_search->Fields();
}

void ParadoxCursor::SetSearchIndex(const QString& Field, bool On)
{
    Refresh();
    m_search->Set(Field, On);
}

int ParadoxCursor::PrepareSearchIndex(const QString& Field, int BudgetMs)
{
    return m_search->Prepare(Field, BudgetMs);
}

bool ParadoxCursor::SearchCandidates(const QString& Field, const QString& FoldedText,
                                     const TBookmark& From, int Limit, std::vector<TBookmark>& Out,
                                     int& Consecutive)
{
    QString cond;
    Params params;
    // Text the index cannot answer returns false, so the caller searches some other way.
    if (!keyset::IndexCanAnswer(FoldedText))
        return false;
    try {
        if (!m_search->CandidateCondition(Field, FoldedText, cond, params))
            return false;
        FetchKeysWhere(From, cond, params, Limit, Out);
        // The records that follow From, whatever they hold: where the candidates are the same,
        // the caller steps to them instead of jumping.
        std::vector<TBookmark> next;
        if (!Out.empty())
            FetchKeysWhere(From, QStringLiteral("1"), {}, int(Out.size()), next);
        Consecutive = 0;
        // This counts the leading candidates that are simply the next records. For example,
        // candidates k1, k2, k5 against next k1, k2, k3 give 2.
        while (size_t(Consecutive) < next.size() &&
               next[size_t(Consecutive)] == Out[size_t(Consecutive)])
            ++Consecutive;
    } catch (const EDatabaseError& e) {
        // Lock errors propagate. Any other failure marks the search index damaged and reports no
        // answer.
        if (e.Kind() == dekLocked)
            throw;
        m_search->Damaged(e);
        Out.clear();
        return false;
    }
    return true;
}

void ParadoxCursor::AfterWrite(WriteKind kind, std::int64_t rowid,
                               const std::vector<Variant>* original,
                               const std::vector<Variant>* values)
{
    m_search->AfterWrite(kind, rowid, original, values);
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
        // In table_info, column 5 is the column's position in the primary key (0 when outside it),
        // column 1 the name and column 2 the declared type.
        while (info->Step())
            if (info->Int(5) > 0) {
                pk << info->Column(1, ftString).ToString();
                type = info->Column(2, ftString).ToString().trimmed().toUpper();
            }
        // Only a single-column key declared INTEGER is SQLite's row number, and it is listed as an
        // unnamed primary, unique index. INT or BIGINT does not qualify.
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
        // In index_list, column 1 is the name, column 2 the unique flag and column 3 the origin,
        // where "pk" marks a primary key constraint.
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
            // In index_xinfo, column 5 is the key flag, column 1 the table column (negative for
            // none), column 2 the name, column 3 descending and column 4 the collation.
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
    // Recorded so UpdateSorted can decide without reading the indexes again.
    RememberIndexes(Defs);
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
        // A unique index over duplicate records fails as a key violation, which is raised again
        // naming the index and keeping the engine's code and text.
        m_conn->Exec(sql);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Table '%1': records share a key of unique index '%2'; it was not made")
                .arg(m_label, Def.Name),
            dekKeyViolation, nullptr, e.NativeCode(), e.NativeText());
    }
    tx.Commit();
    TIndexDefs now;
    GetIndexDefs(now);
    // The indexes are re-read so the order can use the new index and drop its sorted copy.
    SetOrderIndexes(now);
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
    TIndexDefs left;
    GetIndexDefs(left);
    SetOrderIndexes(left);
}

TBookmark ParadoxCursor::Insert(std::vector<Variant>& Values)
{
    try {
        return KeysetCursor::Insert(Values);
    } catch (const EDatabaseError& e) {
        if (e.Kind() != dekKeyViolation)
            throw;
        // KeyViolation always throws, so control never leaves the catch.
        KeyViolation(e, Values, nullptr);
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
        // The record's own rowid is excluded so it cannot count as the other holder of its values.
        const Key own = Decode(KeyBytes);
        KeyViolation(e, Values, &own);
    }
}

void ParadoxCursor::KeyViolation(const EDatabaseError& e, const std::vector<Variant>& values,
                                 const Key* own)
{
    // The unique index (or primary key) of which another record holds the posted values, by
    // the index's own comparison; nulls never match.
    TIndexDefs defs;
    GetIndexDefs(defs);
    // The predicate checks whether another record holds the posted values under index d.
    const TIndexDef* index = keyset::ViolatedIndex(defs, [&](const TIndexDef& d) {
        QStringList conds;
        Params params;
        for (const QString& name : d.FieldList()) {
            const int col = m_defs.IndexOf(name);
            // An index naming a field the cursor lacks is not the one violated.
            if (col < 0 || size_t(col) >= values.size())
                return false;
            QString c = Quote(m_defs.Items(col).Name);
            // A case-insensitive index compares with NOCASE, as the index itself does.
            if (d.IsCaseInsensitive(name))
                c += QStringLiteral(" COLLATE NOCASE");
            conds << c + QStringLiteral("=?");
            params.push_back({values[size_t(col)], m_defs.Items(col).DataType, 0});
        }
        if (own) {
            conds << RowidName() + QStringLiteral("<>?");
            keyset::Param other;
            other.value = Variant(static_cast<long long>(own->rowid));
            other.type = ftInteger;
            params.push_back(std::move(other));
        }
        StatementLease s =
            m_conn->Prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                                .arg(Quote(m_table), conds.join(QStringLiteral(" AND "))));
        BindAll(*s, params);
        return s->Step();
    });
    EDatabaseError error =
        index ? KeyViolationOf(*index, m_label)
              : EDatabaseError(
                    QCoreApplication::translate(
                        "vyn::DB", "Key violation: table '%1' already has a record with this key")
                        .arg(m_label),
                    dekKeyViolation);
    // The engine's own code and text stay with the specific error.
    error.SetNative(e.NativeCode(), e.NativeText());
    throw error;
}

QString ParadoxCursor::SoleTable(Connection& c, const QString& label, const QString& schema)
{
    // A schema name reads an attached database's catalogue.
    const QString master = schema.isEmpty() ? QStringLiteral("sqlite_master")
                                            : Quote(schema) + QStringLiteral(".sqlite_master");
    StatementLease s = c.Prepare(
        QStringLiteral(
            "SELECT name FROM %1 WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
            "AND name NOT LIKE 'vyn$%'")
            .arg(master));
    QStringList tables;
    while (s->Step())
        tables << s->Column(0, ftString).ToString();
    if (tables.size() != 1)
        throw EDatabaseError(
            tables.isEmpty()
                ? QCoreApplication::translate("vyn::DB", "'%1' holds no table").arg(label)
                : QCoreApplication::translate("vyn::DB", "'%1' holds more than one table")
                      .arg(label),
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
        // A positive position in the primary key marks the column as part of it.
        const bool pk = info->Int(5) > 0;
        pkCount += pk ? 1 : 0;
        cols.push_back(ParseColumn(info->Column(1, ftString).ToString(),
                                   info->Column(2, ftString).ToString(), info->Int(3) != 0, pk));
    }
    TFieldDefs defs;
    for (TFieldDef& d : cols) {
        // An auto-increment type stands only for a sole key column. A column of a multi-column key
        // becomes a plain integer.
        if (d.DataType == ftAutoInc && pkCount != 1)
            d.DataType = ftInteger;
        // Only string fields carry a size; the others get 0.
        defs.Add(d.Name, d.DataType, d.DataType == ftString ? d.Size : 0, d.Required);
    }
    return defs;
}

} // namespace vyn::sqlite
