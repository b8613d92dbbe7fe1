// How a keyset cursor writes a record back; see WriteBack.h.

#include "platform/db/keyset/WriteBack.h"

#include "platform/db/keyset/SqlText.h"

#include <QCoreApplication>

namespace vyn::keyset {

// Builds the column list and the placeholder list side by side and appends one parameter per kept
// field, in field order. The parameters therefore match the placeholders in order. For example,
// with fields (Id auto-increment, Name) and values {empty, "Ann"}, only Name is named, and params
// gains "Ann" with Name's type.
QString InsertStatement(const Dialect& sql, const QString& tableRef, const TFieldDefs& defs,
                        const std::vector<Variant>& values, Params& params)
{
    QStringList cols, marks;
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef& d = defs.Items(i);
        const size_t at = size_t(i);
        // An auto-increment field is left out only when it has no value: values is shorter than
        // defs, or its entry is empty. A value that is given is inserted as is.
        if (d.DataType == ftAutoInc && (at >= values.size() || values[at].IsEmpty()))
            continue;
        cols << Quote(d.Name);
        marks << sql.placeholder;
        // A field past the end of values is still named, and it is bound as Null with its field
        // type.
        params.push_back({at < values.size() ? values[at] : Variant(Null), d.DataType, 0});
    }
    // cols is empty only when defs is empty or every field was a skipped auto-increment. Then
    // DEFAULT VALUES is used and params gains nothing.
    return cols.isEmpty()
               ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableRef)
               : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(tableRef, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Walks only as far as both defs and values reach. A field counts as changed when original has no
// entry for it or its value differs under Variant's ==. Parameters are appended in the order of
// the returned assignments. The WHERE clause follows SET in the statement, so the caller must add
// its WHERE parameters after these.
QStringList ChangedFields(const Dialect& sql, const TFieldDefs& defs,
                          const std::vector<Variant>& original, const std::vector<Variant>& values,
                          Params& params)
{
    QStringList sets;
    for (int i = 0; i < defs.Count() && size_t(i) < values.size(); ++i) {
        const size_t at = size_t(i);
        // Example: original {1, "Ann"} and values {1, "Bob"} give one assignment, for field 1, and
        // one parameter, "Bob".
        if (at < original.size() && original[at] == values[at])
            continue;
        sets << Quote(defs.Items(i).Name) + QLatin1Char('=') + sql.placeholder;
        params.push_back({values[at], defs.Items(i).DataType, 0});
    }
    return sets;
}

// The assignments are joined with commas, and where is put in as given text. Its placeholders'
// parameters are the caller's to supply after those of the SET list.
QString UpdateStatement(const QString& tableRef, const QStringList& sets, const QString& where)
{
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(tableRef, sets.join(QLatin1Char(',')), where);
}

QString DeleteStatement(const QString& tableRef, const QString& where)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(tableRef, where);
}

// A null pointer means the record is gone (dekRecordDeleted). Otherwise values are compared
// position by position over the shorter of the two lists, and the first difference raises
// dekConflict. Entries past that length are not compared.
void CheckUnchanged(const std::vector<Variant>* now, const std::vector<Variant>& original,
                    const QString& what)
{
    if (!now)
        throw EDatabaseError(
            QCoreApplication::translate(
                "vyn::DB", "Couldn't perform the %1 because another user deleted the record")
                .arg(what),
            dekRecordDeleted);
    for (size_t i = 0; i < original.size() && i < now->size(); ++i)
        if (!(original[i] == (*now)[i]))
            throw EDatabaseError(
                QCoreApplication::translate(
                    "vyn::DB", "Couldn't perform the %1 because another user changed the record")
                    .arg(what),
                dekConflict);
}

EDatabaseError ReadOnlyError(const QString& label)
{
    return EDatabaseError(
        QCoreApplication::translate("vyn::DB", "Table '%1' is read-only").arg(label), dekReadOnly);
}

// The message carries LockTimeoutMs() as it is when the error is built. The native code and text
// pass through to the error unchanged.
EDatabaseError LockedError(const QString& label, QString nativeCode, QString nativeText)
{
    return EDatabaseError(
        QCoreApplication::translate("vyn::DB",
                                    "Table '%1' is locked by another user; gave up after %2 ms")
            .arg(label, QString::number(LockTimeoutMs())),
        dekLocked, nullptr, std::move(nativeCode), std::move(nativeText));
}

