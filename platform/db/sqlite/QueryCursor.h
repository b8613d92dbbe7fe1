#pragma once

// A query's result: run once into a temporary table of the query's connection and walked like a
// table; a live result of a simple query over one table writes back to that table.

#include "platform/db/sqlite/KeysetCursor.h"
#include "platform/db/sqlite/SqlNames.h"

namespace vyn::sqlite {

// The result of a query, kept in a temporary table of its connection so that it is walked like
// a table. A live result writes back to its one source table by the source's rowid.
class QueryCursor : public KeysetCursor
{
public:
    QueryCursor(const QString& folder, const QString& sql, const std::vector<TQueryParam>& params,
                bool live);

    void GetFieldDefs(TFieldDefs& Defs) override { Defs.Assign(m_names); }
    bool ReadOnly() const override { return !m_live; }

    TBookmark Insert(std::vector<Variant>& Values) override;

    TBookmark Update(const TBookmark& KeyBytes, const std::vector<Variant>& Original,
                     std::vector<Variant>& Values) override;

    void Delete(const TBookmark& KeyBytes, const std::vector<Variant>& Original) override;

protected:
    // A record that has gone from the result is looked for by its identity only; its old row
    // number still gives its place.
    bool FindRow(const Key& k, TCursorRecord& out) override;

private:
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
    QString m_temp;
    QString m_sourceSchema, m_sourceTable, m_sourceAlias;
    QString m_sourceRowid = QStringLiteral("rowid");
    std::vector<QString> m_origin; // source column of each result column, or ""
    TFieldDefs m_names;
    bool m_live = false;
};

} // namespace vyn::sqlite
