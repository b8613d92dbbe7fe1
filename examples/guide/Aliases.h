#pragma once

// The guide's aliases: the notes folder on the file driver, and a database server.

#include <QString>

namespace vyn {

class TComponent;
class TTable;

// "Notes": the tables in Folder, one SQLite file each. For this session only.
void RegisterNotesAlias(const QString& Folder);
// "Sales": a PostgreSQL database, in the user's persistent alias file.
void RegisterSalesAlias();
// The server's table "People" through the alias "Sales", not yet open.
TTable* SalesPeople(TComponent* Owner);

} // namespace vyn