// A single table gives exactly LockedError's message. No tables names the statement instead.
// Several tables are each quoted and joined with ", ", for example {"A","B"} gives "'A', 'B'".
EDatabaseError QueryLockedError(const QString& statement, const QStringList& tables,
                                QString nativeCode, QString nativeText)
{
    if (tables.size() == 1)
        return LockedError(tables.first(), std::move(nativeCode), std::move(nativeText));
    const QString wait = QString::number(LockTimeoutMs());
    QString message;
    if (tables.isEmpty()) {
        message = QCoreApplication::translate(
                      "vyn::DB", "A table of '%1' is locked by another user; gave up after %2 ms")
                      .arg(statement, wait);
    } else {
        QStringList quoted;
        for (const QString& t : tables)
            quoted << QLatin1Char('\'') + t + QLatin1Char('\'');
        message =
            QCoreApplication::translate(
                "vyn::DB", "One of the tables %1 is locked by another user; gave up after %2 ms")
                .arg(quoted.join(QStringLiteral(", ")), wait);
    }
    return EDatabaseError(message, dekLocked, nullptr, std::move(nativeCode),
                          std::move(nativeText));
}

// The checks run in this order: the table name's length, then the field count, then for each field
// the reserved words followed by the length. The first failure raises. Lengths are counted in
// UTF-8 bytes, and a maxNameLength of 0 or less turns the length checks off.
void CheckNewTable(const Dialect& sql, const QString& tableName, const TFieldDefs& defs,
                   std::initializer_list<const char*> reserved)
{
    // An engine that cuts longer names would make, or drop, another table of the same start.
    if (sql.maxNameLength > 0 && TableBaseName(tableName).toUtf8().size() > sql.maxNameLength)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table name '%1' is longer than %2 bytes")
                .arg(tableName, QString::number(sql.maxNameLength)),
            dekInvalidValue);
    if (defs.Count() == 0)
        throw EDatabaseError(
            QCoreApplication::translate("vyn::DB", "Table '%1' needs at least one field")
                .arg(tableName),
            dekInvalidValue);
    for (int i = 0; i < defs.Count(); ++i) {
        const QString& name = defs.Items(i).Name;
        // Reserved words match case-insensitively, so "ROWID" and "rowid" are both refused if
        // either is listed.
        for (const char* word : reserved)
            if (name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                throw EDatabaseError(
                    QCoreApplication::translate(
                        "vyn::DB", "Table '%1': '%2' is reserved and cannot name a field")
                        .arg(tableName, name),
                    dekInvalidValue);
        if (sql.maxNameLength > 0 && name.toUtf8().size() > sql.maxNameLength)
            throw EDatabaseError(
                QCoreApplication::translate("vyn::DB",
                                            "Table '%1': field name '%2' is longer than %3 bytes")
                    .arg(tableName, name, QString::number(sql.maxNameLength)),
                dekInvalidValue);
    }
}

void CheckIndexName(const Dialect& sql, const QString& identifier, const QString& label,
                    const QString& name)
{
    // Measures identifier, the name the engine is given, not the user's name. The message shows
    // both.
    if (sql.maxNameLength > 0 && identifier.toUtf8().size() > sql.maxNameLength)
        throw EDatabaseError(QCoreApplication::translate(
                                 "vyn::DB", "Table '%1': index name '%2' is too long (the engine "
                                            "keeps %3 bytes of '%4')")
                                 .arg(label, name, QString::number(sql.maxNameLength), identifier),
                             dekInvalidValue);
}

// The primary key is asked first. After it, unique indexes are asked in their order, leaving out
// the primary key so that taken is not called for it twice. The pointer refers into indexes and
// lives as long as indexes does.
const TIndexDef* ViolatedIndex(const TIndexDefs& indexes,
                               const std::function<bool(const TIndexDef&)>& taken)
{
    if (const TIndexDef* pk = indexes.Primary(); pk && taken(*pk))
        return pk;
    for (int i = 0; i < indexes.Count(); ++i) {
        const TIndexDef& d = indexes.Items(i);
        if (d.Options.Contains(ixUnique) && !d.Options.Contains(ixPrimary) && taken(d))
            return &d;
    }
    return nullptr;
}

} // namespace vyn::keyset
