#pragma once

// SQL as the users of every engine write it: its tokens, its parameters' names, the line that
// names a statement in messages, and table names as aliases give them ("People.DB").

#include <QString>
#include <QStringList>
#include <vector>

namespace vyn::keyset {

// One token of a statement, with its place in the text.
struct SqlToken
{
    enum Kind { Word, Quoted, String, Number, Param, Symbol } kind;
    QString text; // a word or quoted identifier without its quotes; a parameter without ':'
    int begin = 0, end = 0;
};

// Splits SQL into tokens, passing over comments; strings and quoted names stay whole.
std::vector<SqlToken> Tokenize(const QString& sql);
bool IsWord(const SqlToken& t, const char* word);

// The first line of a statement: what messages call it.
QString FirstLine(const QString& sql);

// The name of a table without the extension of its file: "People.DB" names "People".
QString TableBaseName(const QString& tableName);

} // namespace vyn::keyset
