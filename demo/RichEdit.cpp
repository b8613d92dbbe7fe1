/*
 * Prepares the demo program: it registers the session alias VynExample, naming either a PostgreSQL
 * server or the program's folder, then runs the start-up steps in a fixed order, with the alias
 * before the main form and the dataset coordinator after it.
 */
#include "demo/RichEdit.h"

#include "dataset/VynDB.h"
#include "demo/fRich.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/DBTables.h"
#include "platform/ui/Application.h"

#include <QFileInfo>

namespace vyn {

void RegisterExampleAlias()
{
    // An alias that already exists, from any mode, is kept as it is and the configuration modes
    // are left untouched.
    if (Session->IsAlias(QStringLiteral("VynExample")))
        return;
    Session->SetConfigMode({cfmSession});
    // The guard restores all three modes on every way out, including the server branch's early
    // return and an exception from AddAlias.
    auto reset = Finally([] { Session->SetConfigMode({cfmVirtual, cfmPersistent, cfmSession}); });
    // On a PostgreSQL server when the environment names one (scripts/run-demo.sh --server).
    const QString server = QString::fromLocal8Bit(qgetenv("VYN_EXAMPLE_SERVER"));
    if (!server.isEmpty()) {
        TStringList params;
        params.Add(QStringLiteral("SERVER NAME=") + server);
        params.Add(QStringLiteral("USER NAME=vyn"));
        params.Add(QStringLiteral("DATABASE NAME=postgres"));
        Session->AddAlias(QStringLiteral("VynExample"), QStringLiteral("POSTGRESQL"), &params);
        return;
    }
    // The program's folder, with its trailing separator.
    const QString folder = QFileInfo(Application->ExeName()).absolutePath() + QLatin1Char('/');
    Session->AddStandardAlias(QStringLiteral("VynExample"), folder, QStringLiteral("PARADOX"));
}

TForm1* StartRichEdit()
{
    Application->Initialize();
    RegisterExampleAlias();
    TForm1* form = nullptr;
    Application->CreateForm(form);
    InitVynApplication(true);
    return form;
}

} // namespace vyn
