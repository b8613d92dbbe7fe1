#pragma once

namespace vyn {

class TContactsForm;

// Registers the alias "VynContacts" for the program's folder, in the session only, when the
// session does not know it yet.
void RegisterContactsAlias();

// The start-up sequence up to the message loop: units, alias, main form, coordinator.
// Application must exist.
TContactsForm* StartContacts();

// True when the form's table is open after start-up. Otherwise an error box (through the
// modal entry point) names the table's file and says that it is missing, or why it does not
// open, and the answer is false.
bool ContactsTableOpen(TContactsForm* Form);

// The program after its QApplication and TApplication exist: start-up, the table check and the
// message loop. Returns the exit status: 0, or 1 when the table could not be opened.
int RunContacts();

} // namespace vyn
