#pragma once

// A query's result, read from its running statement as the records are asked for; kept in a
// temporary table of the query's connection (on disk, so memory stays small however large the
// result) to be walked like a table only once the program goes back further than the last
// records read; a live result of a simple query over one table writes back to that table.

#include "platform/db/sqlite/KeysetCursor.h"
#include "platform/db/sqlite/SqlNames.h"

#include <deque>

namespace vyn::sqlite {

// The result of a query. The statement runs only as far as the records asked for (the first
// ones show before the rest are computed). A walk forwards reads straight from it, keeping only
// the last records read; a move back past those, a search (Locate), an order or a write spills
// the result into a temporary table of its connection (the records before those kept come
// from a second run of the statement, which, while the first still runs and holds its tables'
// read lock, gives the same records), walked like a table from then on. RecordCount counts with
// a second run. While the statement runs it holds its tables' read lock: a write of this program
// to those tables first has the open results read to their ends, so it does not wait for them.
// A live result writes back to its one source table by the source's rowid.
class QueryCursor : public KeysetCursor
{
public:
    QueryCursor(const QString& folder, const QString& sql, const std::vector<TQueryParam>& params,
                bool live);
    ~QueryCursor() override;

    bool FetchNext(const TBookmark& From, TCursorRecord& Out) override;
    bool FetchPrior(const TBookmark& From, TCursorRecord& Out) override;
    bool FetchKey(const TBookmark& KeyBytes, TCursorRecord& Out) override;
    int RecordCount() override;
    int RecNo(const TBookmark& KeyBytes) override;
    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override;

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_names); }
    bool ReadOnly() const override { return !m_live; }
    // A result is read once: it does not follow its tables (a query re-runs to see changes).
    bool WatchChanges(bool On, QString& Why) override;
    // Counting reads the whole result, which showing the first records never waits for.
    bool Sequenced() const override { return false; }

    TBookmark Insert(std::vector<Variant>& Values) override;

    TBookmark Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override;

    void Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original) override;

protected:
    // The record at its row when it is still there, else wherever its identity is.
    bool FindRow(const Key& k, TCursorRecord& out) override;
    void BeforeSort() override { Spool(-1); }

private:
    // Runs the statement on until the result holds `rows` records (all: -1) or it ends, which
    // gives back its read lock. Spills the result first.
    void Spool(std::int64_t rows);
    // Reading straight from the statement: whether it serves, and the record after (before) the
    // row `from` names (0: the start or end); the row read last, or kept, by its number.
    bool Streams() const { return m_streaming && !SortedOrder(); }
    bool StreamFetch(std::int64_t from, bool forward, TCursorRecord& out, bool& spill);
    bool Kept(std::int64_t row, TCursorRecord& out) const;
    bool StepStream();
    // The rows read so far into the temporary table; from then on the result is walked there.
    void Spill();
    void InsertRow(Statement& ins, const Statement& from);
    // Reads every open result of this program to its end, but the one of `waiting`'s.
    static void ReleaseReadLocks(sqlite3* waiting);
    static std::vector<QueryCursor*>& OpenResults();
    void EnsureIdIndex();

    // The one table a simple query reads (no joins, grouping or set operations), or "".
    QString SingleSource();

    QString SourceRef() const;

    std::int64_t SourceRowid(const Key& k) const;

    // The source record's values for the result's columns (computed ones keep theirs).
    std::vector<Variant> ReadSource(std::int64_t src, const std::vector<Variant>& fallback);

    void CheckSourceUnchanged(std::int64_t src, const std::vector<Variant>& original,
                              const QString& what);

    void WriteTempRow(std::int64_t row, const std::vector<Variant>& values);

    QueryConnection m_query;
    QString m_select; // the statement as it runs (carrying the source's rowid)
    std::unique_ptr<Statement> m_running;
    bool m_streaming = true;
    std::int64_t m_read = 0;          // rows read from the statement while streaming
    bool m_ended = false;             // the statement gave its last row while streaming
    std::deque<TCursorRecord> m_kept; // the last rows read, up to m_read
    QByteArray m_keyBuffer;
    int m_firstColumn = 0; // 1 when the statement carries the source's rowid first
    std::int64_t m_spooled = 0;
    bool m_idIndexed = false;
    QString m_insert;
    QString m_temp;
    QString m_sourceSchema, m_sourceTable, m_sourceAlias;
    QString m_sourceRowid = QStringLiteral("rowid");
    std::vector<QString> m_origin; // source column of each result column, or ""
    TFieldDefs m_names;
    bool m_live = false;
};

} // namespace vyn::sqlite
