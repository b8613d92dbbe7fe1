#pragma once

// A server table walked by keyset: the records in the order of the sort columns and then the
// table's key, read a batch at a time by conditions on the last record's values (never by row
// offsets), and written back only when no other user changed them meanwhile.

#include "platform/db/Driver.h"
#include "platform/db/postgres/Connection.h"

#include <deque>
#include <memory>

namespace vyn::postgres {

// "People.DB" names the server table "People".
QString ServerTableName(const QString& tableName);

class TableCursor : public TTableCursor
{
public:
    // Raises EDatabaseError (dekNotFound) when the table does not exist.
    TableCursor(std::shared_ptr<Connection> conn, const QString& tableName, bool readOnly);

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
    void Refresh() override
    {
        m_ahead.clear();
        m_aheadFrom.clear();
    }

    void SetRange(const QStringList& FieldNames, const std::vector<Variant>& Values) override;
    bool Locate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                TCursorRecord& Out) override;

    void EmptyAll();

    // The key of a record with these values (one per field), as the cursor's keys are made.
    TBookmark KeyOf(const std::vector<Variant>& values) const;

    // Index columns as the server's CREATE INDEX lists them.
    static QString IndexedColumns(const TIndexDef& def, const TFieldDefs& fields,
                                  const QString& label);
    // The server's name of an index of a table: index names are unique per schema there.
    static QString ServerIndexName(const QString& table, const QString& name);

private:
    // A column of the order: a field, or the row's physical place for a table without a key.
    struct Term
    {
        int col; // -1: ctid
        bool desc;
        bool nocase;
        bool nullable;
    };
    QString TermExpr(const Term& t) const;
    QString TermParam(const Term& t) const;
    Param TermBind(const Term& t, const Variant& v) const;
    std::vector<Term> Terms() const;

    std::vector<int> Columns(const QStringList& names, const QString& what) const;
    QString OrderBy(bool forward) const;
    void RangeCondition(QStringList& conds, Params& params) const;
    struct Segment
    {
        QString where;
        Params params;
    };
    std::vector<Segment> Beyond(const std::vector<Variant>* key, bool after) const;

    void ReadRow(const Result& r, int row, TCursorRecord& out) const;
    std::vector<Variant> DecodeKey(const TBookmark& bytes) const;
    // The condition that names the record of a key, and its values.
    QString KeyCondition(const std::vector<Variant>& key, Params& params) const;
    bool Fetch(const TBookmark& from, bool forward, TCursorRecord& out);
    void CheckWritable() const;
    // Locks the record and fails unless it still holds the values it was read with.
    void CheckUnchanged(const std::vector<Variant>& key, const std::vector<Variant>& original,
                        const QString& what);
    [[noreturn]] void KeyViolation(const EDatabaseError& e);
    Result Exec(const QString& sql, const Params& params = {});

    std::shared_ptr<Connection> m_conn;
    QString m_label;
    QString m_table;
    QString m_ref; // "schema"."table"
    TFieldDefs m_defs;
    std::vector<bool> m_text;     // compared as text
    std::vector<bool> m_collateC; // the column compares in byte order already
    std::vector<bool> m_nullable;
    std::vector<int> m_keyCols; // empty: walked by ctid, read-only
    bool m_readOnly = false;
    QString m_select;
    std::vector<Term> m_sort;
    std::vector<int> m_rangeCols;
    std::vector<Variant> m_rangeVals;
    std::deque<TCursorRecord> m_ahead;
    TBookmark m_aheadFrom;
    bool m_aheadForward = true;
    int m_batch = 0;
};

} // namespace vyn::postgres
