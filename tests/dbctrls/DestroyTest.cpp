// No event of a data-aware control fires once its destruction has begun, even though letting
// go of its data reloads it.

#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/dbctrls/DBRichEdit.h"
#include "tests/dbctrls/DbFormFixture.h"
#include "tests/support/EventCounter.h"

#include <QApplication>

using namespace vyn;
using namespace vyn::test;

namespace {

// Every event type the data-aware controls publish.
void CountEvents(TControl* Control, QStringList& Fired)
{
    // The test expects Fired to stay empty, so any name it gets stands for an event that fired
    // during destruction.
    CountPublishedEvents<TNotifyEvent, TKeyEvent, TKeyPressEvent, TMouseEvent, TEndDragEvent,
                         TDrawItemEvent, TMeasureItemEvent, TNavClickEvent>(Control, Fired);
}

} // namespace

// Each control, focused and bound to a record being edited, is destroyed: by itself, and with
// its form. None of its events fires, and the record stays as the user left it.
TEST_F(DBCtrlsTest, NoEventOfADataAwareControlFiresOnceItsDestructionBegins)
{
    struct Case
    {
        const char* what;
        // Builds one kind of control under the given parent.
        std::function<TWinControl*(TWinControl* Parent)> make;
    };
    // Binds an edit-like control to the fixture's source and the named field, returning it so each
    // case can build and bind in one expression.
    const auto bound = [this](auto* c, const char* field) {
        c->SetDataSource(source);
        c->SetDataField(QString::fromLatin1(field));
        return c;
    };
    const Case cases[] = {
        {"edit", [&](TWinControl* p) { return bound(new TDBEdit(p), "Name"); }},
        {"memo", [&](TWinControl* p) { return bound(new TDBMemo(p), "Name"); }},
        {"combo box",
         [&](TWinControl* p) {
             auto* c = bound(new TDBComboBox(p), "Name");
             // The items text, split on carriage return plus line feed, gives three items.
             c->Items()->SetText(QStringLiteral("Ann\r\nBob\r\nEve"));
             return c;
         }},
        {"rich edit", [&](TWinControl* p) { return bound(new TDBRichEdit(p), "Rich"); }},
        {"grid",
         [&](TWinControl* p) {
             auto* g = new TDBGrid(p);
             g->SetDataSource(source);
             return g;
         }},
        {"navigator",
         [&](TWinControl* p) {
             auto* n = new TDBNavigator(p);
             n->SetDataSource(source);
             return n;
         }},
    };
    Show();
    // First each control is deleted alone from the fixture's form, then a new form that owns it is
    // deleted as a whole.
    for (bool withForm : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (withForm ? " with its form" : " by itself"));
            TForm* owner = withForm ? new TForm(app.get()) : form;
            if (withForm) {
                owner->SetBounds(120, 120, 300, 200);
                owner->Show();
            }
            TWinControl* control = c.make(owner);
            control->SetParent(owner);
            control->SetBounds(8, 8, 260, 100);
            QCoreApplication::processEvents();
            // Every case starts on the first record in dsEdit, with unposted values in Name and
            // Rich.
            table->First();
            table->Edit();
            table->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Changed"));
            table->FieldByName(QStringLiteral("Rich"))
                ->SetAsString(QStringLiteral("{\\rtf1\\ansi changed\\par}"));
            // Only a control that can take the focus and stops on Tab is focused, so the others
            // are destroyed unfocused.
            if (control->CanFocus() && control->TabStop())
                control->SetFocus();
            QStringList fired;
            // Hooking the events only now keeps the setup's own events out of the count.
            CountEvents(control, fired);
            if (withForm)
                delete owner;
            else
                delete control;
            // Pending events run, so anything queued during destruction would still be counted.
            QCoreApplication::processEvents();
            EXPECT_TRUE(fired.isEmpty()) << fired.join(u' ').toStdString();
            // The record remains in dsEdit with the user's value, and Cancel drops it before the
            // next case.
            EXPECT_EQ(table->State(), dsEdit);
            EXPECT_EQ(Name(table), QStringLiteral("Changed"));
            table->Cancel();
        }
    }
}
