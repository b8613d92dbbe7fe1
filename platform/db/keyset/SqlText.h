#pragma once

// SQL as the users of every engine write it: its tokens, its parameters' names and numbers, the
// line that names a statement in messages, and table names as aliases give them ("People.DB").
// One tokenizer reads every engine's text; what differs (nested comments, dollar quotes, which
// marks start a parameter) comes from the engine's Dialect.

#include "platform/db/keyset/Dialect.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vyn::keyset {

// One token of a statement, with its place in the text [begin, end).
struct SqlToken
{
    enum Kind { Word, Quoted, String, Number, Param, Symbol } kind;
    // A word as written; a quoted identifier or a string without its quotes (doubled quotes
    // made single); a parameter without its mark (":Name" is "Name", "$1" is "1").
    QString text;
    int begin = 0, end = 0;
};

// Splits SQL into tokens, passing over white space and comments, as the dialect reads it. An
// unterminated string, quoted name or comment runs to the end of the text. Without a dialect:
// as SQLite reads it.
std::vector<SqlToken> Tokenize(const QString& sql, const Dialect& dialect);
std::vector<SqlToken> Tokenize(const QString& sql);
bool IsWord(const SqlToken& t, const char* word);
bool IsSymbol(const SqlToken& t, const char* symbol);

// The names of a statement's parameters, in order of first use.
QStringList ParamNames(const QString& sql, const Dialect& dialect);

// The statement with each of the dialect's placeholders numbered as the engine wants them
// ("?" -> "$1", "$2", ...); placeholders inside strings, names and comments stay as they are.
QString NumberPlaceholders(const QString& sql, const Dialect& dialect);

// For each token, whether it stands where a table is named: after FROM, JOIN, INTO, UPDATE or
// TABLE, or after a comma of a FROM list.
std::vector<bool> TablePlaces(const std::vector<SqlToken>& tokens);

// The first line of a statement: what messages call it.
QString FirstLine(const QString& sql);

// The name of a table without the extension of its file: "People.DB" names "People".
QString TableBaseName(const QString& tableName);

} // namespace vyn::keyset
