#include "examples/contacts/Contacts.h"

#include "dataset/VynDB.h"
#include "examples/contacts/fContacts.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/DBTables.h"
#include "platform/ui/Application.h"

#include <QFileInfo>

namespace vyn {

void RegisterContactsAlias()
{
    if (Session->IsAlias(QStringLiteral("VynContacts")))
        return;
    // A session alias only: the example leaves the user's alias configuration alone.
    Session->SetConfigMode({cfmSession});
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

} // namespace vyn
