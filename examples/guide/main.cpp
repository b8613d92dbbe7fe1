// The guide's notes program: the notes form made in code, or with --stored the same form read
// from its stored layout. Notes.DB lives beside the program and is made on first start.

#include "dataset/VynDB.h"
#include "examples/guide/Aliases.h"
#include "examples/guide/NotesForm.h"
#include "examples/guide/NotesStoredForm.h"
#include "platform/core/Translations.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

using namespace vyn;

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    // guide-begin language
    // Vyn's texts in the user's language where Vyn has it (German, French), Qt's own beside
    // them; before Application->Initialize(), which makes the shared menus and dialogs.
    InstallTranslations(QLocale::system());
    // guide-end language
    try {
        // guide-begin startup
        TApplication application;  // sets Application and Screen
        Application->Initialize(); // runs the units' start-up steps
        const QString folder = QFileInfo(Application->ExeName()).absolutePath() + QLatin1Char('/');
        MakeNotes(folder);
        RegisterNotesAlias(folder);
        if (qt.arguments().contains(QStringLiteral("--stored"))) {
            TNotesStoredForm* form = nullptr;
            Application->CreateForm(form);
            // The coordinator: opens the main form's tables whose Tag is 99, and keeps the
            // datasets of the active form fresh as the user moves between forms.
            InitVynApplication(true);
        } else {
            TNotesForm* form = nullptr;
            Application->CreateForm(form);
        }
        Application->Run(); // until the main form closes
        // guide-end startup
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Notes: %s\n", e.what());
        return 1;
    }
    return 0;
}
