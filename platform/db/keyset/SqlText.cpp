// SQL text of every engine; see SqlText.h.

#include "platform/db/keyset/SqlText.h"

#include "platform/db/Driver.h"

namespace vyn::keyset {

namespace {

// Letters and digits count, so a word may start with a digit here; IsNameStart narrows that.
bool IsWordChar(QChar c)
{
    // Letters of every script, a pair of surrogates included, as both engines read names.
    return c.isLetterOrNumber() || c.isSurrogate() || c == QLatin1Char('_') ||
           c == QLatin1Char('$');
}

bool IsNameStart(QChar c)
{
    // A name may contain digits and '$' but cannot start with either.
    return IsWordChar(c) && !c.isDigit() && c != QLatin1Char('$');
}

// Reads the text a token at a time.
class Lexer
{
public:
    Lexer(const QString& sql, const Dialect& d) : m_sql(sql), m_n(int(sql.size())), m_d(d) {}

    std::vector<SqlToken> Run()
    {
        // Each branch moves m_i forward by at least one character, so the loop always ends.
        while (m_i < m_n) {
            const QChar c = m_sql[m_i];
            // The order of these tests matters: comments and quoted text must be recognised before
            // '-', '/', 'E' or a quote can be taken as a symbol or word. The E'' and '$' forms
            // count only when no word character comes right before them.
            if (c.isSpace())
                ++m_i;
            else if (c == QLatin1Char('-') && At(m_i + 1) == QLatin1Char('-'))
                LineComment();
            else if (c == QLatin1Char('/') && At(m_i + 1) == QLatin1Char('*'))
                BlockComment();
            else if (c == QLatin1Char('\''))
                Quoted(SqlToken::String, m_i, c, false);
            else if (c == QLatin1Char('"') ||
                     (m_d.bracketQuotes && (c == QLatin1Char('[') || c == QLatin1Char('`'))))
                Quoted(SqlToken::Quoted, m_i, c, false);
            else if (m_d.escapeStrings && (c == QLatin1Char('E') || c == QLatin1Char('e')) &&
                     At(m_i + 1) == QLatin1Char('\'') && !IsWordChar(At(m_i - 1)))
                Quoted(SqlToken::String, m_i++, QLatin1Char('\''), true);
            else if (c == QLatin1Char('$') && m_d.dollarQuotes && !IsWordChar(At(m_i - 1)))
                Dollar();
            else if (IsParamMark(c) && ParamFollows())
                Param();
            else if (c.isDigit())
                Span(SqlToken::Number,
                     [](QChar x) { return IsWordChar(x) || x == QLatin1Char('.'); });
            else if (IsWordChar(c))
                Span(SqlToken::Word, IsWordChar);
            else
                Add(SqlToken::Symbol, m_i, m_i + 1, QString(c));
        }
        return std::move(m_out);
    }

private:
    // Out of range it gives a null QChar, so looking behind the start or past the end matches
    // nothing.
    QChar At(int i) const { return i >= 0 && i < m_n ? m_sql[i] : QChar(); }

    void Add(SqlToken::Kind kind, int begin, int end, QString text)
    {
        m_out.push_back({kind, std::move(text), begin, end});
        m_i = end;
    }

    template <class Pred> void Span(SqlToken::Kind kind, Pred inside)
    {
        const int begin = m_i;
        // The first character was already accepted by the caller's test.
        int i = m_i + 1;
        while (i < m_n && inside(m_sql[i]))
            ++i;
        Add(kind, begin, i, m_sql.mid(begin, i - begin));
    }

    void LineComment()
    {
        // It stops at the newline and leaves it to be skipped as space.
        while (m_i < m_n && m_sql[m_i] != QLatin1Char('\n'))
            ++m_i;
    }

    void BlockComment()
    {
        int depth = 0;
        while (m_i < m_n) {
            if (m_sql[m_i] == QLatin1Char('/') && At(m_i + 1) == QLatin1Char('*') &&
                (depth == 0 || m_d.nestedComments)) {
                ++depth;
                m_i += 2;
            } else if (m_sql[m_i] == QLatin1Char('*') && At(m_i + 1) == QLatin1Char('/')) {
                m_i += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_i;
            }
        }
    }

