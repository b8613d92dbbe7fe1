#include "examples/guide/Aliases.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/DBTables.h"

namespace vyn {

// guide-begin alias-paradox
void RegisterNotesAlias(const QString& Folder)
{
    if (Session->IsAlias(QStringLiteral("Notes")))
        return;
    // cfmSession: added to this session only; the user's alias file is left alone.
    Session->SetConfigMode({cfmSession});
    auto reset = Finally([] { Session->SetConfigMode({cfmVirtual, cfmPersistent, cfmSession}); });
    Session->AddStandardAlias(QStringLiteral("Notes"), Folder, QStringLiteral("PARADOX"));
}
// guide-end alias-paradox

// guide-begin alias-server
void RegisterSalesAlias()
{
    if (Session->IsAlias(QStringLiteral("Sales")))
        return;
    TStringList params;
    params.Add(QStringLiteral("SERVER NAME=db.example.org"));
    params.Add(QStringLiteral("PORT=5432"));
    params.Add(QStringLiteral("DATABASE NAME=sales"));
    params.Add(QStringLiteral("USER NAME=clerk"));
    // No PASSWORD line: libpq takes it from PGPASSWORD or ~/.pgpass.
    // The default configuration mode writes the alias to the user's alias file.
    Session->AddAlias(QStringLiteral("Sales"), QStringLiteral("POSTGRESQL"), &params);
}

TTable* SalesPeople(TComponent* Owner)
{
    auto* table = new TTable(Owner);
    table->SetDatabaseName(QStringLiteral("Sales"));
    table->SetTableName(QStringLiteral("People.DB")); // the server's table "People"
    return table;
}
// guide-end alias-server

} // namespace vyn
