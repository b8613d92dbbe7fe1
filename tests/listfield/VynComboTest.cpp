/*
 * Tests TVynDBCombo and TVynCustomDBCombo bound to a value-list field, using a fixture that
 * creates a Contacts table with two rows of Status 1 and a form with the table, field objects, a
 * data source and the combo. Keys go through QTest and mouse events are sent to the combos'
 * widgets. Results are read from the table state, the Status field and the combo's item index.
 * Further tests load combos from a stored layout, call Loaded in design mode, and build one
 * through CreateFieldControlHook, checking the style, items and popup menu each one gets.
 */
#include "listfield/VynList.h"

#include "dataset/VynDBFuncs.h"
#include "menus/VynPopup.h"
#include "platform/core/Layout.h"
#include "platform/core/TypInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "tests/db/DbFixture.h"
#include "tests/support/EventCounter.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>

using namespace vyn;
using namespace vyn::test;

namespace {

// A form on Contacts (Id, Name, Status) with Status a value-list field: Active, Paused, an
// empty line, Left. The combo under test comes first in tab order, an edit after it.
class ComboTest : public DbTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, before dir is used for any table.
        DbTest::SetUp();
        InitializeUnits();
        app = std::make_unique<TApplication>();
        // This table has no owner. It creates Contacts and writes Ann and Bob, both with Status 1,
        // the "Paused" line. It is then closed, so the form's table opens the file anew.
        TTable maker(nullptr);
        maker.SetDatabaseName(dir.Path());
        maker.SetTableName(QStringLiteral("Contacts"));
        maker.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        maker.FieldDefs().Add(QStringLiteral("Name"), ftString, 40);
        maker.FieldDefs().Add(QStringLiteral("Status"), ftSmallint);
        maker.CreateTable();
        maker.Open();
        for (const char* name : {"Ann", "Bob"}) {
            maker.Append();
            maker.FieldByName(QStringLiteral("Name"))->SetAsString(QString::fromUtf8(name));
            maker.FieldByName(QStringLiteral("Status"))->SetAsInteger(1);
            maker.Post();
        }
        maker.Close();

        form = new TForm(app.get());
        form->SetBounds(100, 100, 320, 200);
        table = new TTable(form);
        table->SetDatabaseName(dir.Path());
        table->SetTableName(QStringLiteral("Contacts"));
        // Id and Name get field objects owned by the form, chosen by the first letter of the name.
        // Status gets the value-list field below.
        for (const char* name : {"Id", "Name"}) {
            TField* f = name[0] == 'I' ? static_cast<TField*>(new TAutoIncField(form))
                                       : new TStringField(form);
            f->SetFieldName(QString::fromUtf8(name));
            f->SetDataSet(table);
        }
        status = new TVynListField(form);
        status->SetFieldName(QStringLiteral("Status"));
        status->SetDataSet(table);
        // The four lines stand for codes 0 to 3. Code 2 is the empty line, which the tests expect
        // to clear the field.
        TStringList lines(QStringList{"Active", "Paused", "", "Left"});
        status->SetValues(&lines);
        source = new TDataSource(form);
        source->SetDataSet(table);
        // The table is opened last, after every field is attached to it.
        table->Open();
    }
    void TearDown() override
    {
        // The application owns the form, so it is reset before DbTest::TearDown runs.
        app.reset();
        DbTest::TearDown();
    }
    // AddCombo builds either combo class on the same bounds and binding. It then adds the edit
    // next after the combo, so next comes second in tab order and is where Enter moves focus.
    template <class C = TVynDBCombo> C* AddCombo(const QString& field = QStringLiteral("Status"))
    {
        auto* c = new C(form);
        c->SetParent(form);
        c->SetBounds(8, 8, 200, 24);
        c->SetDataSource(source);
        c->SetDataField(field);
        next = new TEdit(form);
        next->SetParent(form);
        next->SetBounds(8, 48, 200, 24);
        return c;
    }
    void ShowFocused(TWinControl* c)
    {
        // The form is shown and activated and pending events are run before SetFocus, so the focus
        // lands on a visible, active window.
        form->Show();
        form->Widget()->activateWindow();
        QCoreApplication::processEvents();
        c->SetFocus();
    }
    static void Key(TWinControl* c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(c->Widget(), key, mods);
    }
    static void Char(TWinControl* c, char ch) { QTest::keyClick(c->Widget(), ch); }
    // A press or move holds the left button; a release holds none. Only a move reports no button
    // that changed. sendEvent delivers the event before returning.
    static void Press(TControl* c, QPoint pos, QEvent::Type type = QEvent::MouseButtonPress)
    {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent e(type, pos, c->Widget()->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c->Widget(), &e);
    }
    // Items are compared as a QStringList so they can be checked against kLines.
    QStringList Items(TCustomComboBox* c) const { return c->Items()->ToStringList(); }

    std::unique_ptr<TApplication> app;
    TForm* form = nullptr;
    TTable* table = nullptr;
    TVynListField* status = nullptr;
    TDataSource* source = nullptr;
    TEdit* next = nullptr;
};

