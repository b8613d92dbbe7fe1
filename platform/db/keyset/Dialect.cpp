// The SQL of one engine; see Dialect.h.

#include "platform/db/keyset/Dialect.h"

namespace vyn::keyset {

// Builds the SQL pieces the cursor writes: quoted identifiers, and equality tests that also match
// nulls.
QString Quote(const QString& ident)
{
    QString out = ident;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString Dialect::Equals(const QString& expr, bool null) const
{
    // Here the caller binds the value even when it is null.
    if (nullSafeEquals)
        return expr + QStringLiteral(" IS ") + placeholder;
    return null ? expr + QStringLiteral(" IS NULL") : expr + QLatin1Char('=') + placeholder;
}

} // namespace vyn::keyset
