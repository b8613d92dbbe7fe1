#pragma once

// How field types meet SQLite: declared column types, bound values and read values.

#include "platform/core/Variant.h"
#include "platform/db/Fields.h"

#include <sqlite3.h>

namespace vyn::sqlite {

// The declared type a column of the definition is created with.
QString DeclaredType(const TFieldDef& def);
// The field definition of a column, from its declared type (any SQLite table's, not only ours).
TFieldDef ParseColumn(const QString& name, const QString& declared, bool notNull, bool pk);

// Binds a value for a column of the type; SQLite's result code.
int BindValue(sqlite3_stmt* stmt, int index, const Variant& v, TFieldType type);
// A row's value as the field type reads it. A value that does not fit the type (text in a DATE
// column) comes back as the text it is.
Variant ColumnValue(sqlite3_stmt* stmt, int col, TFieldType type);

} // namespace vyn::sqlite
