// How field types meet SQLite: the declared column types we write and those we understand, and
// values bound to statements and read from their rows.

#include "platform/db/sqlite/Types.h"

#include <QCoreApplication>
#include <QDateTime>

namespace vyn::sqlite {

namespace {

int BindText(sqlite3_stmt* stmt, int index, const QByteArray& utf8)
{
    return sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

// Declared column types, written and understood.
QString DeclaredType(const TFieldDef& def)
{
    switch (def.DataType) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(def.Size);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftWord:
        return QStringLiteral("WORD");
    case ftAutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    case ftFloat:
        return QStringLiteral("FLOAT");
    case ftBCD:
        return QStringLiteral("BCD");
    case ftCurrency:
        return QStringLiteral("CURRENCY");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
        return QStringLiteral("DATETIME");
    case ftMemo:
        return QStringLiteral("MEMO");
    case ftFmtMemo:
        return QStringLiteral("FMTMEMO");
    case ftGraphic:
        return QStringLiteral("GRAPHIC");
    case ftBlob:
        return QStringLiteral("BLOB");
    case ftBytes:
        return QStringLiteral("BYTES");
    case ftVarBytes:
        return QStringLiteral("VARBYTES");
    case ftUnknown:
        break;
    }
    throw EDatabaseError(
        QCoreApplication::translate("vyn::DB", "Field '%1' has no type").arg(def.Name),
        dekInvalidValue);
}

TFieldDef ParseColumn(const QString& name, const QString& declared, bool notNull, bool pk)
{
    const QString t = declared.trimmed().toUpper();
    TFieldDef d(name, ftString, 255, notNull);
    auto size = [&](int fallback) {
        const int open = int(t.indexOf(QLatin1Char('(')));
        if (open < 0)
            return fallback;
        bool ok = false;
        const int n = t.mid(open + 1, t.indexOf(QLatin1Char(')')) - open - 1).trimmed().toInt(&ok);
        return ok && n > 0 ? n : fallback;
    };
    if (pk && (t == QLatin1String("INTEGER") || t.startsWith(QLatin1String("INTEGER PRIMARY"))))
        d.DataType = ftAutoInc;
    else if (t.startsWith(QLatin1String("SMALLINT")))
        d.DataType = ftSmallint;
    else if (t == QLatin1String("WORD"))
        d.DataType = ftWord;
    else if (t == QLatin1String("BCD"))
        d.DataType = ftBCD;
    else if (t == QLatin1String("FMTMEMO"))
        d.DataType = ftFmtMemo;
    else if (t == QLatin1String("BYTES"))
        d.DataType = ftBytes;
    else if (t == QLatin1String("VARBYTES"))
        d.DataType = ftVarBytes;
    else if (t.startsWith(QLatin1String("BOOL")))
        d.DataType = ftBoolean;
    else if (t.contains(QLatin1String("INT")))
        d.DataType = ftInteger;
    else if (t.startsWith(QLatin1String("CURRENCY")))
        d.DataType = ftCurrency;
    else if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
             t.contains(QLatin1String("DOUB")) || t.contains(QLatin1String("NUMERIC")) ||
             t.contains(QLatin1String("DECIMAL")))
        d.DataType = ftFloat;
    else if (t == QLatin1String("DATE"))
        d.DataType = ftDate;
    else if (t == QLatin1String("TIME"))
        d.DataType = ftTime;
    else if (t.startsWith(QLatin1String("DATETIME")) || t.startsWith(QLatin1String("TIMESTAMP")))
        d.DataType = ftDateTime;
    else if (t.startsWith(QLatin1String("MEMO")) || t == QLatin1String("TEXT") ||
             t.startsWith(QLatin1String("CLOB")))
        d.DataType = ftMemo;
    else if (t.startsWith(QLatin1String("GRAPHIC")))
        d.DataType = ftGraphic;
    else if (t.startsWith(QLatin1String("BLOB")) || t.isEmpty())
        d.DataType = ftBlob;
    else {
        d.DataType = ftString;
        d.Size = size(255);
    }
    if (d.DataType == ftAutoInc)
        d.Required = false;
    return d;
}

int BindValue(sqlite3_stmt* stmt, int index, const Variant& v, TFieldType type)
{
    int rc = SQLITE_OK;
    switch (v.Type()) {
    case TVarType::Unassigned:
    case TVarType::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case TVarType::Boolean:
        rc = sqlite3_bind_int(stmt, index, v.ToBool() ? 1 : 0);
        break;
    case TVarType::Integer:
        rc = sqlite3_bind_int64(stmt, index, v.ToInt64());
        break;
    case TVarType::Float:
        rc = sqlite3_bind_double(stmt, index, v.ToDouble());
        break;
    case TVarType::DateTime: {
        const QDateTime dt = v.ToDateTime();
        const QString text = type == ftDate
                                 ? dt.date().toString(Qt::ISODate)
                                 : dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        rc = BindText(stmt, index, text.toUtf8());
        break;
    }
    case TVarType::String:
        rc = BindText(stmt, index, v.ToString().toUtf8());
        break;
    case TVarType::Bytes: {
        const QByteArray b = v.ToBytes();
        rc = sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    }
    return rc;
}

Variant ColumnValue(sqlite3_stmt* stmt, int col, TFieldType type)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return Variant(Null);
    case SQLITE_INTEGER: {
        const std::int64_t n = sqlite3_column_int64(stmt, col);
        if (type == ftBoolean)
            return Variant(n != 0);
        if (type == ftFloat || type == ftCurrency)
            return Variant(double(n));
        return Variant(n);
    }
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB:
    case SQLITE_TEXT: {
        const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        const int size = sqlite3_column_bytes(stmt, col);
        switch (type) {
        case ftString:
            // Straight from the row: no copy in between.
            return Variant(QString::fromUtf8(data, size));
        default:
            break;
        }
        const QByteArray bytes(data ? data : "", size);
        switch (type) {
        case ftBlob:
        case ftMemo:
        case ftGraphic:
        case ftFmtMemo:
        case ftBytes:
        case ftVarBytes:
            return Variant(bytes);
        case ftDate:
        case ftDateTime:
        case ftTime: {
            QDateTime dt = QDateTime::fromString(QString::fromUtf8(bytes), Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(QString::fromUtf8(bytes), Qt::ISODate),
                               QTime(0, 0));
            if (!dt.isValid())
                return Variant(QString::fromUtf8(bytes));
            dt.setTimeSpec(Qt::LocalTime);
            return Variant(dt);
        }
        default:
            return Variant(QString::fromUtf8(bytes));
        }
    }
    }
    return Variant(Null);
}

} // namespace vyn::sqlite
