/*
 * Tests a field that shows a small-integer column as one line of its Values list: a stored code n
 * reads as line n, and writing text stores the index of the first line that matches it, ignoring
 * case. The fixture creates a Paints table in the test directory and opens it through a TTable
 * whose Id and Colour field objects are owned by form. It then appends a record, so each test
 * starts in insert state with Colour writable. The cases cover defaults, conversions and their
 * error messages, range limits, codes outside the list, notification when Values changes, oversize
 * lists, the setup and combo hooks, and loading from a stored layout.
 */
#include "listfield/VynList.h"

#include "dataset/VynDBFuncs.h"
#include "platform/core/Layout.h"
#include "platform/ui/StdCtrls.h"
#include "tests/db/DbFixture.h"

using namespace vyn;
using namespace vyn::test;

namespace {

// Paints: Id auto-increment, Colour smallint, shown through a value-list field.
class ListFieldTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Unit start-up runs before anything else, so the hooks checked in later tests are already
        // in place.
        InitializeUnits();
        // This ownerless table object only creates the file; the tests use a second object on the
        // same path.
        TTable maker(nullptr);
        maker.SetDatabaseName(dir.Path());
        maker.SetTableName(QStringLiteral("Paints"));
        maker.FieldDefs().Add(QStringLiteral("Id"), ftAutoInc);
        maker.FieldDefs().Add(QStringLiteral("Colour"), ftSmallint);
        maker.CreateTable();
        t = std::make_unique<TTable>(&form);
        t->SetDatabaseName(dir.Path());
        t->SetTableName(QStringLiteral("Paints"));
        // The field objects are attached before Open, so the dataset opens with them as its Id and
        // Colour fields.
        auto* id = new TAutoIncField(&form);
        id->SetFieldName(QStringLiteral("Id"));
        id->SetDataSet(t.get());
        field = new TVynListField(&form);
        field->SetFieldName(QStringLiteral("Colour"));
        field->SetDataSet(t.get());
        t->Open();
        // Append leaves the new record in insert state, so tests can write Colour without calling
        // Edit.
        t->Append();
    }
    void SetLines(const QStringList& lines)
    {
        // The lines are wrapped in a local TStringList because SetValues takes a string-list
        // pointer.
        TStringList l(lines);
        field->SetValues(&l);
    }
    // The message of the error f raises; every refusal of a value is of kind dekInvalidValue.
    QString Error(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Kind(), dekInvalidValue) << e.what();
            return e.Message();
        }
        // A placeholder text rather than an empty string, so an expected error that never comes
        // fails the comparison with a readable value.
        return QStringLiteral("(no error)");
    }

    // Declared before t, so the table is released before the component that owns its field
    // objects.
    TComponent form{nullptr};
    std::unique_ptr<TTable> t;
    // Owned by form; kept as a raw pointer only for direct access in the tests.
    TVynListField* field = nullptr;
};

} // namespace

TEST_F(ListFieldTest, StartsEmptyLeftAlignedAndRangeless)
{
    // A field made without a dataset shows the defaults: no lines, MaxValue one below MinValue,
    // MaxValue and DisplayFormat read-only to the property system, and Values published as a
    // string list.
    TVynListField fresh(nullptr);
    EXPECT_EQ(fresh.MinValue(), 0);
    EXPECT_EQ(fresh.MaxValue(), -1);
    EXPECT_EQ(fresh.Values()->Count(), 0);
    EXPECT_EQ(fresh.Alignment(), taLeftJustify);
    EXPECT_EQ(fresh.DisplayFormat(), QString());
    EXPECT_FALSE(GetPropInfo(&fresh, QStringLiteral("MaxValue"))->IsWritable());
    EXPECT_FALSE(GetPropInfo(&fresh, QStringLiteral("DisplayFormat"))->IsWritable());
    EXPECT_EQ(GetPropInfo(&fresh, QStringLiteral("Values"))->Kind, TPropKind::StringList);
}