// The same lines as the fixture's value list, in the same order.
const QStringList kLines{"Active", "Paused", "", "Left"};

} // namespace

TEST_F(ComboTest, StartsAsAListAndKeepsOnlyTheListStyles)
{
    auto* combo = AddCombo();
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(Items(combo), kLines);
    // The first record's Status is 1, so index 1, "Paused", is shown.
    EXPECT_EQ(combo->ItemIndex(), 1);
    // Both editable styles fall back to csDropDownList, whether set directly or through the
    // property system.
    for (TComboBoxStyle s : {csDropDown, csSimple}) {
        combo->SetStyle(s);
        EXPECT_EQ(combo->Style(), csDropDownList);
        SetOrdProp(combo, QStringLiteral("Style"), s); // as a stored layout would
        EXPECT_EQ(combo->Style(), csDropDownList);
    }
    // The owner-draw styles are kept, and the widget stays non-editable.
    combo->SetStyle(csOwnerDrawFixed);
    EXPECT_EQ(combo->Style(), csOwnerDrawFixed);
    combo->SetStyle(csOwnerDrawVariable);
    EXPECT_EQ(combo->Style(), csOwnerDrawVariable);
    EXPECT_FALSE(combo->ComboBox()->isEditable());

    // Items is published as a read-only integer whose value is the line count, 4.
    const TPropInfo* items = GetPropInfo(combo, QStringLiteral("Items"));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->Kind, TPropKind::Integer);
    EXPECT_FALSE(items->IsWritable());
    EXPECT_EQ(GetOrdProp(combo, QStringLiteral("Items")), 4);
}

TEST_F(ComboTest, DigitsSetTheCodeOfTheirLine)
{
    auto* combo = AddCombo();
    ShowFocused(combo);
    // Each case is the digit typed, the value the field should hold after it, and the item index
    // then shown.
    struct Case
    {
        char digit;
        Variant stored; // Null: cleared
        int shown;
    } cases[] = {
        {'0', Variant(0), 0},
        {'3', Variant(3), 3},
        {'1', Variant(1), 1},
        {'2', Variant(Null), -1}, // an empty line clears
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        Char(combo, c.digit);
        EXPECT_EQ(table->State(), dsEdit);
        EXPECT_EQ(status->AsVariant(), c.stored);
        EXPECT_EQ(combo->ItemIndex(), c.shown);
    }
    // Two digits in a row are two codes, never 13.
    Char(combo, '1');
    Char(combo, '3');
    EXPECT_EQ(status->AsInteger(), 3);
    // Posting and reopening the table shows that code 3 was written to the table.
    table->Post();
    EXPECT_EQ(
        OpenTable(QStringLiteral("Contacts"))->FieldByName(QStringLiteral("Status"))->AsInteger(),
        3);

    // Above MaxValue the digit is no code: the platform handles it (no such item).
    Char(combo, '7');
    EXPECT_EQ(status->AsInteger(), 3);
    EXPECT_EQ(combo->ItemIndex(), 3);
}

TEST_F(ComboTest, ADigitWhileTheListIsOpenIsNoCode)
{
    auto* combo = AddCombo();
    ShowFocused(combo);
    // With the list open, the digit is not taken as a code and Status stays 1.
    combo->SetDroppedDown(true);
    ASSERT_TRUE(combo->DroppedDown());
    Char(combo, '0');
    EXPECT_EQ(status->AsInteger(), 1);
    combo->SetDroppedDown(false);
}