    // A string or quoted name opening at m_i (a prefix such as E' begins at begin); a doubled
    // closing quote stands for one, and with escapes a backslash takes the next character.
    void Quoted(SqlToken::Kind kind, int begin, QChar open, bool escapes)
    {
        // A '[' name closes with ']' and has no doubled form; the other quote characters close
        // with themselves.
        const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
        int i = m_i + 1;
        QString text;
        while (i < m_n) {
            const QChar c = m_sql[i];
            if (escapes && c == QLatin1Char('\\') && i + 1 < m_n) {
                text += m_sql[i + 1];
                i += 2;
            } else if (c == close) {
                // A doubled quote stands for one, so 'it''s' gives it's.
                if (close != QLatin1Char(']') && At(i + 1) == close) {
                    text += close;
                    i += 2;
                } else {
                    ++i;
                    break;
                }
            } else {
                text += c;
                ++i;
            }
        }
        // An unclosed string runs to the end of the text. The token keeps the unquoted body, while
        // begin..end covers the whole source span including any E prefix.
        Add(kind, begin, i, std::move(text));
    }

    // "$tag$...$tag$" (the tag may be empty), "$1"; else a lone '$'.
    void Dollar()
    {
        const int begin = m_i;
        int i = m_i + 1;
        // "$1" is a numbered parameter; its token text is the digits alone.
        if (At(i).isDigit()) {
            while (i < m_n && m_sql[i].isDigit())
                ++i;
            Add(SqlToken::Param, begin, i, m_sql.mid(begin + 1, i - begin - 1));
            return;
        }
        if (IsNameStart(At(i)))
            while (i < m_n && IsWordChar(m_sql[i]) && m_sql[i] != QLatin1Char('$'))
                ++i;
        // Without a second '$' ("$x", "$ "), only the '$' becomes a symbol and the rest is read on
        // later passes.
        if (At(i) != QLatin1Char('$')) {
            Add(SqlToken::Symbol, begin, begin + 1, QStringLiteral("$"));
            return;
        }
        // The tag includes both dollar signs (for example "$q$" or "$$"). The body runs to the
        // next identical tag, or to the end if there is none.
        const QString tag = m_sql.mid(begin, i + 1 - begin);
        const int close = int(m_sql.indexOf(tag, i + 1));
        const int end = close < 0 ? m_n : close + int(tag.size());
        const int bodyEnd = close < 0 ? m_n : close;
        Add(SqlToken::String, begin, end, m_sql.mid(i + 1, bodyEnd - i - 1));
    }

    bool IsParamMark(QChar c) const
    {
        // ':' always marks a parameter. '@' and '$' do so only with sigilParams, and '$' not when
        // dollar quoting is on, because Dollar reads it then.
        return c == QLatin1Char(':') ||
               (m_d.sigilParams &&
                (c == QLatin1Char('@') || (c == QLatin1Char('$') && !m_d.dollarQuotes)));
    }

    // A mark starts a parameter when a name follows at once; "::" is a cast, not a parameter.
    bool ParamFollows() const
    {
        const QChar next = At(m_i + 1);
        if (m_sql[m_i] == QLatin1Char(':') && At(m_i - 1) == QLatin1Char(':'))
            return false;
        // On the server "a[1:2]" is a slice: its names begin with no digit.
        return m_d.dollarQuotes ? IsNameStart(next) : IsWordChar(next) && next != QLatin1Char('$');
    }

    void Param()
    {
        const int begin = m_i;
        int i = m_i + 1;
        // The name stops at '$', which is allowed within words but not within parameter names.
        while (i < m_n && IsWordChar(m_sql[i]) && m_sql[i] != QLatin1Char('$'))
            ++i;
        Add(SqlToken::Param, begin, i, m_sql.mid(begin + 1, i - begin - 1));
    }

