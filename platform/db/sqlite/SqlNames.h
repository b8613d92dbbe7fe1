#pragma once

// SQL as the engine's users write it: tokens, parameter names, and the names of table files in a
// query, which attach those files (under their base names) to the query's own connection.

#include "platform/db/Driver.h"
#include "platform/db/keyset/SqlText.h"
#include "platform/db/sqlite/Connection.h"

#include <QMap>
#include <memory>
#include <vector>

namespace vyn::sqlite {

using keyset::IsWord;
using keyset::SqlToken;
using keyset::Tokenize;

// The statement prepared over the tables it names: each table file it names is attached under
// its base name, "People.DB" written as "People", and the parameters bound by name.
class QueryConnection
{
public:
    QueryConnection(const QString& folder, const QString& sql,
                    const std::vector<TQueryParam>& params);

    static QString FirstLine(const QString& sql) { return keyset::FirstLine(sql); }

    std::unique_ptr<Statement> Prepare(const QString& sql);

    std::shared_ptr<Connection> Conn() const { return m_conn; }
    const QString& Sql() const { return m_sql; }
    const std::vector<SqlToken>& Tokens() const { return m_tokens; }
    // Schema and table of an attached file, by its base name.
    bool Attached(const QString& base, QString& table) const;

private:
    // Whether the name at token i may be a table file. A name before or after a dot is a
    // qualifier or a member ("main.X", "p.Name"), unless the dot begins ".DB"; a keyword or a
    // call names a file only where a table stands (so Order.DB does not capture ORDER BY, nor
    // Count.DB count(*)).
    bool NamesFile(size_t i) const;

    // Whether the keyword at token i qualifies a name after it ("Order.Name").
    bool Qualifies(size_t i) const;
    static bool IsKeyword(const SqlToken& t);

    void Attach(const QString& base, const QString& file);

    std::shared_ptr<Connection> m_conn;
    std::vector<SqlToken> m_tokens;
    std::vector<bool> m_tablePlaces;
    QString m_sql;
    QString m_label;
    std::vector<TQueryParam> m_params;
    QMap<QString, QString> m_attached;
    QStringList m_tableNames; // of the files attached, for messages
};

} // namespace vyn::sqlite
