// SQL names and attaching; see SqlNames.h.

#include "platform/db/sqlite/SqlNames.h"

#include "platform/db/sqlite/KeysetCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace vyn::sqlite {

QueryConnection::QueryConnection(const QString& folder, const QString& sql,
                                 const std::vector<TQueryParam>& params)
    : m_conn(std::make_shared<Connection>(QStringLiteral(":memory:"), false, true, FirstLine(sql)))
{
    m_conn->SetTables({});
    m_tokens = Tokenize(sql, SqlDialect());
    m_tablePlaces = keyset::TablePlaces(m_tokens);
    // Keys are upper-cased so file lookups ignore case; Orders.db is stored under ORDERS.
    QMap<QString, QString> files; // upper-case base name -> file
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files))
        if (fi.suffix().compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0)
            files.insert(fi.completeBaseName().toUpper(), fi.absoluteFilePath());

    // Rewrite the names, and attach what they name.
    QString rewritten;
    // copied is how far the original text has been copied into rewritten; the text between
    // rewritten tokens goes over unchanged.
    int copied = 0;
    for (size_t i = 0; i < m_tokens.size(); ++i) {
        const SqlToken& t = m_tokens[i];
        if (t.kind != SqlToken::Word && t.kind != SqlToken::Quoted)
            continue;
        if (!NamesFile(i)) {
            // A table named like a keyword qualifies a column ("Order.Name") quoted.
            if (Qualifies(i) && files.contains(t.text.toUpper())) {
                rewritten += sql.mid(copied, t.begin - copied) + Quote(t.text);
                copied = t.end;
            }
            continue;
        }
        QString base = t.text;
        int end = t.end;
        // A quoted "Orders.db" loses its suffix. A word followed by a dot and DB takes all three
        // tokens, and i += 2 skips the dot and DB.
        if (t.kind == SqlToken::Quoted &&
            base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive)) {
            base.chop(3);
        } else if (t.kind == SqlToken::Word && i + 2 < m_tokens.size() &&
                   m_tokens[i + 1].text == QLatin1String(".") && IsWord(m_tokens[i + 2], "DB") &&
                   files.contains(base.toUpper())) {
            end = m_tokens[i + 2].end;
            i += 2;
        }
        const auto file = files.constFind(base.toUpper());
        // A name that matches no file in the folder stays as written.
        if (file == files.constEnd())
            continue;
        Attach(base, file.value());
        rewritten += sql.mid(copied, t.begin - copied) + Quote(base);
        copied = end;
    }
    rewritten += sql.mid(copied);
    m_sql = rewritten;
    m_label = FirstLine(sql);
    m_params = params;
}

std::unique_ptr<Statement> QueryConnection::Prepare(const QString& sql)
{
    auto st = std::make_unique<Statement>(m_conn->Handle(), sql, m_label, m_conn.get());
    // Parameters are numbered from 1 and bound by name, ignoring case. An unnamed ? or a value
    // never assigned throws rather than running unbound.
    for (int i = 1; i <= st->ParamCount(); ++i) {
        const QString name = st->ParamName(i);
        auto it = std::find_if(m_params.begin(), m_params.end(), [&](const TQueryParam& p) {
            return p.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (name.isEmpty() || it == m_params.end() || it->Value.IsUnassigned())
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB", "No value for parameter '%1'")
                    .arg(name.isEmpty() ? QStringLiteral("?") : name),
                dekSql);
        st->Bind(i, it->Value, ftUnknown);
    }
    return st;
}

bool QueryConnection::Attached(const QString& base, QString& table) const
{
    auto it = m_attached.constFind(base.toUpper());
    if (it == m_attached.constEnd())
        return false;
    table = it.value();
    return true;
}

bool QueryConnection::NamesFile(size_t i) const
{
    const SqlToken& t = m_tokens[i];
    auto symbol = [this](size_t j, const char* text) {
        return j < m_tokens.size() && m_tokens[j].kind == SqlToken::Symbol &&
               m_tokens[j].text == QLatin1String(text);
    };
    // A word after a dot is a column or member, never a file.
    if (i > 0 && symbol(i - 1, "."))
        return false;
    // A word before a dot qualifies something, unless DB follows the dot (the Orders.DB form).
    if (symbol(i + 1, ".") && !(i + 2 < m_tokens.size() && IsWord(m_tokens[i + 2], "DB")))
        return false;
    if (t.kind == SqlToken::Quoted || m_tablePlaces[i])
        return true;
    // Elsewhere a call ("count(*)") or a keyword is never a file.
    return !symbol(i + 1, "(") && !IsKeyword(t);
}

bool QueryConnection::IsKeyword(const SqlToken& t)
{
    const QByteArray word = t.text.toUtf8();
    return t.kind == SqlToken::Word && sqlite3_keyword_check(word.constData(), int(word.size()));
}

bool QueryConnection::Qualifies(size_t i) const
{
    // The dot must touch the keyword: Order.Name qualifies, Order .Name does not, and neither does
    // a keyword that follows a dot.
    return IsKeyword(m_tokens[i]) && i + 2 < m_tokens.size() &&
           keyset::IsSymbol(m_tokens[i + 1], ".") && m_tokens[i + 1].begin == m_tokens[i].end &&
           !(i > 0 && keyset::IsSymbol(m_tokens[i - 1], "."));
}

void QueryConnection::Attach(const QString& base, const QString& file)
{
    // A file named again in the query is attached once.
    if (m_attached.contains(base.toUpper()))
        return;
    if (m_attached.size() >= 10)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "A query can reach at most 10 tables"), dekSql);
    // Attaching reads the file, so it may find it locked already.
    m_tableNames << QFileInfo(file).completeBaseName();
    // The connection is told the table names before ATTACH reads the file.
    m_conn->SetTables(m_tableNames);
    StatementLease s = m_conn->Prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(Quote(base)));
    s->Bind(1, Variant(file), ftString);
    s->Step();
    const QString table = ParadoxCursor::SoleTable(*m_conn, base, base);
    m_attached.insert(base.toUpper(), table);
    // When the attached file's table has a different name from the base, a temporary view named
    // after the base lets the query's plain name reach it.
    if (table.compare(base, Qt::CaseInsensitive) != 0)
        m_conn->Exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3")
                         .arg(Quote(base), Quote(base), Quote(table)));
}

} // namespace vyn::sqlite