TEST_F(ListFieldTest, TextsAndCodes)
{
    SetLines({"Red", "Green", "Blue", "", "Green"});
    struct Case
    {
        const char* text; // written as text; "#n" writes code n
        const char* shown;
        const char* error;
    } cases[] = {
        {"#1", "Green", nullptr},
        {"green", "Green", nullptr},
        {"BLUE", "Blue", nullptr},
        {"#4", "Green", nullptr}, // a later copy still shows its text
        {"#3", "", nullptr},      // a gap clears
        {"", "", nullptr},
        {"Gr", nullptr, "Invalid value for field 'Colour'"},
        {" Red", nullptr, "Invalid value for field 'Colour'"},
        {"#5", nullptr, "5 is not a valid value for field 'Colour'. The allowed range is 0 to 4"},
        {"#-1", nullptr, "-1 is not a valid value for field 'Colour'. The allowed range is 0 to 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Resetting to code 0 before each case lets the error cases check that a refused write
        // leaves the value as it was.
        field->SetAsInteger(0);
        const QString text = QString::fromUtf8(c.text);
        auto write = [&] {
            // A text starting with '#' goes through SetAsInteger; for example '#5' writes 5, one
            // above MaxValue 4, which raises the range message.
            if (text.startsWith(QLatin1Char('#')))
                field->SetAsInteger(text.mid(1).toInt());
            else
                field->SetAsString(text);
        };
        // Matching is exact apart from case: 'Gr' is only a prefix and ' Red' carries a leading
        // space, so both get the message that quotes no range.
        if (c.error) {
            EXPECT_EQ(Error(write), QString::fromUtf8(c.error));
            EXPECT_EQ(field->AsInteger(), 0); // unchanged
        } else {
            write();
            // AsString, Text and DisplayText all give the same line, with no display format
            // applied.
            EXPECT_EQ(field->AsString(), QString::fromUtf8(c.shown));
            EXPECT_EQ(field->Text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(field->DisplayText(), QString::fromUtf8(c.shown));
        }
    }
    field->SetAsString(QStringLiteral("Green"));
    EXPECT_EQ(field->AsInteger(), 1); // the first of repeated lines
    // A float is rounded, not truncated: 1.6 becomes code 2, Blue.
    field->SetAsFloat(1.6);
    EXPECT_EQ(field->AsString(), QStringLiteral("Blue"));
    // A string variant holding '0' gives code 0, Red, while one holding 'x' is refused below with
    // the text message, not a range message.
    field->SetAsVariant(Variant(QStringLiteral("0")));
    EXPECT_EQ(field->AsString(), QStringLiteral("Red"));
    // A null variant makes the field null, and a null field reads as the empty string.
    field->SetAsVariant(Variant(Null));
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(field->AsString(), QString());
    EXPECT_EQ(Error([&] { field->SetAsVariant(Variant(QStringLiteral("x"))); }),
              QStringLiteral("Invalid value for field 'Colour'"));
    // Once a display label is set, error messages name the field by it instead of the field name.
    field->SetDisplayLabel(QStringLiteral("Paint colour"));
    EXPECT_EQ(Error([&] { field->SetAsString(QStringLiteral("Pink")); }),
              QStringLiteral("Invalid value for field 'Paint colour'"));
}

TEST_F(ListFieldTest, OneLineAndEmptyLists)
{
    SetLines({"Only"});
    field->SetAsInteger(-32768); // both limits 0: the small-integer range applies
    // The value -32768 is accepted, but it matches no line, so the field reads as empty.
    EXPECT_EQ(field->AsString(), QString());
    field->SetAsInteger(0);
    EXPECT_EQ(field->AsString(), QStringLiteral("Only"));
    // 40000 is beyond the small-integer limits, and the message quotes those limits instead of the
    // list's.
    EXPECT_EQ(
        Error([&] { field->SetAsInteger(40000); }),
        QStringLiteral(
            "40000 is not a valid value for field 'Colour'. The allowed range is -32768 to 32767"));

    // An empty list gives MaxValue -1 again, so the range 0 to -1 refuses every code and no text
    // can match; only the empty string, which writes null, still succeeds.
    SetLines({});
    EXPECT_EQ(field->MaxValue(), -1);
    EXPECT_EQ(
        Error([&] { field->SetAsInteger(0); }),
        QStringLiteral("0 is not a valid value for field 'Colour'. The allowed range is 0 to -1"));
    EXPECT_EQ(Error([&] { field->SetAsString(QStringLiteral("a")); }),
              QStringLiteral("Invalid value for field 'Colour'"));
    field->SetAsString(QString());
    EXPECT_TRUE(field->IsNull());
}

TEST_F(ListFieldTest, StoredCodesOutsideTheListShowNothing)
{
    SetLines({"Red", "Green"});
    field->SetAsInteger(1);
    // Posting stores code 1 so that a second table object can change the same record.
    t->Post();
    auto raw = OpenTable(QStringLiteral("Paints"));
    raw->Edit();
    raw->FieldByName(QStringLiteral("Colour"))->SetAsInteger(9); // another program's value
    raw->Post();
    // Refresh rereads the record; the code 9 that was written through the other object is kept as
    // stored and reads as empty text instead of raising.
    t->Refresh();
    EXPECT_EQ(field->AsInteger(), 9);
    EXPECT_EQ(field->AsString(), QString());
}

TEST_F(ListFieldTest, WritingValuesWhileOpenShowsTheNewTextAtOnce)
{
    SetLines({"Red", "Green"});
    field->SetAsInteger(1);
    t->Post();
    TDataSource source(nullptr);
    // A data link on Colour logs the display text each time it is told the data changed.
    source.SetDataSet(t.get());
    TFieldDataLink link;
    QStringList shown;
    link.OnDataChange = [&](TObject*) {
        shown << (link.Field() ? link.Field()->DisplayText() : QString());
    };
    link.SetDataSource(&source);
    link.SetFieldName(QStringLiteral("Colour"));
    // The log is cleared after connecting, so only notifications caused by the new Values are
    // counted.
    shown.clear();
    SetLines({"Rouge", "Vert"});
    // Changing Values sends exactly one notification, carrying the new text for the same code, and
    // does not put the dataset into edit.
    EXPECT_EQ(shown, QStringList{"Vert"});
    EXPECT_EQ(field->AsInteger(), 1); // the stored code is untouched
    EXPECT_EQ(t->State(), dsBrowse);
}

TEST_F(ListFieldTest, MoreThan32768LinesFailAndKeepMaxValue)
{
    // Two lines first, so MaxValue starts at 1.
    SetLines({"a", "b"});
    QStringList many;
    for (int i = 0; i < 32770; ++i)
        many << QString::number(i);
    TStringList lines(many);
    // 32770 lines would need MaxValue 32769, one above the small-integer maximum, so SetValues
    // raises the range error.
    EXPECT_EQ(
        Error([&] { field->SetValues(&lines); }),
        QStringLiteral(
            "32769 is not a valid value for field 'Colour'. The allowed range is -32768 to 32767"));
    EXPECT_EQ(field->Values()->Count(), 32770); // copied already
    // MaxValue keeps the value from the earlier two-line list, although Values already holds the
    // new lines.
    EXPECT_EQ(field->MaxValue(), 1);
}

TEST_F(ListFieldTest, TheSetupHookSetsTheWidthAndChainsThePreviousOne)
{
    ASSERT_NE(SetupFieldHook, nullptr);
    SetLines({"Red", "Magenta", ""});
    // For these lines the hook sets the display width to 10.
    SetupFieldHook(field);
    EXPECT_EQ(field->DisplayWidth(), 10);
    SetLines({"", ""});
    field->SetDisplayWidth(4);
    // With only empty lines, the hook leaves the width of 4 that was set by hand unchanged.
    SetupFieldHook(field);
    EXPECT_EQ(field->DisplayWidth(), 4);
    // A calculated field keeps its width whatever its lines, so the hook must leave it untouched.
    TVynListField calc(nullptr);
    calc.SetFieldKind(fkCalculated);
    TStringList long_(QStringList{"A very long text"});
    calc.SetValues(&long_);
    const int before = calc.DisplayWidth();
    SetupFieldHook(&calc);
    EXPECT_EQ(calc.DisplayWidth(), before);
    // Running the start-up again keeps one link in the chain.
    FinalizeUnits();
    InitializeUnits();
    // After finalising and starting the units again, the hook still gives 10 for these lines.
    SetLines({"Red", "Magenta"});
    SetupFieldHook(field);
    EXPECT_EQ(field->DisplayWidth(), 10);
}

TEST_F(ListFieldTest, TheComboHookMakesAPlainComboForValueListFieldsOnly)
{
    ASSERT_NE(CreateFieldComboHook, nullptr);
    // For a value-list field the hook returns a combo box owned by the given owner, with no parent
    // and no items of its own; for the Id field it returns null.
    TComboBox* combo = CreateFieldComboHook(&form, field);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Owner(), &form);
    EXPECT_EQ(combo->Parent(), nullptr);
    EXPECT_EQ(combo->Items()->Count(), 0);
    EXPECT_EQ(CreateFieldComboHook(&form, t->FieldByName(QStringLiteral("Id"))), nullptr);
}

TEST_F(ListFieldTest, LoadsFromAStoredLayout)
{
    const QByteArray layout = R"(object Module: TComponent
  object Paints: TTable
    DatabaseName = 'X'
    TableName = 'Paints'
    object PaintsColour: TVynListField
      FieldName = 'Colour'
      Values.Strings = (
        'Red'
        'Green'
        'Blue')
    end
  end
end
)";
    // Reading the layout creates the module with its table and field; the Values.Strings block
    // fills Values, so MaxValue becomes 2.
    std::unique_ptr<TComponent> module(CreateComponentFromLayout(layout, nullptr));
    auto* f = dynamic_cast<TVynListField*>(module->FindComponent(QStringLiteral("PaintsColour")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MaxValue(), 2);
    EXPECT_EQ(f->Values()->Strings(2), QStringLiteral("Blue"));
    auto* table = dynamic_cast<TTable*>(module->FindComponent(QStringLiteral("Paints")));
    ASSERT_NE(table, nullptr);
    // The field nested under the table object in the layout gets that table as its dataset.
    EXPECT_EQ(f->DataSet(), table);
}
