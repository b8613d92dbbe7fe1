// The contacts example: a small address book on the library's value-list field, its combo box,
// data-aware edits and a memo, each with the library's context menus.

#include "examples/contacts/Contacts.h"
#include "platform/ui/Application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    vyn::TApplication application;
    return vyn::RunContacts();
}
