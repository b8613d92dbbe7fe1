#pragma once

// A server table walked by keyset: the records in the order of the sort columns and then the
// table's key, read a batch at a time by conditions on the last record's values (never by row
// offsets), and written back only when no other user changed them meanwhile. An order that no
// index serves is sorted once into a temporary table of each record's terms and place, walked by
// place and joined to the table for the records as they are now (see keyset/Sorted.h).

#include "platform/db/Driver.h"
#include "platform/db/keyset/ReadAhead.h"
#include "platform/db/keyset/Seek.h"
#include "platform/db/keyset/Sorted.h"
#include "platform/db/postgres/Connection.h"

#include <memory>

namespace vyn::postgres {

class ServerSearchIndex;

class TableCursor : public TTableCursor
{
public:
    // Raises EDatabaseError (dekNotFound) when the table does not exist.
    TableCursor(std::shared_ptr<Connection> conn, const QString& tableName, bool readOnly);
    ~TableCursor() override;

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_defs); }
    // A table without a primary key or a unique index over required fields cannot tell its
    // records apart, so it is read-only.
    bool ReadOnly() const override { return m_readOnly || m_keyCols.empty(); }
    // A record's position is a count on the server after every jump.
    bool Sequenced() const override { return false; }
    void SetOrder(const TOrder& Fields) override;

    void GetIndexDefs(TIndexDefs& Defs) override;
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
    void Refresh() override { m_ahead.Forget(); }
    void Requery() override;

    void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) override;
    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override;

    void EmptyAll();

    QStringList SearchIndexFields() override;
    void SetSearchIndex(const QString& Field, bool On) override;
    int PrepareSearchIndex(const QString& Field, int BudgetMs) override;
    bool SearchCandidates(const QString& Field, const QString& FoldedText, const TBookmark& From,
                          int Limit, std::vector<TBookmark>& Out, int& Consecutive) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // Changes come as the server's notices on the table's channel, sent by its triggers.
    bool WatchChanges(bool On, QString& Why) override;
    TChangeNotice TakeChanges() override;
    int ChangeSocket() const override { return m_watching ? m_conn->Socket() : -1; }

    // The key of a record with these values (one per field), as the cursor's keys are made.
    TBookmark KeyOf(const std::vector<Variant>& values) const;

    // Index columns as the server's CREATE INDEX lists them.
    static QString IndexedColumns(const TIndexDef& def, const TFieldDefs& fields,
                                  const QString& label);
    // The server's name of an index of a table: index names are unique per schema there.
    static QString ServerIndexName(const QString& table, const QString& name);

private:
    void ReadRow(const Result& r, int row, TCursorRecord& out) const;
    // Place: where the record stands in the sorted copy (0: not read from it).
    void ReadRowInto(const Result& r, int row, Variant* values, TBookmark& key,
                     std::int64_t place = 0) const;
    std::vector<Variant> DecodeKey(const TBookmark& bytes) const;
    bool Fetch(const TBookmark& from, bool forward, TCursorRecord& out);
    void CheckWritable() const;
    // Locks the record and fails unless it still holds the values it was read with.
    void CheckUnchanged(const std::vector<Variant>& key, const std::vector<Variant>& original,
                        const QString& what);
    [[noreturn]] void KeyViolation(const EDatabaseError& e);
    Result Exec(const QString& sql, const keyset::Params& params = {});

    void RememberIndexes(const TIndexDefs& indexes);
    // The order sorted once: whether it is needed, its copy, a key's place in it, the walk.
    void UpdateSorted();
    void ForgetSorted();
    void EnsureSorted();
    keyset::Place PlaceOf(const keyset::Key& k);
    bool FetchSorted(const keyset::Key* from, bool forward, TCursorRecord& out);
    // A record read by its key or found: given its place in the copy.
    void Restamp(const TBookmark& from, TCursorRecord& out);

    std::shared_ptr<Connection> m_conn;
    QString m_label;
    QString m_table;
    QString m_ref; // "schema"."table"
    TFieldDefs m_defs;
    std::vector<int> m_keyCols; // empty: walked by ctid, read-only
    bool m_readOnly = false;
    QString m_select;
    QString m_returning; // the fields, as a statement returns them
    keyset::Seek m_seek{SqlDialect()};
    keyset::ReadAhead m_ahead;
    TIndexDefs m_orderIndexes;
    bool m_indexesKnown = false;
    keyset::SortedOnce m_sorted;
    QString m_sortedTable;
    int m_sortedEpoch = -1;
    QString m_sortedWalk; // the table's columns joined to the copy, with the place
    std::unique_ptr<ServerSearchIndex> m_search;
    keyset::NoticeQueue m_notices;
    QString m_channel; // while watching
    bool m_watching = false;
};

// A table's change notices: a row trigger (and one for TRUNCATE) that sends each changed row's
// key fields on the table's channel ("vyn_" and the table's oid); their names are
// vyn_notify_row and vyn_notify_truncate, the function they run vyn_notify_change() in the
// table's schema. Made with the table; added on open to a table made before, where the user may.
void AddNoticeTriggers(Connection& conn, const QString& tableRef, const QStringList& keyFields,
                       const QString& label);
bool HasNoticeTriggers(Connection& conn, const QString& tableRef, const QString& label);

} // namespace vyn::postgres
