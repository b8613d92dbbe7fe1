#pragma once

// Keyset navigation over a SQLite table: a record's key (its row, its place in the order and, for
// a query's result, the source record it came from) kept in a bookmark; the cursor that walks
// the records in the chosen order and range a batch at a time, never all at once, and writes
// them back, refusing to overwrite another user's change; and the cursor over a table file.

#include "platform/db/Driver.h"
#include "platform/db/keyset/ChangeNotice.h"
#include "platform/db/keyset/Key.h"
#include "platform/db/keyset/ReadAhead.h"
#include "platform/db/keyset/Seek.h"
#include "platform/db/keyset/Sorted.h"
#include "platform/db/sqlite/Connection.h"

#include <memory>
#include <vector>

namespace vyn::sqlite {

class TableSearchIndex;

using keyset::AppendVariant;
using keyset::DecodeKey;
using keyset::DecodeRowid;
using keyset::EncodeKey;
using keyset::EncodeRowid;
using keyset::Key;
using keyset::MaxReadAheadRows;
using keyset::Params;
using keyset::ReadAheadRows;
using keyset::TakeVariant;

// How SQLite's SQL differs: NOCASE, rowid, 1 and 0, nulls sorting first, "IS ?".
const keyset::Dialect& SqlDialect();

// A name for the table's own row number that none of its columns hides.
QString RowidAlias(const TFieldDefs& defs, const QString& label);

// Keyset navigation over one table of a connection: the records in the order of the sort
// columns and then rowid. An order that no index serves is sorted once into a copy of the
// records' row numbers and the columns a batch reads (see keyset/Sorted.h), walked by place.
class KeysetCursor : public TTableCursor
{
public:
    enum class WriteKind { Insert, Update, Delete, Empty };

    KeysetCursor(std::shared_ptr<Connection> conn, QString label);
    ~KeysetCursor() override;

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_defs); }
    bool ReadOnly() const override { return m_conn->ReadOnly(); }

    void SetOrder(const TOrder& Fields) override;

    // A query's result has no indexes; a table's cursor reads and changes its table's.
    void GetIndexDefs(TIndexDefs& Defs) override { Defs.Clear(); }
    void AddIndex(const TIndexDef& Def) override;
    void DeleteIndex(const QString& Name) override;

    void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) override;

    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override;

    bool FetchNext(const TBookmark& From, TCursorRecord& Out) override;
    bool FetchPrior(const TBookmark& From, TCursorRecord& Out) override;

    bool FetchKey(const TBookmark& KeyBytes, TCursorRecord& Out) override;

    bool KeyExists(const TBookmark& KeyBytes) override;

    int CompareKeys(const TBookmark& A, const TBookmark& B) override;

    int RecordCount() override;

    int RecNo(const TBookmark& KeyBytes) override;
    int RecNoFrom(const TBookmark& Known, int KnownRecNo, const TBookmark& KeyBytes) override;

    TBookmark Insert(std::vector<Variant>& Values) override;

    TBookmark Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override;

    void Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original) override;

    void EmptyAll();

    void Refresh() override { m_ahead.Forget(); }
    void Requery() override;

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;

    // Changes other connections commit to the file show in its data_version; cursors of this
    // program that share the connection tell each other of their writes.
    bool WatchChanges(bool On, QString& Why) override;
    TChangeNotice TakeChanges() override;
    // The table's file (and its write-ahead log, when it has one) on a file system of this
    // machine, which reports their changes; none on a network share (asked at every turn), or
    // when VYN_AUTOREFRESH_POLL is set.
    QStringList ChangeFiles() const override { return m_watching ? m_changeFiles : QStringList(); }

protected:
    // The table the cursor walks ("schema"."name"), its columns, and whether its rows carry an
    // identity column after them.
    void Configure(const QString& tableRef, const TFieldDefs& defs,
                   const QString& idColumn = QString());

    virtual bool FindRow(const Key& k, TCursorRecord& out);
    // Called before the records are sorted into their copy.
    virtual void BeforeSort() {}
    // The indexes that may serve an order (none: every order but the natural one is sorted);
    // when not known yet, GetIndexDefs tells them as an order first needs them.
    void SetOrderIndexes(const TIndexDefs& indexes);
    void RememberIndexes(const TIndexDefs& indexes);
    void IndexesUnknown() { m_indexesKnown = false; }
    // The next read sorts an order no index serves again (after writes that move records).
    void ForgetSorted();
    // The order is one no index serves, walked in its sorted copy.
    bool SortedOrder() const { return m_sorted.Needed(); }

    bool FetchRowid(std::int64_t rowid, TCursorRecord& out);

    TBookmark ReadBack(const Key& k, std::vector<Variant>& values);

    Key Decode(const TBookmark& bytes) const;

    void CheckWritable() const;

    // Fails unless the record still holds the values it was read with.
    void CheckUnchanged(const Key& k, const std::vector<Variant>& original, const QString& what);

    // What a table keeps beside its records (a search index) follows each write, inside the
    // write's transaction: the record's row before it was written (none for an insert) and its
    // values after (none for a delete). EmptyAll: every row (rowid 0, no values).
    virtual void AfterWrite(WriteKind /*kind*/, std::int64_t /*rowid*/,
                            const std::vector<Variant>* /*original*/,
                            const std::vector<Variant>* /*values*/)
    {}

    // The keys of up to limit records after from (empty: the start) in the order and range
    // that also meet cond (its values bound after the cursor's own).
    void FetchKeysWhere(const TBookmark& from, const QString& cond, const Params& condParams,
                        int limit, std::vector<TBookmark>& out);

    static void BindAll(Statement& s, const Params& params);
    // Tells the other watching cursors of the connection that this one wrote the row.
    void Written(std::int64_t rowid);
    // The name the cursor's statements give the table's row number.
    const QString& RowidName() const { return m_rowid; }

    std::shared_ptr<Connection> m_conn;
    QString m_label;
    TFieldDefs m_defs;

