#pragma once

// The search index of a table file (platform/db/keyset/SearchIndex.h) in the file itself:
//   "vyn$search"  the indexed fields, each with its column of the text table (the setting);
//   "vyn$marks"   the rows changed since they were indexed, written by plain triggers
//                 ("vyn$marks_ins", "_upd", "_del") so any writer keeps them;
//   "vyn$text"    an FTS5 table, trigram tokenizer, holding each row's folded text (rowid: the
//                 table's row).
// Every name starts with "vyn$", which the table listings pass over. A SQLite without FTS5 can
// still write the file: the triggers touch only the plain marks table.

#include "platform/db/keyset/SearchIndex.h"
#include "platform/db/sqlite/Connection.h"
#include "platform/db/sqlite/KeysetCursor.h"

#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace vyn::sqlite {

class TableSearchIndex : public keyset::SearchIndexStore
{
public:
    TableSearchIndex(Connection& conn, const QString& label, const QString& table,
                     const TFieldDefs& defs, const QString& rowid);
    ~TableSearchIndex() override;

    // The prefix of the side objects' names; a table listing passes them over.
    static QString Prefix() { return QStringLiteral("vyn$"); }

    QStringList Fields() const { return m_fields; }
    void Set(const QString& field, bool on);
    // See TTableCursor::PrepareSearchIndex.
    int Prepare(const QString& field, int budgetMs);
    // The condition on the table's rows that selects the field's candidates, with its value;
    // false when the index does not hold the field.
    bool CandidateCondition(const QString& field, const QString& folded, QString& cond,
                            keyset::Params& params) const;
    // A candidate query failed inside the index: it is made again before it is trusted.
    void Damaged(const EDatabaseError& e);

    // Inside the write's transaction (KeysetCursor::AfterWrite).
    void AfterWrite(KeysetCursor::WriteKind kind, std::int64_t rowid,
                    const std::vector<Variant>* original, const std::vector<Variant>* values);

    // keyset::SearchIndexStore
    std::vector<Variant> Marked(int Limit) override;
    int MarkedCount() override;
    bool ReadMemos(const Variant& Id, std::vector<Variant>& Memos) override;
    void Write(const Variant& Id, const std::vector<QString>* Texts) override;
    void BeginBatch() override;
    void CommitBatch() override;

private:
    int PrepareAfresh(const QString& field, int budgetMs);
    void Load();
    bool Whole();
    // Drops the side objects but the setting and makes them again for the fields set, every
    // row marked (the index is then made a batch at a time by the searches that need it).
    void Reset();
    void DropSideObjects();
    QStringList TriggerSql() const;
    QString TextTableSql() const;
    std::vector<int> Columns() const;
    void WriteText(std::int64_t rowid, const std::vector<QString>& texts);
    // Whether many of the table's records hold the phrase (the last few texts asked remembered).
    bool Dense(int column, const Variant& phrase) const;

    Connection& m_conn;
    QString m_label;
    QString m_table;
    TFieldDefs m_defs;
    QString m_rowid;
    QStringList m_fields; // in the text table's column order
    bool m_damaged = false;
    // Found whole with no marks at these versions of the file.
    bool m_ready = false;
    std::int64_t m_schemaSeen = -1;
    std::int64_t m_dataSeen = -1;
    bool m_noFts = false; // the engine lacks FTS5 (said once in the log)
    std::unique_ptr<Transaction> m_batch;
    mutable std::vector<std::pair<QString, bool>> m_density;
};

} // namespace vyn::sqlite
