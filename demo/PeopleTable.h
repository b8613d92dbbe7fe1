#pragma once

// The demonstration table People.DB, made from readable sources: a list of people and one RTF
// file per person.

#include <QString>

namespace vyn {

// Makes People.DB in the database DatabaseName (a folder or an alias), replacing one that is
// there, and fills it from List (lines "Id|Name|RTF file", '#' starts a comment) and the RTF
// files in RichFolder. Id is an auto-increment field that keeps the list's numbers; on a
// PostgreSQL server its identity sequence is then moved past them, so that the next record
// gets the next number there as in a file. Returns the number of records; raises Exception on
// a bad line or a file it cannot read.
int MakePeopleTable(const QString& DatabaseName, const QString& List, const QString& RichFolder);

} // namespace vyn
