#pragma once

// Keyset navigation over a SQLite table: a record's key (its row, its place in the order and, for
// a query's result, the source record it came from) kept in a bookmark; the cursor that walks
// the records in the chosen order and range a batch at a time, never all at once, and writes
// them back, refusing to overwrite another user's change; and the cursor over a table file.

#include "platform/db/Driver.h"
#include "platform/db/sqlite/Connection.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace vyn::sqlite {

// rowid is the record's position in the cursor's own table (for a query: its row in the
// result); id, when set, names the record independently of that position (for a query: the
// source record), so a key survives the query being run again.
struct Key
{
    std::int64_t rowid = 0;
    std::vector<Variant> sort;
    QByteArray id;
};

// A value written to (read from) the bytes of a key or an identity.
void AppendVariant(QByteArray& out, const Variant& v);
bool TakeVariant(const char*& p, const char* end, Variant& v);
QByteArray EncodeKey(const Key& k);
// False for bytes that are not a key.
bool DecodeKey(const QByteArray& bytes, Key& k);
// A source record's rowid as a result row's identity.
QByteArray EncodeRowid(std::int64_t rowid);
std::int64_t DecodeRowid(const QByteArray& bytes);

// Records read in one go when moving on: at first, and at most as a walk goes on.
inline constexpr int ReadAheadRows = 64;
inline constexpr int MaxReadAheadRows = 512;

// Values to bind, in order, with the field type each is bound as.
using Params = std::vector<std::pair<Variant, TFieldType>>;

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

    void Refresh() override { m_ahead.Clear(); }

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

    std::shared_ptr<Connection> m_conn;
    QString m_label;
    TFieldDefs m_defs;

private:
    std::vector<int> Columns(const QStringList& names, const QString& what) const;

    static int CompareValues(const Variant& a, const Variant& b, bool nocase);

    // A sort column as compared and ordered: its name, with NOCASE when asked.
    QString SortExpr(size_t i) const;

    QString OrderBy(bool forward) const;

    void RangeCondition(QStringList& conds, Params& params) const;

    struct Segment
    {
        QString where;
        Params params;
    };
    // The records after (before) the key in the order, within the range, as conditions to run
    // one after the other. Each one bounds the first sort column from the key on, so that an
    // index on the order seeks to the key instead of scanning to it; nulls (which sort first)
    // get a condition of their own.
    std::vector<Segment> Beyond(const Key* k, bool after) const;

    // Defer: leave the large columns (memos, blobs) unread, as a batch read does.
    void ReadRow(const Statement& s, TCursorRecord& out, bool defer = false) const;
    // The same into storage of the caller's: values for every column, the key, the unread.
    void ReadRowInto(const Statement& s, Variant* values, TBookmark& key, std::uint64_t& deferred,
                     bool defer) const;
    void UpdateDeferrable();

    // Serves sequential moves from the records read ahead; reads a batch when they run out.
    bool Fetch(const TBookmark& from, bool forward, TCursorRecord& out);

    QString m_tableRef;
    QString m_select;
    QString m_leanSelect; // the same without the columns a batch leaves unread
    QString m_rowid = QStringLiteral("rowid");
    QString m_idColumn;
    struct SortCol
    {
        int col;
        bool desc;
        bool nocase;
    };
    std::vector<SortCol> m_sort;
    std::vector<int> m_rangeCols;
    std::vector<Variant> m_rangeVals;
    std::uint64_t m_deferrable = 0; // the columns a batch leaves unread
    // Records read one by one since the last batch; when the program reads most of a batch's
    // memos anyway, later batches read them with the rest.
    int m_keyReads = 0;
    int m_served = 0; // records served from the current batch
    bool m_readAll = false;
    int m_batch = ReadAheadRows;
    // The records read ahead, flat and kept from batch to batch, so that moving on allocates
    // nothing but the values themselves: record i's values are values[i * columns ...].
    struct Ahead
    {
        std::vector<TBookmark> keys;
        std::vector<Variant> values;
        std::vector<std::uint64_t> deferred;
        size_t next = 0;
        size_t Size() const { return keys.size() - next; }
        void Clear()
        {
            keys.clear();
            values.clear();
            deferred.clear();
            next = 0;
        }
    };
    // Hands out the next record read ahead.
    void Serve(TCursorRecord& out);
    Ahead m_ahead;
    TBookmark m_aheadFrom;
    bool m_aheadForward = true;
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
    // A key violation raised again naming the unique index (or primary key) it broke.
    [[noreturn]] void KeyViolation(const EDatabaseError& e);

    QString m_table;
};

} // namespace vyn::sqlite
