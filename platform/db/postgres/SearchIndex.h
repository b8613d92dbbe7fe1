#pragma once

// The search index of a server table (platform/db/keyset/SearchIndex.h), in the table's schema:
//   "vyn$search"           the indexed fields of the schema's tables (the setting);
//   "vyn$marks_<table>"    the keys of records changed since they were indexed, written by the
//                          triggers "vyn$marks_insdel" and "vyn$marks_upd" through the function
//                          "vyn$mark_<table>", so any writer keeps them;
//   "vyn$text_<table>"     each record's folded text by its key, one column per field, each
//                          with a pg_trgm GIN index that LIKE '%text%' uses.
// Tables whose records are told apart by one key field only. Where pg_trgm cannot be created,
// the log says so and searches walk the records.

#include "platform/db/keyset/SearchIndex.h"
#include "platform/db/keyset/Seek.h"
#include "platform/db/postgres/Connection.h"

#include <QStringList>
#include <memory>

namespace vyn::postgres {

class Transaction;

class ServerSearchIndex : public keyset::SearchIndexStore
{
public:
    // Key: the field that tells the records apart.
    ServerSearchIndex(Connection& conn, const QString& label, const QString& schema,
                      const QString& table, const TFieldDefs& defs, int key);
    ~ServerSearchIndex() override;

    QStringList Fields() const { return m_fields; }
    void Set(const QString& field, bool on);
    int Prepare(const QString& field, int budgetMs);
    bool CandidateCondition(const QString& field, const QString& folded, QString& cond,
                            keyset::Params& params) const;
    void Damaged(const EDatabaseError& e);
    // Inside the write's transaction: the record's key, and its values after the write (none
    // for a delete; Original none for an insert).
    void AfterWrite(const Variant& key, const std::vector<Variant>* original,
                    const std::vector<Variant>* values);
    void AfterEmpty();
    bool Active() const { return !m_fields.isEmpty(); }

    // keyset::SearchIndexStore
    std::vector<Variant> Marked(int Limit) override;
    int MarkedCount() override;
    bool ReadMemos(const Variant& Id, std::vector<Variant>& Memos) override;
    void Write(const Variant& Id, const std::vector<QString>* Texts) override;
    void BeginBatch() override;
    void CommitBatch() override;

private:
    Result Run(const QString& sql, const keyset::Params& params = {});
    void Load();
    bool Whole();
    // pg_trgm is there (made when it can be): its schema is known.
    bool TrgmReady();
    void Reset();
    void DropSideObjects();
    QString Name(const QString& part) const;
    std::vector<int> Columns() const;

    Connection& m_conn;
    QString m_label;
    QString m_schema;
    QString m_table;
    TFieldDefs m_defs;
    int m_key;
    QString m_keyType;
    QStringList m_fields;
    bool m_damaged = false;
    bool m_noTrgm = false; // said once in the log
    QString m_trgmSchema;
    std::unique_ptr<Transaction> m_batch;
};

} // namespace vyn::postgres