private:
    // Defer: leave the large columns (memos, blobs) unread, as a batch read does.
    void ReadRow(const Statement& s, TCursorRecord& out, bool defer = false) const;
    // The same into storage of the caller's: values for every column, the key, the unread.
    // Place: where the record stands in the sorted copy (0: not read from it).
    void ReadRowInto(const Statement& s, Variant* values, TBookmark& key, std::uint64_t& deferred,
                     bool defer, std::int64_t place = 0) const;
    void UpdateDeferrable();
    // The values of a key's terms: its sort values, then its row.
    static std::vector<Variant> TermValues(const Key& k);

    // Serves sequential moves from the records read ahead; reads a batch when they run out.
    bool Fetch(const TBookmark& from, bool forward, TCursorRecord& out);

    // The order sorted once: its copy made when needed, a key's place in it, the walk by place
    // and a record read by its key given its place again.
    void UpdateSorted();
    void EnsureSorted();
    keyset::Place PlaceOf(const Key& k);
    bool FetchSorted(const Key* from, bool forward, TCursorRecord& out);
    void Restamp(TCursorRecord& out);
    // After the cursor's own write of a record (gone: deleted).
    void SortedWritten(const Key& k, const std::vector<Variant>& original,
                       const std::vector<Variant>* stored, TBookmark* key);

    QString m_tableRef;
    QString m_select;
    QString m_leanSelect; // the same without the columns a batch leaves unread
    QString m_rowid = QStringLiteral("rowid");
    QString m_idColumn;
    keyset::Seek m_seek{SqlDialect()};
    std::uint64_t m_deferrable = 0; // the columns a batch leaves unread
    keyset::ReadAhead m_ahead;
    QStringList m_columns; // the table's columns, quoted
    TIndexDefs m_orderIndexes;
    bool m_indexesKnown = true;
    keyset::SortedOnce m_sorted;
    QString m_sortedTable;
    QString m_sortedLean, m_sortedJoin; // the copy's columns as a batch reads them; all, joined
    keyset::NoticeQueue m_notices;
    bool m_watching = false;
    std::int64_t m_dataVersion = -1; // -1: not read yet
    QStringList m_changeFiles;
};

// An index's fields as SQLite lists them, each with its collation and direction; raises
// EDatabaseError for a field the table does not have.
QString IndexedColumns(const TIndexDef& def, const TFieldDefs& fields, const QString& label);

// The one table of a table file, with its indexes.
class ParadoxCursor : public KeysetCursor
{
public:
    ParadoxCursor(const QString& path, const QString& label, bool readOnly);

    void GetIndexDefs(TIndexDefs& Defs) override;
    void AddIndex(const TIndexDef& Def) override;
    void DeleteIndex(const QString& Name) override;
    TBookmark Insert(std::vector<Variant>& Values) override;
    TBookmark Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override;

    QStringList SearchIndexFields() override;
    void SetSearchIndex(const QString& Field, bool On) override;
    int PrepareSearchIndex(const QString& Field, int BudgetMs) override;
    bool SearchCandidates(const QString& Field, const QString& FoldedText, const TBookmark& From,
                          int Limit, std::vector<TBookmark>& Out, int& Consecutive) override;

    ~ParadoxCursor() override;

    // The name of the one table a file (or an attached schema) holds.
    static QString SoleTable(Connection& c, const QString& label,
                             const QString& schema = QString());

    static TFieldDefs ReadColumns(Connection& c, const QString& schema, const QString& table);

private:
    // A key violation raised again naming the unique index (or primary key) that another
    // record (not own) holds the posted values of.
    [[noreturn]] void KeyViolation(const EDatabaseError& e, const std::vector<Variant>& values,
                                   const Key* own);

protected:
    void AfterWrite(WriteKind kind, std::int64_t rowid, const std::vector<Variant>* original,
                    const std::vector<Variant>* values) override;

private:
    QString m_table;
    std::unique_ptr<TableSearchIndex> m_search;
};

} // namespace vyn::sqlite