    const QString& m_sql;
    const int m_n;
    const Dialect& m_d;
    int m_i = 0;
    std::vector<SqlToken> m_out;
};

} // namespace

std::vector<SqlToken> Tokenize(const QString& sql, const Dialect& dialect)
{
    return Lexer(sql, dialect).Run();
}

std::vector<SqlToken> Tokenize(const QString& sql)
{
    // A default Dialect, built once and shared by every call.
    static const Dialect files;
    return Tokenize(sql, files);
}

bool IsWord(const SqlToken& t, const char* word)
{
    return t.kind == SqlToken::Word &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const SqlToken& t, const char* symbol)
{
    return t.kind == SqlToken::Symbol && t.text == QLatin1String(symbol);
}

QStringList ParamNames(const QString& sql, const Dialect& dialect)
{
    QStringList names;
    for (const SqlToken& t : Tokenize(sql, dialect))
        if (t.kind == SqlToken::Param && !names.contains(t.text, Qt::CaseInsensitive))
            names << t.text;
    return names;
}

QString NumberPlaceholders(const QString& sql, const Dialect& dialect)
{
    // The text is returned untouched when the dialect has no numbered form or the placeholder
    // never appears.
    if (dialect.numberedPlaceholder.isEmpty() || !sql.contains(dialect.placeholder))
        return sql;
    QString out;
    out.reserve(sql.size() + 16);
    int copied = 0, n = 0;
    for (const SqlToken& t : Tokenize(sql, dialect))
        if (t.kind == SqlToken::Symbol && t.text == dialect.placeholder) {
            // The text between marks is copied as it stands, keeping spacing and comments.
            out += QStringView(sql).mid(copied, t.begin - copied);
            out += dialect.numberedPlaceholder.arg(++n);
            copied = t.end;
        }
    out += QStringView(sql).mid(copied);
    return out;
}

std::vector<bool> TablePlaces(const std::vector<SqlToken>& tokens)
{
    // Each flag says whether that token stands where a table name goes. In "SELECT * FROM a, b
    // WHERE x", a and b are marked.
    std::vector<bool> places(tokens.size(), false);
    // Whether each open parenthesis (and the statement itself) is in its FROM list now.
    std::vector<bool> inFrom{false};
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        // A name after a table's ("FROM Table WHERE") is none.
        if (i > 0 && !places[i - 1]) {
            const SqlToken& before = tokens[i - 1];
            bool place = IsSymbol(before, ",") && inFrom.back();
            for (const char* w : {"FROM", "JOIN", "INTO", "UPDATE", "TABLE"})
                place = place || IsWord(before, w);
            places[i] = place;
        }
        // A table named like a keyword ("FROM Order") is a name there.
        if (places[i])
            continue;
        // Each parenthesis gets its own flag, so a subquery's FROM and its closing ")" leave the
        // outer list's state intact.
        if (IsSymbol(t, "(")) {
            inFrom.push_back(false);
        } else if (IsSymbol(t, ")")) {
            // The statement's own flag is never popped, even when a ")" is unmatched.
            if (inFrom.size() > 1)
                inFrom.pop_back();
        } else if (IsWord(t, "FROM")) {
            inFrom.back() = true;
        } else if (t.kind == SqlToken::Word) {
            for (const char* w : {"SELECT", "WHERE", "GROUP", "ORDER", "HAVING", "SET", "VALUES",
                                  "LIMIT", "RETURNING", "WINDOW", "UNION", "INTERSECT", "EXCEPT"})
                if (IsWord(t, w))
                    inFrom.back() = false;
        }
    }
    return places;
}

QString FirstLine(const QString& sql)
{
    // Returns the first non-empty line of the text, without surrounding spaces.
    return sql.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString TableBaseName(const QString& tableName)
{
    QString name = tableName.trimmed();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot at position 0 is kept. Otherwise everything from the last dot on is cut, so "a.b.c"
    // gives "a.b".
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace vyn::keyset

namespace vyn {

QStringList ParseParamNames(const QString& Sql)
{
    // The default Dialect's rules are used, whatever the driver.
    return keyset::ParamNames(Sql, keyset::Dialect());
}

QStringList TDriver::ParamNames(const QString& Sql) const
{
    return ParseParamNames(Sql);
}

} // namespace vyn
