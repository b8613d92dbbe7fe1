/*
 * Starts the contacts example. It registers the session alias VynContacts for the program's
 * folder, creates the main form and lets the coordinator open its datasets. It then checks that
 * Table1 really is open before entering the message loop. When the table is not open, an error box
 * tells the user why and the program ends with status 1 instead of running with a closed table.
 */
#include "examples/contacts/Contacts.h"

#include "dataset/VynDB.h"
#include "examples/contacts/fContacts.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/DBTables.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace vyn {

void RegisterContactsAlias()
{
    if (Session->IsAlias(QStringLiteral("VynContacts")))
        return;
    // A session alias only: the example leaves the user's alias configuration alone.
    Session->SetConfigMode({cfmSession});
    // Restores all three configuration modes on each way out, including an exception from
    // AddStandardAlias.
    auto reset = Finally([] { Session->SetConfigMode({cfmVirtual, cfmPersistent, cfmSession}); });
    const QString folder = QFileInfo(Application->ExeName()).absolutePath() + QLatin1Char('/');
    Session->AddStandardAlias(QStringLiteral("VynContacts"), folder, QStringLiteral("PARADOX"));
}

TContactsForm* StartContacts()
{
    Application->Initialize();
    RegisterContactsAlias();
    TContactsForm* form = nullptr;
    Application->CreateForm(form);
    // Opens the form's table, whose Tag is 99.
    InitVynApplication(true);
    return form;
}

bool ContactsTableOpen(TContactsForm* Form)
{
    TTable* table = Form->Table1;
    // The table being open after start-up is the normal case; the rest of the function only works
    // out why it failed.
    if (table->Active())
        return true;
    // The table's file, where the alias says the tables are.
    TStringList params;
    if (Session->IsAlias(table->DatabaseName()))
        Session->GetAliasParams(table->DatabaseName(), &params);
    QString folder = table->DatabaseName();
    // A later PATH= line overrides an earlier one, and mid(5) drops the prefix, so PATH=/opt/app/
    // gives /opt/app/. With no alias, or no such line, DatabaseName itself is the folder.
    for (int i = 0; i < params.Count(); ++i)
        if (params.Strings(i).startsWith(QLatin1String("PATH="), Qt::CaseInsensitive))
            folder = params.Strings(i).mid(5);
    const QString file =
        QDir::toNativeSeparators(QDir(folder).absoluteFilePath(table->TableName()));
    QString text;
    if (!QFileInfo::exists(file)) {
        text = QStringLiteral("The contacts table %1 is missing.\r\n\r\nThe build makes it beside "
                              "the program (scripts/run-demo.sh contacts).")
                   .arg(file);
    } else {
        // There, but it does not open: the engine says why.
        try {
            // The table is opened a second time here so that the engine's own error text reaches
            // the message.
            table->Open();
            return true;
        } catch (const std::exception& e) {
            text = QStringLiteral("The contacts table %1 cannot be opened:\r\n%2")
                       .arg(file, QString::fromUtf8(e.what()));
        }
    }
    MessageDlg(text, mtError, {mbOK}, 0);
    return false;
}

int RunContacts()
{
    TContactsForm* form = StartContacts();
    if (!ContactsTableOpen(form))
        return 1;
    Application->Run();
    return 0;
}

} // namespace vyn
