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
#include "platform/db/sqlite/Connection.h"

#include <memory>
#include <vector>

namespace vyn::sqlite {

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
// columns and then rowid.
class KeysetCursor : public TTableCursor
{
public:
    KeysetCursor(std::shared_ptr<Connection> conn, QString label);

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

    TBookmark Insert(std::vector<Variant>& Values) override;

    TBookmark Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override;

    void Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original) override;

    void EmptyAll();

    void Refresh() override { m_ahead.Forget(); }

    // Changes other connections commit to the file show in its data_version; cursors of this
    // program that share the connection tell each other of their writes.
    ~KeysetCursor() override;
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

    bool FetchRowid(std::int64_t rowid, TCursorRecord& out);

    TBookmark ReadBack(const Key& k, std::vector<Variant>& values);

    Key Decode(const TBookmark& bytes) const;

    void CheckWritable() const;

    // Fails unless the record still holds the values it was read with.
    void CheckUnchanged(const Key& k, const std::vector<Variant>& original, const QString& what);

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
    void ReadRowInto(const Statement& s, Variant* values, TBookmark& key, std::uint64_t& deferred,
                     bool defer) const;
    void UpdateDeferrable();
    // The values of a key's terms: its sort values, then its row.
    static std::vector<Variant> TermValues(const Key& k);

    // Serves sequential moves from the records read ahead; reads a batch when they run out.
    bool Fetch(const TBookmark& from, bool forward, TCursorRecord& out);

    QString m_tableRef;
    QString m_select;
    QString m_leanSelect; // the same without the columns a batch leaves unread
    QString m_rowid = QStringLiteral("rowid");
    QString m_idColumn;
    keyset::Seek m_seek{SqlDialect()};
    std::uint64_t m_deferrable = 0; // the columns a batch leaves unread
    keyset::ReadAhead m_ahead;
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

    // The name of the one table a file (or an attached schema) holds.
    static QString SoleTable(Connection& c, const QString& label,
                             const QString& schema = QString());

    static TFieldDefs ReadColumns(Connection& c, const QString& schema, const QString& table);

private:
    // A key violation raised again naming the unique index (or primary key) that another
    // record (not own) holds the posted values of.
    [[noreturn]] void KeyViolation(const EDatabaseError& e, const std::vector<Variant>& values,
                                   const Key* own);

    QString m_table;
};

} // namespace vyn::sqlite
