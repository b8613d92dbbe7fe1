#pragma once

// What tells one SQL engine's text from another's, as the keyset cursor writes it: identifier
// quoting, parameter marks, literals, the engine's own name of a row, case-insensitive and byte
// order comparison, where nulls sort, row locking and how long a name may be. An engine fills
// one of these; everything the cursor writes comes out of it.

#include "platform/core/Variant.h"
#include "platform/db/Fields.h"

#include <QString>

namespace vyn::keyset {

// An identifier in double quotes, any quotes in it doubled: how every engine here quotes.
QString Quote(const QString& ident);

struct Dialect
{
    // The mark of a parameter in the statements the cursor writes (the engine numbers them
    // when it wants "$1", "$2", ...).
    QString placeholder = QStringLiteral("?");
    QString trueLiteral = QStringLiteral("true");
    QString falseLiteral = QStringLiteral("false");
    // The engine's own name of a row, for a table without (or besides) a key of its own, the type
    // its value is bound as, and the engine's type code for it (0: by the field type).
    QString rowIdentity;
    TFieldType rowIdentityType = ftInteger;
    int rowIdentityEngineType = 0;
    // Compares rows' identities, when their values do not compare as values do; null: as values.
    int (*compareIdentity)(const Variant& a, const Variant& b) = nullptr;
    // An expression ("%1") compared without regard to ASCII case.
    QString caseInsensitive;
    // Appended to a text column that does not compare byte by byte already, so that it does.
    QString byteOrder;
    // A parameter compared with a text column is given the column's comparison too.
    bool paramsTakeColumnOrder = false;
    // Nulls sort first without being told; else the order says NULLS FIRST / LAST.
    bool nullsSortFirst = true;
    // "x IS ?" matches a null with a null and still uses an index; else "x IS NULL" / "x=?".
    bool nullSafeEquals = false;
    // Appended to a SELECT that reads a record to change it, to hold it until the commit.
    QString lockClause;
    // The longest identifier the engine keeps whole, in bytes of UTF-8; 0: no limit.
    int maxNameLength = 0;

    // How the engine reads the text its users write (SqlText.h). As given here, SQLite's.
    // Block comments nest: "/* a /* b */ c */" is one comment.
    bool nestedComments = false;
    // "$$...$$" and "$tag$...$tag$" are strings, and "$1" a numbered parameter.
    bool dollarQuotes = false;
    // E'...' strings take backslash escapes (E'it\'s').
    bool escapeStrings = false;
    // "[name]" and "`name`" quote identifiers besides "\"name\"".
    bool bracketQuotes = true;
    // "@name" and "$name" are named parameters besides ":name", as SQLite reads them.
    bool sigilParams = true;
    // The placeholder mark numbered in order ("$%1": "$1", "$2", ...) before the engine gets a
    // statement; empty: the engine takes the placeholder as it is.
    QString numberedPlaceholder;

    // "x=?" (or "x IS ?") for a value; "x IS NULL" for a null, which binds nothing.
    QString Equals(const QString& expr, bool null) const;
};

} // namespace vyn::keyset
