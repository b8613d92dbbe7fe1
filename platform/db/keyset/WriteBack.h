#pragma once

// How a keyset cursor writes a record back, in every engine: the statements' shapes (insert the
// values given, update the fields that changed, delete by the record's identity), the check
// that the record still holds what it was read with, and the rules and messages every engine's
// tables share: a new table's fields, a read-only table, a table locked by another user.

#include "platform/db/Driver.h"
#include "platform/db/keyset/Seek.h"

#include <functional>
#include <initializer_list>

namespace vyn::keyset {

// INSERT INTO table (...) VALUES (?, ...) of the values given (an empty auto-increment field
// is left to the engine), or DEFAULT VALUES.
QString InsertStatement(const Dialect& sql, const QString& tableRef, const TFieldDefs& defs,
                        const std::vector<Variant>& values, Params& params);
// "field=?" for each field whose value differs from the original one; empty: nothing changed.
QStringList ChangedFields(const Dialect& sql, const TFieldDefs& defs,
                          const std::vector<Variant>& original, const std::vector<Variant>& values,
                          Params& params);
QString UpdateStatement(const QString& tableRef, const QStringList& sets, const QString& where);
QString DeleteStatement(const QString& tableRef, const QString& where);

// Fails unless the record (null: gone) still holds the values it was read with; what names the
// operation ("edit", "delete").
void CheckUnchanged(const std::vector<Variant>* now, const std::vector<Variant>& original,
                    const QString& what);

// The errors of a table that cannot be written, and of one another user holds locked.
EDatabaseError ReadOnlyError(const QString& label);
EDatabaseError LockedError(const QString& label, QString nativeCode = {}, QString nativeText = {});
// The same for a statement (named by its first line) over these tables: it names the tables.
EDatabaseError QueryLockedError(const QString& statement, const QStringList& tables,
                                QString nativeCode = {}, QString nativeText = {});

// Raises the error of a table that cannot be made with these fields: none, or one named like
// the engine's own column of a row (reserved), or longer than the engine keeps.
void CheckNewTable(const Dialect& sql, const QString& tableName, const TFieldDefs& defs,
                   std::initializer_list<const char*> reserved);
// Refuses an index whose name on the engine (Identifier: what the engine is given for Name)
// is longer than the engine keeps.
void CheckIndexName(const Dialect& sql, const QString& identifier, const QString& label,
                    const QString& name);

// The unique index (the primary key first) that another record shares the posted values of,
// as taken(index) says; null when none does.
const TIndexDef* ViolatedIndex(const TIndexDefs& indexes,
                               const std::function<bool(const TIndexDef&)>& taken);

} // namespace vyn::keyset