TEST_F(ComboTest, BackspaceAndDeleteClearTheFieldAndLettersAreDropped)
{
    auto* combo = AddCombo();
    ShowFocused(combo);
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        // Cancel brings the record back to its stored Status 1 before each key.
        table->Cancel();
        ASSERT_EQ(status->AsInteger(), 1);
        Key(combo, key);
        EXPECT_EQ(table->State(), dsEdit);
        EXPECT_TRUE(status->IsNull());
        EXPECT_EQ(combo->ItemIndex(), -1);
    }
    table->Cancel();
    // A letter changes nothing and does not even start editing.
    Char(combo, 'p'); // would pick "Paused" in a plain list
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(status->AsInteger(), 1);
    EXPECT_EQ(combo->ItemIndex(), 1);
}

TEST_F(ComboTest, ShortcutsChangeNothingWhenTheComboOrFieldIsReadOnly)
{
    auto* combo = AddCombo();
    ShowFocused(combo);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "combo read-only" : "field read-only");
        // In the second round the combo is writable again, so only the field's read-only blocks
        // the shortcuts.
        combo->SetReadOnly(round == 0);
        status->SetReadOnly(round == 1);
        Char(combo, '0');
        Key(combo, Qt::Key_Delete);
        Key(combo, Qt::Key_Backspace);
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(status->AsInteger(), 1);
    }
}

TEST_F(ComboTest, WithoutAutoEditAShortcutFailsWithTheDatasetsError)
{
    auto* combo = AddCombo();
    ShowFocused(combo);
    // With AutoEdit off the table cannot enter edit. Each shortcut then raises an error, which
    // OnException collects; the digit and Delete give the same non-empty message.
    source->SetAutoEdit(false);
    QStringList shown;
    app->OnException = [&](TObject*, const Exception& e) { shown << e.Message(); };
    Char(combo, '0');
    Key(combo, Qt::Key_Delete);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_FALSE(shown[0].isEmpty());
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(status->AsInteger(), 1);
}

