// A data-aware form as a screen reader meets it: every control with a name, a role and a state
// through Qt's accessibility interfaces.
#include "platform/db/DBTables.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/dbctrls/DBGrids.h"
#include "platform/dbctrls/DBNavigator.h"
#include "platform/dbctrls/DBRichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "tests/dbctrls/DbFormFixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTableView>
#include <QToolButton>

using namespace vyn;
using namespace vyn::test;

namespace {

class Accessibility : public DBCtrlsTest
{
protected:
    // A missing interface is recorded as a test failure, but the pointer is still returned, so the
    // caller may go on to dereference it.
    static QAccessibleInterface* Of(QWidget* W)
    {
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(W);
        EXPECT_NE(i, nullptr);
        return i;
    }
    // Name is the text a screen reader announces for the control's widget.
    static QString Name(TControl* C) { return Of(C->Widget())->text(QAccessible::Name); }
};

} // namespace

TEST_F(Accessibility, ControlsAreNamedByTheirLabelOrTheirField)
{
    auto* name = Add<TDBEdit>(QStringLiteral("Name"), 8);
    auto* age = Add<TDBEdit>(QStringLiteral("Age"), 40);
    age->Field()->SetDisplayLabel(QStringLiteral("Age in years"));
    auto* rich = Add<TDBRichEdit>(QStringLiteral("Rich"), 72);
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption(QStringLiteral("&Full name"));
    // Linked by SetFocusControl, the label's caption without its '&' becomes the edit's accessible
    // name, in place of the field name.
    label->SetFocusControl(name);
    auto* check = new TCheckBox(form);
    check->SetParent(form);
    check->SetCaption(QStringLiteral("&Archived"));
    check->SetChecked(true);
    Show();

    // Table of cases: the control, the name read out and its role.
    struct Case
    {
        TControl* control;
        QString name;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {name, QStringLiteral("Full name"), QAccessible::EditableText},
        {age, QStringLiteral("Age in years"), QAccessible::EditableText},
        {rich, QStringLiteral("Rich"), QAccessible::EditableText},
        {check, QStringLiteral("Archived"), QAccessible::CheckBox},
    };
    for (const Case& c : cases) {
        // The trace names the control's class and expected name, so a failing case in the loop
        // shows which one failed.
        SCOPED_TRACE(c.control->ClassName().toStdString() + " " + c.name.toStdString());
        EXPECT_EQ(Name(c.control), c.name);
        EXPECT_EQ(Of(c.control->Widget())->role(), c.role);
    }
    EXPECT_TRUE(Of(check->Widget())->state().checked);

    // The label's caption follows; without the label the field names the control again.
    label->SetCaption(QStringLiteral("Person"));
    EXPECT_EQ(Name(name), QStringLiteral("Person"));
    delete label;
    // Once the label is destroyed the name falls back to the field name.
    EXPECT_EQ(Name(name), QStringLiteral("Name"));

    // A read-only field's control says so.
    age->SetReadOnly(true);
    // The read-only state is checked after moving to the first record.
    table->First();
    EXPECT_TRUE(Of(age->Widget())->state().readOnly);
}

TEST_F(Accessibility, TheGridExposesItsCellsAndTheNavigatorItsButtons)
{
    auto* grid = new TDBGrid(form);
    grid->SetParent(form);
    grid->SetBounds(8, 8, 380, 150);
    grid->SetDataSource(source);
    auto* nav = new TDBNavigator(form);
    nav->SetParent(form);
    nav->SetBounds(8, 170, 300, 25);
    nav->SetDataSource(source);
    Show();

    // The accessible table is the grid's inner view, not the grid's own widget.
    QAccessibleInterface* view = Of(grid->View());
    ASSERT_EQ(view->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = view->tableInterface();
    ASSERT_NE(cells, nullptr);
    // At least three rows are expected from the fixture's data.
    EXPECT_GE(cells->rowCount(), 3);
    // Somewhere in the first row stands the first record's name.
    bool found = false;
    // The whole first row is searched for "Ann" rather than one fixed column.
    for (int c = 0; c < cells->columnCount(); ++c)
        if (QAccessibleInterface* cell = cells->cellAt(0, c))
            found = found || cell->text(QAccessible::Name) == QLatin1String("Ann");
    EXPECT_TRUE(found);

    QStringList names;
    // Each tool button inside the navigator is checked for the button role and its accessible name
    // is collected.
    for (QToolButton* b : nav->Widget()->findChildren<QToolButton*>()) {
        QAccessibleInterface* button = Of(b);
        EXPECT_EQ(button->role(), QAccessible::Button);
        names << button->text(QAccessible::Name);
    }
    EXPECT_TRUE(names.contains(QStringLiteral("First record"))) << names.join('|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Delete record")));
    // An empty string in the list would mean a button has no accessible name.
    EXPECT_FALSE(names.contains(QString()));
}
