// SQL text of every engine; see SqlText.h.

#include "platform/db/keyset/SqlText.h"

#include "platform/db/Driver.h"

namespace vyn::keyset {

std::vector<SqlToken> Tokenize(const QString& sql)
{
    std::vector<SqlToken> out;
    const int n = int(sql.size());
    int i = 0;
    auto isWord = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
                   c == QLatin1Char('`')) {
            const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int begin = i++;
            QString text;
            while (i < n) {
                if (sql[i] == closing) {
                    if (closing != QLatin1Char(']') && i + 1 < n && sql[i + 1] == closing) {
                        text += closing;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            out.push_back(
                {c == QLatin1Char('\'') ? SqlToken::String : SqlToken::Quoted, text, begin, i});
        } else if (c == QLatin1Char(':') && i + 1 < n && isWord(sql[i + 1]) &&
                   !(i > 0 && sql[i - 1] == QLatin1Char(':'))) {
            const int begin = i++;
            while (i < n && isWord(sql[i]))
                ++i;
            out.push_back({SqlToken::Param, sql.mid(begin + 1, i - begin - 1), begin, i});
        } else if (c.isDigit()) {
            const int begin = i;
            while (i < n && (isWord(sql[i]) || sql[i] == QLatin1Char('.')))
                ++i;
            out.push_back({SqlToken::Number, sql.mid(begin, i - begin), begin, i});
        } else if (isWord(c)) {
            const int begin = i;
            while (i < n && isWord(sql[i]))
                ++i;
            out.push_back({SqlToken::Word, sql.mid(begin, i - begin), begin, i});
        } else {
            out.push_back({SqlToken::Symbol, QString(c), i, i + 1});
            ++i;
        }
    }
    return out;
}

bool IsWord(const SqlToken& t, const char* word)
{
    return t.kind == SqlToken::Word &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString FirstLine(const QString& sql)
{
    return sql.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString TableBaseName(const QString& tableName)
{
    QString name = tableName.trimmed();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace vyn::keyset

namespace vyn {

QStringList ParseParamNames(const QString& Sql)
{
    QStringList names;
    for (const keyset::SqlToken& t : keyset::Tokenize(Sql))
        if (t.kind == keyset::SqlToken::Param && !names.contains(t.text, Qt::CaseInsensitive))
            names << t.text;
    return names;
}

} // namespace vyn