TEST_F(ComboTest, ControlEnterOpensTheListAndEnterMovesOnOnlyInTheFormCombo)
{
    auto* combo = AddCombo();
    ShowFocused(combo);
    // Ctrl+Enter opens the list only once the event loop runs. It also puts the table in edit.
    Key(combo, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(combo->DroppedDown()); // posted, not sent
    QCoreApplication::processEvents();
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(table->State(), dsEdit);
    combo->SetDroppedDown(false);
    EXPECT_TRUE(combo->Focused());
    table->Cancel();

    // A plain Enter moves focus to next in the form combo.
    Key(combo, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(next->Focused());

    // Both are deleted so AddCombo builds a new combo and edit in the same places.
    delete combo;
    delete next;
    auto* custom = AddCombo<TVynCustomDBCombo>();
    ShowFocused(custom);
    // The custom combo keeps its focus on Enter.
    Key(custom, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(custom->Focused());
}

TEST_F(ComboTest, TheFirstClickOnTheTextOnlyFocusesAndMayStartADrag)
{
    auto* combo = AddCombo();
    ShowFocused(next);
    // The button's left edge is taken as the width minus the scroll bar width. Clicks at button -
    // 2 land on the text, and clicks at button + 2 land on the button.
    const int button = combo->Width() - GetSystemMetrics(SM_CXHSCROLL);
    // While next has focus, a click on the text only moves focus to the combo. Moving 22 pixels
    // with the button held then starts a drag, and the release ends it.
    Press(combo, {button - 2, 10});
    EXPECT_TRUE(combo->Focused());
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(combo->Dragging());
    Press(combo, {button + 20, 10}, QEvent::MouseMove);
    EXPECT_TRUE(combo->Dragging());
    Press(combo, {button + 20, 10}, QEvent::MouseButtonRelease);
    EXPECT_FALSE(combo->Dragging());

    Press(combo, {10, 10}); // focused now: the list opens
    EXPECT_TRUE(combo->DroppedDown());
    combo->SetDroppedDown(false);
    Press(combo, {10, 10}, QEvent::MouseButtonRelease);

    next->SetFocus();
    // With focus elsewhere, a click on the button opens the list at once.
    Press(combo, {button + 2, 10}); // on the button: as any combo
    EXPECT_TRUE(combo->DroppedDown());
    combo->SetDroppedDown(false);
}

TEST_F(ComboTest, ItemsFollowTheBindingTheParentAndTheDataset)
{
    // In either order, the items come once there are a parent and a value-list field.
    auto* early = new TVynDBCombo(form);
    // Bound before it has a parent, the combo stays empty until SetParent.
    early->SetDataSource(source);
    early->SetDataField(QStringLiteral("Status"));
    EXPECT_EQ(early->Items()->Count(), 0);
    early->SetParent(form);
    EXPECT_EQ(Items(early), kLines);
    EXPECT_EQ(early->ItemIndex(), 1);

    auto* late = new TVynDBCombo(form);
    late->SetParent(form);
    late->SetDataField(QStringLiteral("Status"));
    EXPECT_EQ(late->Items()->Count(), 0);
    late->SetDataSource(source);
    EXPECT_EQ(Items(late), kLines);
    // Binding to Name, which is not a value-list field, empties the items.
    late->SetDataField(QStringLiteral("Name")); // not a value-list field
    EXPECT_EQ(late->Items()->Count(), 0);

    // Made in code, the combo never ran Loaded: the dataset opening does not fill it.
    table->Close();
    EXPECT_EQ(Items(early), kLines);
    table->Open();
    EXPECT_EQ(Items(early), kLines);
}

TEST_F(ComboTest, ACodeComboOnANonListFieldActsAsThePlatformCombo)
{
    auto* combo = AddCombo(QStringLiteral("Name"));
    ShowFocused(combo);
    // On Name the digit and Delete act as in a plain combo, so Name stays "Ann".
    Char(combo, '0');
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
    Key(combo, Qt::Key_Delete);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ann"));
}

TEST_F(ComboTest, StoredCombosFollowTheDatasetAndGetTheSharedMenuUnlessTheyHaveOne)
{
    // %1 is filled with dir, so Table1 opens the fixture's Contacts. Table1Status has only two
    // lines.
    const QByteArray layout = QStringLiteral(R"(object Stored: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 120
  object Table1: TTable
    DatabaseName = '%1'
    TableName = 'Contacts'
    object Table1Status: TVynListField
      FieldName = 'Status'
      Values.Strings = (
        'Active'
        'Paused')
    end
  end
  object DataSource1: TDataSource
    DataSet = Table1
  end
  object PopupMenu1: TPopupMenu
  end
  object Combo1: TVynDBCombo
    Left = 8
    Top = 8
    Width = 145
    Height = 21
    DataField = 'Status'
    DataSource = DataSource1
    Style = csDropDown
  end
  object Combo2: TVynDBCombo
    Left = 8
    Top = 40
    Width = 145
    Height = 21
    DataField = 'Status'
    DataSource = DataSource1
    PopupMenu = PopupMenu1
    Style = csOwnerDrawFixed
  end
  object Combo3: TVynCustomDBCombo
    Left = 8
    Top = 72
    Width = 145
    Height = 21
    DataField = 'Status'
    DataSource = DataSource1
  end
end
)")
                                  .arg(dir.Path())
                                  .toUtf8();
    // The unique_ptr owns the loaded form and frees it with all its components at the end of the
    // test.
    std::unique_ptr<TComponent> stored(CreateComponentFromLayout(layout, nullptr));
    auto find = [&](const char* name) { return stored->FindComponent(QString::fromUtf8(name)); };
    auto* combo1 = dynamic_cast<TVynDBCombo*>(find("Combo1"));
    auto* combo2 = dynamic_cast<TVynDBCombo*>(find("Combo2"));
    auto* combo3 = dynamic_cast<TVynCustomDBCombo*>(find("Combo3"));
    ASSERT_TRUE(combo1 && combo2 && combo3);
    // Combo1's stored csDropDown comes back as csDropDownList; Combo2's owner-draw style is kept.
    EXPECT_EQ(combo1->Style(), csDropDownList);
    EXPECT_EQ(combo2->Style(), csOwnerDrawFixed);
    // Combo1 has no menu of its own and gets the shared one; Combo2 keeps PopupMenu1, and the
    // custom combo gets none.
    EXPECT_EQ(combo1->PopupMenu(), FieldControlsPopupMenu());
    EXPECT_EQ(combo2->PopupMenu(), find("PopupMenu1"));
    EXPECT_EQ(combo3->PopupMenu(), nullptr);

    auto* t = dynamic_cast<TTable*>(find("Table1"));
    // Loaded combos fill their items when the dataset opens and empty them, with index -1, when it
    // closes.
    EXPECT_EQ(combo1->Items()->Count(), 0);
    t->Open(); // the items follow the dataset
    EXPECT_EQ(Items(combo1), (QStringList{"Active", "Paused"}));
    EXPECT_EQ(combo1->ItemIndex(), 1);
    EXPECT_EQ(Items(combo3), (QStringList{"Active", "Paused"}));
    t->Close();
    EXPECT_EQ(combo1->Items()->Count(), 0);
    EXPECT_EQ(combo1->ItemIndex(), -1);
    t->Open();
    EXPECT_EQ(combo2->Items()->Count(), 2);
    EXPECT_EQ(combo2->ItemIndex(), 1);
}

TEST_F(ComboTest, LoadedInDesignModeAComboGetsNoMenu)
{
    // The local subclass makes Loaded public and inherits the constructors, so the test can call
    // Loaded on a designing combo.
    struct TDesignedCombo : TVynDBCombo
    {
        using TVynDBCombo::Loaded;
        using TVynDBCombo::TVynDBCombo;
    };
    auto* combo = new TDesignedCombo(form);
    combo->SetDesigning(true);
    combo->Loaded();
    EXPECT_EQ(combo->PopupMenu(), nullptr);
}

TEST_F(ComboTest, TheControlHookMakesAFormComboWithTheSharedMenu)
{
    ASSERT_NE(CreateFieldControlHook, nullptr);
    // For the value-list field, the hook returns an unbound combo owned by the form, with no
    // parent and the shared menu. For Name it returns nullptr.
    TControl* made = CreateFieldControlHook(form, status);
    auto* combo = dynamic_cast<TVynDBCombo*>(made);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Owner(), form);
    EXPECT_EQ(combo->Parent(), nullptr);
    EXPECT_EQ(combo->DataSource(), nullptr);
    EXPECT_EQ(combo->DataField(), QString());
    EXPECT_EQ(combo->PopupMenu(), FieldControlsPopupMenu());
    EXPECT_EQ(CreateFieldControlHook(form, table->FieldByName(QStringLiteral("Name"))), nullptr);
}

// Focused on a record being edited, the combo is destroyed (by itself, and with its form): none
// of its events fires, and the record keeps the code the user chose.
TEST_F(ComboTest, NoEventOfTheComboFiresOnceItsDestructionBegins)
{
    for (bool withForm : {false, true}) {
        SCOPED_TRACE(withForm ? "with its form" : "by itself");
        TVynDBCombo* combo = AddCombo();
        ShowFocused(combo);
        // The record is left in edit with Status 3 while the combo has focus.
        table->First();
        table->Edit();
        status->SetAsInteger(3);
        QStringList fired;
        // Every published event of these types fired on the combo is named in fired.
        CountPublishedEvents<TNotifyEvent, TKeyEvent, TKeyPressEvent, TMouseEvent, TEndDragEvent,
                             TDrawItemEvent, TMeasureItemEvent>(combo, fired);
        if (withForm) {
            delete form;
            // The fixture's pointer is cleared, since the form no longer exists.
            form = nullptr;
        } else {
            delete combo;
        }
        // Any posted event runs before the check, so a late one would still be counted.
        QCoreApplication::processEvents();
        EXPECT_TRUE(fired.isEmpty()) << fired.join(u' ').toStdString();
        // The table was owned by the form, so the record is only checked when the combo was
        // deleted alone.
        if (!withForm) {
            EXPECT_EQ(table->State(), dsEdit);
            EXPECT_EQ(status->AsInteger(), 3);
            table->Cancel();
        }
    }
}
