#pragma once

namespace vyn {

class TContactsForm;

// Registers the alias "VynContacts" for the program's folder, in the session only, when the
// session does not know it yet.
void RegisterContactsAlias();

// The start-up sequence up to the message loop: units, alias, main form, coordinator.
// Application must exist.
TContactsForm* StartContacts();

} // namespace vyn
