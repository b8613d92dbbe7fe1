#pragma once

// A query's result on the server: a scrollable server-side cursor read a batch at a time, so a
// large result is never held whole; a live result of a query over one table writes back to that
// table by its key, through the table's own cursor and its checks.

#include "platform/db/postgres/TableCursor.h"

#include <map>
#include <set>

namespace vyn::postgres {

// The statement as the server takes it: ":Name" parameters become bound ones (each use bound
// again), "People.DB" names the table "People", and names written without quotes find the
// tables and columns whose names have capitals.
struct ServerSql
{
    QString sql;
    Params params;
    QStringList tables; // the tables it names, as the server has them
};
ServerSql Rewrite(Connection& conn, const QString& sql, const std::vector<TQueryParam>& params);
// Runs a statement of the user's (label: its first line); a lock it waits for in vain names the
// tables it reaches.
Result ExecStatement(Connection& conn, const QString& sql, const Params& params,
                     const QString& label, const QStringList& tables);

class QueryCursor : public TTableCursor
{
public:
    QueryCursor(std::shared_ptr<Connection> conn, const QString& sql,
                const std::vector<TQueryParam>& params, bool live);
    ~QueryCursor() override;

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_defs); }
    bool ReadOnly() const override { return !m_source; }
    // The position is the key; the total is known once the cursor is declared.
    bool Sequenced() const override { return true; }
    void SetOrder(const TOrder& Fields) override;

    void GetIndexDefs(TIndexDefs& Defs) override { Defs.Clear(); }
    void AddIndex(const TIndexDef& Def) override;
    void DeleteIndex(const QString& Name) override;

    bool FetchNext(const TBookmark& From, TCursorRecord& Out) override;
    bool FetchPrior(const TBookmark& From, TCursorRecord& Out) override;
    bool FetchKey(const TBookmark& Key, TCursorRecord& Out) override;
    bool KeyExists(const TBookmark& Key) override;
    int CompareKeys(const TBookmark& A, const TBookmark& B) override;
    int RecordCount() override;
    int RecNo(const TBookmark& Key) override;

    TBookmark Insert(std::vector<Variant>& Values) override;
    TBookmark Update(const TBookmark& Key, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override;
    void Delete(const TBookmark& Key, const std::vector<Variant>& Original) override;
    void Refresh() override { m_window.clear(); }
    // A result is read once: it does not follow its tables (a query re-runs to see changes).
    bool WatchChanges(bool On, QString& Why) override
    {
        Why = On ? keyset::ResultNotWatched() : QString();
        return !On;
    }

    void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) override;
    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override;

private:
    // (Re)opens the server's cursor over the query in the current order and range.
    void Declare();
    void EnsureDeclared();
    // The record at a 1-based place of the result, reading a batch around it when needed.
    bool Row(qint64 pos, bool forward, TCursorRecord& out);
    bool Step(const TBookmark& from, bool forward, TCursorRecord& out);
    qint64 Position(const TBookmark& key) const;
    TBookmark MakeKey(qint64 pos, const std::vector<Variant>& values) const;
    qint64 Total();
    // The source table's record for a result row: its key, and all its columns with the
    // result's values put in.
    TBookmark SourceKey(const std::vector<Variant>& values) const;
    std::vector<Variant> ToSource(const std::vector<Variant>& now,
                                  const std::vector<Variant>& values) const;
    std::vector<Variant> FromSource(const std::vector<Variant>& stored,
                                    const std::vector<Variant>& fallback) const;
    void CheckWritable() const;

    std::shared_ptr<Connection> m_conn;
    QString m_label;
    ServerSql m_query;
    QString m_name; // of the server's cursor
    int m_epoch = -1;
    TFieldDefs m_defs;
    qint64 m_total = -1;
    std::map<qint64, std::vector<Variant>> m_window;

    // Live: the source table's cursor, and the source column of each result column (-1: none).
    std::unique_ptr<TableCursor> m_source;
    TFieldDefs m_sourceDefs;
    std::vector<int> m_origin;
    std::map<qint64, std::vector<Variant>> m_changed;
    std::set<qint64> m_deleted;
    std::vector<std::vector<Variant>> m_added; // after the last row of the result

    TOrder m_order;
    QStringList m_rangeFields;
    std::vector<Variant> m_rangeValues;
};

} // namespace vyn::postgres
