#pragma once

// How field types meet PostgreSQL: the column types tables are created with and those we
// understand, values bound as parameters and values read from results.

#include "platform/core/Variant.h"
#include "platform/db/Fields.h"
#include "platform/db/keyset/Seek.h"
#include "platform/db/postgres/Connection.h"

namespace vyn::postgres {

// The type a column of the definition is created with.
QString DeclaredType(const TFieldDef& def);
// The field definition of a table's column from its type as the server writes it
// (format_type: "character varying(40)", "integer", ...).
TFieldDef ParseColumn(const QString& name, const QString& type, bool notNull, bool identity);
// The field type of a result's column, by its type's id and modifier.
TFieldDef ResultColumn(const QString& name, Oid type, int modifier);

// Raises EDatabaseError (dekInvalidValue) naming the field when a text value holds the
// character NUL, which the server's text cannot hold (libpq would cut the text there).
void CheckStorable(const TFieldDefs& defs, const std::vector<Variant>& values);
// The same for a query's parameter.
void CheckStorable(const QString& param, const Variant& value);

// A value bound for a column of the type.
Param Bind(const Variant& v, TFieldType type);
// Values as the keyset cursor binds them: by field type, or by the server's own type.
Params Bind(const keyset::Params& params);
// A query's parameter, typed by its value.
Param BindLoose(const Variant& v);
// A result's value as the field type reads it. A value the type cannot read comes back as text.
Variant Read(const Result& r, int row, int col, TFieldType type);

} // namespace vyn::postgres
