/*
 * Checks the SQL tokenizer and the helpers built on it under two dialects: the default one, used
 * for the file engine, and a server one with nested comments, dollar quotes, escape strings and
 * only ':' parameters. Show flattens a token stream into "kind:text" pairs so that each case is a
 * single string comparison. NumberPlaceholders and TablePlaces both work from Tokenize, so a '?'
 * or a word inside a comment, string or quoted name is never rewritten or taken for a table.
 */
#include "platform/db/keyset/SqlText.h"

#include <gtest/gtest.h>

using namespace vyn;
using namespace vyn::keyset;

namespace {

// SQLite's reading (the files), and PostgreSQL's (the server) as its driver sets it.
const Dialect& Files()
{
    static const Dialect d;
    return d;
}

const Dialect& Server()
{
    // The server dialect is built once from the defaults, changing only the flags below.
    static const Dialect d = [] {
        Dialect s;
        s.nestedComments = true;
        s.dollarQuotes = true;
        s.escapeStrings = true;
        s.bracketQuotes = false;
        s.sigilParams = false;
        s.numberedPlaceholder = QStringLiteral("$%1");
        return s;
    }();
    return d;
}

// "W:word Q:quoted L:string N:number P:param S:symbol", one per token.
QString Show(const QString& sql, const Dialect& d)
{
    // Indexing this string by t.kind assumes the token kinds are ordered word, quoted, string,
    // number, param, symbol.
    static const char* kinds = "WQLNPS";
    QStringList out;
    for (const SqlToken& t : Tokenize(sql, d))
        out << QString(QLatin1Char(kinds[t.kind])) + QLatin1Char(':') + t.text;
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(SqlTextTest, TokensAsEachEngineReadsThem)
{
    const struct
    {
        const char* sql;
        const char* files;
        const char* server; // null: as on files
    } cases[] = {
        {"SELECT a, \"b \"\"c\", [d], 'x''y' FROM t",
         "W:SELECT W:a S:, Q:b \"c S:, Q:d S:, L:x'y W:FROM W:t",
         "W:SELECT W:a S:, Q:b \"c S:, S:[ W:d S:] S:, L:x'y W:FROM W:t"},
        {"-- a 'comment\nSELECT 1 -- to the end", "W:SELECT N:1", nullptr},
        {"/* a /* b */ c */ x", "W:c S:* S:/ W:x", "W:x"},
        {"x /* /* */ y", "W:x W:y", "W:x"},
        {"x /* never closed 'it''s", "W:x", nullptr},
        {"x 'never closed", "W:x L:never closed", nullptr},
        {"x \"never closed", "W:x Q:never closed", nullptr},
        {"WHERE Name = :a /* it's */ OR Name = :b", "W:WHERE W:Name S:= P:a W:OR W:Name S:= P:b",
         nullptr},
        {"$$a 'b' :c$$ :d", "W:$$a L:b P:c W:$$ P:d", "L:a 'b' :c P:d"},
        {"$tag$ x $y$ $tag$ $1 $t$never closed",
         "P:tag W:$ W:x P:y W:$ P:tag W:$ P:1 P:t P:never W:closed",
         "L: x $y$  P:1 L:never closed"},
        {"@p $q :r ? ?2", "P:p P:q P:r S:? S:? N:2", "S:@ W:p S:$ W:q P:r S:? S:? N:2"},
        {":a::int a$b", "P:a S:: S:: W:int W:a$b", nullptr},
        {"a[1:2]", "W:a Q:1:2", "W:a S:[ N:1 S:: N:2 S:]"},
        {"E'it\\'s' e", "W:E L:it\\ W:s L: e", "L:it's W:e"},
        {"`b` x", "Q:b W:x", "S:` W:b S:` W:x"},
        {"1.5e3 x.y", "N:1.5e3 W:x S:. W:y", nullptr},
        {"\xF0\x9D\x92\x9C"
         "x = 'é'",
         "W:\xF0\x9D\x92\x9C"
         "x S:= L:é",
         nullptr},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Show(sql, Files()), QString::fromUtf8(c.files));
        // A null server entry means the server must read the text exactly as the files dialect
        // does.
        EXPECT_EQ(Show(sql, Server()), QString::fromUtf8(c.server ? c.server : c.files));
    }
}

TEST(SqlTextTest, PlaceholdersAreNumberedOutsideStringsNamesAndComments)
{
    const QString sql = QStringLiteral("a = ? /* it's ? /* ? */ ? */ OR b = ? -- ?'\n"
                                       "AND c = '?' AND \"?\" = ? AND $q$?$q$ = ?");
    // Only the four bare '?' get $1 to $4; the ones in comments, the string, the quoted name and
    // the dollar-quoted body stay as they are.
    EXPECT_EQ(NumberPlaceholders(sql, Server()),
              QStringLiteral("a = $1 /* it's ? /* ? */ ? */ OR b = $2 -- ?'\n"
                             "AND c = '?' AND \"?\" = $3 AND $q$?$q$ = $4"));
    // An engine that takes "?" as it is gets the text unchanged.
    EXPECT_EQ(NumberPlaceholders(sql, Files()), sql);
}

TEST(SqlTextTest, TablePlacesAreWhereTablesAreNamed)
{
    const struct
    {
        const char* sql;
        const char* tables; // the words in a table's place
    } cases[] = {
        {"SELECT a, b FROM Order o, Select s JOIN Group g ON g.x = o.x, Null WHERE Values = 1",
         "Order Select Group Null"},
        {"INSERT INTO Table (a) VALUES (1)", "Table"},
        {"UPDATE Where SET a = 1, b = 2", "Where"},
        {"SELECT (SELECT x FROM a, b), c FROM d, e ORDER BY f, g", "a b d e"},
        {"SELECT COUNT(*) FROM Order.DB", "Order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // The one-argument Tokenize uses the default dialect.
        const std::vector<SqlToken> tokens = Tokenize(QString::fromUtf8(c.sql));
        const std::vector<bool> places = TablePlaces(tokens);
        // TablePlaces returns one flag per token, set where that token stands in a table's place.
        ASSERT_EQ(places.size(), tokens.size());
        QStringList found;
        // Aliases such as "o" and "s", keywords used as names and the ".DB" suffix are not
        // flagged, so "Order.DB" yields "Order" alone.
        for (size_t i = 0; i < tokens.size(); ++i)
            if (places[i])
                found << tokens[i].text;
        EXPECT_EQ(found.join(QLatin1Char(' ')), QString::fromUtf8(c.tables));
    }
}
