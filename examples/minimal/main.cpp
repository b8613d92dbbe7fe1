// A minimal application on Vyn: one form made in code with a table, a grid, a data-aware edit
// and a navigator. Its table People.DB lives beside the program and is made on first start.
//
// "Minimal --selftest" (or VYN_SELFTEST=1) checks the application headless instead of running
// it: it opens the form on a table of its own, shows a record, posts one change through the
// controls and reads it back. Exit code 0 when all held, 1 otherwise.

// guide-begin form
#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace vyn;

// The table's folder is named by an alias, so the form does not care where it is.
static const QString PeopleAlias = QStringLiteral("MinimalPeople");

// Makes People.DB with a few names in Folder, unless it is there already.
static void MakePeople(const QString& Folder)
{
    TTable table(nullptr);
    table.SetDatabaseName(Folder);
    table.SetTableName(QStringLiteral("People.DB"));
    if (table.Exists())
        return;
    table.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
    table.CreateTable();
    table.Open();
    for (const char* name : {"Ada Lovelace", "Charles Babbage", "Grace Hopper"}) {
        table.Append();
        table.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
        table.Post();
    }
}

// The form: every component is owned by it, so it goes with the form.
class TPeopleForm : public TForm
{
public:
    explicit TPeopleForm(TComponent* AOwner) : TForm(AOwner)
    {
        SetCaption(QStringLiteral("People"));
        SetBounds(200, 120, 424, 300);

        Table = new TTable(this);
        Table->SetDatabaseName(PeopleAlias);
        Table->SetTableName(QStringLiteral("People.DB"));
        Source = new TDataSource(this);
        Source->SetDataSet(Table);

        Grid = new TDBGrid(this);
        Grid->SetParent(this);
        Grid->SetBounds(8, 8, 400, 160);
        Grid->SetDataSource(Source);
        Grid->SetReadOnly(true);

        Navigator = new TDBNavigator(this);
        Navigator->SetParent(this);
        Navigator->SetBounds(8, 176, 240, 25);
        Navigator->SetDataSource(Source);

        auto* label = new TLabel(this);
        label->SetParent(this);
        label->SetBounds(8, 216, 40, 16);
        label->SetCaption(QStringLiteral("Name"));
        NameEdit = new TDBEdit(this);
        NameEdit->SetParent(this);
        NameEdit->SetBounds(56, 212, 240, 22);
        NameEdit->SetDataSource(Source);
        NameEdit->SetDataField(QStringLiteral("Name"));

        Table->Open();
    }

    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGrid* Grid = nullptr;
    TDBNavigator* Navigator = nullptr;
    TDBEdit* NameEdit = nullptr;
};

// The alias, for this session only: the user's alias configuration stays as it is.
static void RegisterAlias(const QString& Folder)
{
    Session->SetConfigMode({cfmSession});
    Session->AddStandardAlias(PeopleAlias, Folder, QStringLiteral("PARADOX"));
}
// guide-end form

// Failures of the self-test, each one line on stderr.
static int failures = 0;
static void Check(bool Ok, const char* What)
{
    if (!Ok) {
        std::fprintf(stderr, "selftest: %s\n", What);
        ++failures;
    }
}

// What a user would see and do, on a table of its own: the first record shown, the second
// renamed through the navigator and the edit, and the new name found in the file.
static int SelfTest()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    MakePeople(folder);
    RegisterAlias(folder);
    TPeopleForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    QCoreApplication::processEvents();

    Check(form->Table->Active() && form->Table->RecordCount() == 3, "the table did not open");
    Check(form->NameEdit->Text() == QStringLiteral("Ada Lovelace"),
          "the edit does not show the first record");
    Check(form->Grid->RowCount() == 3, "the grid does not show the three records");

    form->Navigator->BtnClick(nbNext);
    Check(form->NameEdit->Text() == QStringLiteral("Charles Babbage"),
          "the edit does not follow the navigator");
    form->Navigator->BtnClick(nbEdit);
    form->NameEdit->SetText(QStringLiteral("Charles Xavier Babbage"));
    form->Navigator->BtnClick(nbPost);
    Check(form->Table->State() == dsBrowse, "the change was not posted");
    Check(form->Grid->CellText(form->Grid->CurrentRow(), 1) ==
              QStringLiteral("Charles Xavier Babbage"),
          "the grid does not show the posted name");

    TTable check(nullptr);
    check.SetDatabaseName(folder);
    check.SetTableName(QStringLiteral("People.DB"));
    check.Open();
    check.Next();
    Check(check.FieldByName(QStringLiteral("Name"))->AsString() ==
              QStringLiteral("Charles Xavier Babbage"),
          "the posted name is not in the table");

    std::printf("selftest: %s\n", failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}

// guide-begin main
int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    try {
        TApplication application;
        Application->Initialize();
        if (qt.arguments().contains(QStringLiteral("--selftest")) ||
            qEnvironmentVariableIsSet("VYN_SELFTEST"))
            return SelfTest();
        const QString folder = QFileInfo(Application->ExeName()).absolutePath() + QLatin1Char('/');
        MakePeople(folder);
        RegisterAlias(folder);
        TPeopleForm* form = nullptr;
        Application->CreateForm(form); // the first form made is the main form
        Application->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Minimal: %s\n", e.what());
        return 1;
    }
    return 0;
}
// guide-end main
