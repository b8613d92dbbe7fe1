/*
 * Tests the field classes against a table holding one column of each type: round trips through
 * storage, null versus empty, integer conversion and range checks, display and edit formats with
 * their events, raw native buffers, required fields, time-of-day parsing and the refusal of broken
 * UTF-16 text. FieldsFixture creates and opens the table and leaves one appended record in insert
 * state, so each test starts by writing into fields and ends by posting, cancelling or closing. F
 * looks a field up by name. The fixture is built over DbTest and, through VYN_ON_EVERY_ENGINE,
 * over every engine.
 */
#include "tests/db/DbFixture.h"

#include "platform/core/Stream.h"

#include <QDateTime>

using namespace vyn;
using namespace vyn::test;

namespace {

// A table with a column of every type, one empty record in insert state.
template <class Base> class FieldsFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A skipped engine gets no table, so t stays null and the body must not use it.
        if (this->IsSkipped())
            return;
        t = std::make_unique<TTable>(nullptr);
        t->SetDatabaseName(this->Db());
        t->SetTableName(QStringLiteral("All"));
        auto& d = t->FieldDefs();
        d.Add(QStringLiteral("Id"), ftAutoInc);
        // S holds at most five characters; the truncation and buffer-size tests below depend on
        // that size.
        d.Add(QStringLiteral("S"), ftString, 5);
        d.Add(QStringLiteral("Small"), ftSmallint);
        d.Add(QStringLiteral("Int"), ftInteger);
        d.Add(QStringLiteral("F"), ftFloat);
        d.Add(QStringLiteral("B"), ftBoolean);
        d.Add(QStringLiteral("D"), ftDate);
        d.Add(QStringLiteral("DT"), ftDateTime);
        d.Add(QStringLiteral("T"), ftTime);
        d.Add(QStringLiteral("M"), ftMemo);
        d.Add(QStringLiteral("Bl"), ftBlob);
        t->CreateTable();
        t->Open();
        // Append leaves a new record in insert state for every test to write into.
        t->Append();
    }
    // Goes through FieldByName, so an unknown name raises rather than returning null.
    TField* F(const char* name) { return t->FieldByName(QString::fromLatin1(name)); }
    std::unique_ptr<TTable> t;
};

using FieldsTest = FieldsFixture<DbTest>;
using FieldsOnEveryEngineTest = FieldsFixture<BothEngines>;
VYN_ON_EVERY_ENGINE(FieldsOnEveryEngineTest);

} // namespace

TEST_P(FieldsOnEveryEngineTest, EveryTypeSurvivesARoundTrip)
{
    // A leap day with milliseconds shows that both the date and the sub-second part of the time
    // are kept.
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 6, 789));
    // The length is given because the bytes begin with a zero byte, which would otherwise end the
    // literal at once.
    const QByteArray bytes("\x00\x01\xFF{\\rtf1 x}", 12);
    F("S")->SetAsString(QStringLiteral("héllo"));
    // The lowest 16-bit value and the highest 32-bit value, so range limits are kept exactly.
    F("Small")->SetAsInteger(-32768);
    F("Int")->SetAsInteger(2147483647);
    F("F")->SetAsFloat(3.25);
    F("B")->SetAsBoolean(true);
    F("D")->SetAsDateTime(when);
    F("DT")->SetAsDateTime(when);
    F("M")->SetAsString(QStringLiteral("{\\rtf1 Grüße}"));
    TMemoryStream blob(bytes);
    static_cast<TBlobField*>(F("Bl"))->LoadFromStream(&blob);
    t->Post();
    // Closing and reopening rereads the row from storage, so the checks see stored values rather
    // than the edit buffer.
    t->Close();
    t->Open();
    // The first record of a new table gets autoincrement value 1.
    EXPECT_EQ(F("Id")->AsInteger(), 1);
    EXPECT_EQ(F("S")->AsString(), QStringLiteral("héllo"));
    EXPECT_EQ(F("Small")->AsInteger(), -32768);
    EXPECT_EQ(F("Int")->AsInteger(), 2147483647);
    EXPECT_DOUBLE_EQ(F("F")->AsFloat(), 3.25);
    EXPECT_TRUE(F("B")->AsBoolean());
    // D keeps the date only; its time comes back as midnight.
    EXPECT_EQ(F("D")->AsDateTime(), QDateTime(when.date(), QTime(0, 0)));
    EXPECT_EQ(F("DT")->AsDateTime(), when);
    EXPECT_EQ(F("M")->AsString(), QStringLiteral("{\\rtf1 Grüße}"));
    EXPECT_EQ(F("Bl")->AsBytes(), bytes);
    EXPECT_TRUE(F("Bl")->IsBlob());
    EXPECT_TRUE(F("M")->IsBlob());
    EXPECT_FALSE(F("S")->IsBlob());

    // Classes made from the table.
    EXPECT_NE(dynamic_cast<TAutoIncField*>(F("Id")), nullptr);
    EXPECT_NE(dynamic_cast<TSmallintField*>(F("Small")), nullptr);
    EXPECT_NE(dynamic_cast<TMemoField*>(F("M")), nullptr);
    EXPECT_EQ(F("S")->Size(), 5);
    // The autoincrement value is set by the engine, so the field refuses changes.
    EXPECT_FALSE(F("Id")->CanModify());
    EXPECT_EQ(F("Int")->Alignment(), taRightJustify);
    EXPECT_EQ(F("S")->Alignment(), taLeftJustify);
}

TEST_P(FieldsOnEveryEngineTest, NullAndEmptyStaysApart)
{
    // An empty string written through SetAsString is stored as a value, not as null.
    F("S")->SetAsString(QString());
    F("M")->SetAsVariant(Variant(QByteArray()));
    t->Post();
    t->Close();
    t->Open();
    EXPECT_FALSE(F("S")->IsNull()); // an empty string is a value
    EXPECT_EQ(F("S")->AsString(), QString());
    EXPECT_FALSE(F("M")->IsNull());
    // D and Int were never set, so they read back null; a null integer reads as empty text and as
    // zero.
    EXPECT_TRUE(F("D")->IsNull());
    EXPECT_TRUE(F("Int")->IsNull());
    EXPECT_EQ(F("Int")->AsString(), QString());
    EXPECT_EQ(F("Int")->AsInteger(), 0);
}

TEST_P(FieldsOnEveryEngineTest, IntegerFieldsConvertAndCheckTheirRange)
{
    struct Case
    {
        const char* field;
        Variant value;
        const char* expected; // AsString afterwards, or the error
        bool error;
    } cases[] = {
        {"Small", Variant(2.5), "3", false},
        {"Small", Variant(-2.5), "-3", false},
        {"Small", Variant(QStringLiteral("12")), "12", false},
        {"Small", Variant(Null), "", false},
        {"Small", Variant(true), "1", false},
        {"Small", Variant(32768),
         "32768 is not a valid value for field 'Small'. The allowed range is -32768 to 32767",
         true},
        {"Small", Variant(QStringLiteral("abc")), "Invalid value for field 'Small'", true},
        {"Int", Variant(std::int64_t(1) << 40),
         "1099511627776 is not a valid value for field 'Int'. The allowed range is -2147483648 to "
         "2147483647",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case starts from 7, so a refused value can be seen to leave the field unchanged.
        F(c.field)->SetAsInteger(7);
        try {
            F(c.field)->SetAsVariant(c.value);
            EXPECT_FALSE(c.error);
            EXPECT_EQ(F(c.field)->AsString(), QString::fromUtf8(c.expected));
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(c.error);
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.expected));
            EXPECT_EQ(F(c.field)->AsInteger(), 7); // unchanged
        }
    }
    auto* small = static_cast<TIntegerField*>(F("Small"));
    // A user range of 0 to 2 replaces the type's range in both the check and the message.
    small->SetMinValue(0);
    small->SetMaxValue(2);
    try {
        small->SetAsInteger(3);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "3 is not a valid value for field 'Small'. The allowed range is 0 to 2"));
    }
    // 1.6 rounds to 2, which lies inside 0 to 2.
    small->SetAsFloat(1.6);
    EXPECT_EQ(small->AsInteger(), 2);
    // Once a display label is set, messages name the field by it instead of by its name.
    small->SetDisplayLabel(QStringLiteral("Level"));
    EXPECT_THROW(small->SetAsString(QStringLiteral("x")), EDatabaseError);
    try {
        small->SetAsString(QStringLiteral("x"));
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid value for field 'Level'"));
    }
    // Only signs and digits are accepted as keystrokes for an integer field; a point, an exponent,
    // a space and a comma are not.
    for (QChar ch : QStringLiteral("+-0123456789"))
        EXPECT_TRUE(small->IsValidChar(ch));
    for (QChar ch : QStringLiteral("a.e ,"))
        EXPECT_FALSE(small->IsValidChar(ch));
}

TEST_P(FieldsOnEveryEngineTest, TextFormatsEventsAndWritesOutsideEditing)
{
    auto* f = static_cast<TIntegerField*>(F("Int"));
    f->SetAsInteger(1234567);
    EXPECT_EQ(f->DisplayFormat(), QString());
    // The display format groups thousands, so 1234567 shows as 1,234,567.
    f->SetDisplayFormat(QStringLiteral("#,##0"));
    EXPECT_EQ(f->DisplayText(), QStringLiteral("1,234,567"));
    EXPECT_EQ(f->Text(), QStringLiteral("1,234,567")); // no edit format: the display format
    // An edit format takes over Text, while DisplayText keeps the display format.
    f->SetEditFormat(QStringLiteral("0"));
    EXPECT_EQ(f->Text(), QStringLiteral("1234567"));
    auto* fl = static_cast<TFloatField*>(F("F"));
    fl->SetAsFloat(2.5);
    fl->SetDisplayFormat(QStringLiteral("0.00 kg"));
    EXPECT_EQ(fl->DisplayText(), QStringLiteral("2.50 kg"));

    // OnGetText overrides both texts; its last argument tells whether the display text or the edit
    // text is asked for.
    F("S")->OnGetText = [](TField*, QString& text, bool display) {
        text = display ? "shown" : "edited";
    };
    EXPECT_EQ(F("S")->DisplayText(), QStringLiteral("shown"));
    EXPECT_EQ(F("S")->Text(), QStringLiteral("edited"));
    // OnSetText replaces the plain assignment; this one upper-cases the text before storing it.
    F("S")->OnSetText = [](TField* s, const QString& text) { s->SetAsString(text.toUpper()); };
    F("S")->SetText(QStringLiteral("abc"));
    EXPECT_EQ(F("S")->AsString(), QStringLiteral("ABC"));
    // S's size of 5 cuts the value to its first five characters.
    F("S")->SetAsString(QStringLiteral("toolongtext"));
    EXPECT_EQ(F("S")->AsVariant().ToString(), QStringLiteral("toolo"));

    int changes = 0;
    F("Small")->OnChange = [&](TField*) { ++changes; };
    // A throwing OnValidate rejects the value before it is stored, so the field keeps 4 and
    // OnChange does not fire for -1.
    F("Small")->OnValidate = [](TField* s) {
        if (s->AsInteger() < 0)
            throw EDatabaseError(QStringLiteral("negative"));
    };
    F("Small")->SetAsInteger(4);
    EXPECT_THROW(F("Small")->SetAsInteger(-1), EDatabaseError);
    EXPECT_EQ(F("Small")->AsInteger(), 4);
    EXPECT_EQ(changes, 1);
    // DataChanged fires OnChange directly, without a new value being set.
    F("Small")->DataChanged();
    EXPECT_EQ(changes, 2);

    // Lower-case text is taken and reads back capitalised.
    F("B")->SetAsString(QStringLiteral("false"));
    EXPECT_EQ(F("B")->AsString(), QStringLiteral("False"));

    // After Cancel the dataset is browsing, so writing a field is refused with the dataset's name
    // in front of the message.
    t->Cancel();
    t->SetName(QStringLiteral("Table1"));
    try {
        F("Int")->SetAsInteger(1);
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Table1: Dataset not in edit or insert mode"));
    }
}

TEST_P(FieldsOnEveryEngineTest, NativeDataHoldsTheValueAndNoBufferMeansNull)
{
    struct Case
    {
        const char* field;
        Variant value;
        // Bytes of the field's native buffer for this type.
        int size;
    } cases[] = {
        {"Small", Variant(-5), 2},
        {"Int", Variant(123456), 4},
        {"F", Variant(1.5), 8},
        {"B", Variant(true), 2},
        {"S", Variant(QStringLiteral("")), 21},
        {"S", Variant(QStringLiteral("ab")), 21},
        {"DT", Variant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TField* f = F(c.field);
        f->SetAsVariant(c.value);
        ASSERT_EQ(f->DataSize(), c.size);
        // A buffer of exactly the reported size receives the value in native form.
        QByteArray buffer(f->DataSize(), '\x55');
        ASSERT_TRUE(f->GetData(buffer.data()));
        const Variant before = f->AsVariant();
        // A null buffer makes the field null, and GetData then reports that there is no value.
        f->SetData(nullptr);
        EXPECT_TRUE(f->IsNull());
        EXPECT_FALSE(f->GetData(buffer.data()));
        // Writing the saved buffer back restores the exact value read before.
        f->SetData(buffer.constData());
        EXPECT_EQ(f->AsVariant(), before);
    }
}

TEST_P(FieldsOnEveryEngineTest, RequiredFieldsAndUnknownNames)
{
    // Drops the fixture's pending record and column definitions so a new table with a required
    // column can be built.
    t->Cancel();
    t->Close();
    t->FieldDefs().Clear();
    t->SetTableName(QStringLiteral("Req"));
    t->FieldDefs().Add(QStringLiteral("Id"), ftAutoInc); // a server table needs a key to be written
    // The fourth argument marks Name as required.
    t->FieldDefs().Add(QStringLiteral("Name"), ftString, 10, true);
    t->CreateTable();
    t->Open();
    t->Insert();
    t->FieldByName(QStringLiteral("Name"))->SetDisplayLabel(QStringLiteral("Full name"));
    try {
        // Posting with Name empty is refused with the field named by its display label, and the
        // record stays in insert state.
        t->Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'Full name' must have a value"));
    }
    EXPECT_EQ(t->State(), dsInsert);
    t->SetName(QStringLiteral("Table1"));
    try {
        // FieldByName raises for an unknown name, with the dataset's name in front, while
        // FindField returns null.
        t->FieldByName(QStringLiteral("Nope"));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Table1: Field 'Nope' not found"));
    }
    EXPECT_EQ(t->FindField(QStringLiteral("nope")), nullptr);
}

TEST_P(FieldsOnEveryEngineTest, TimeFieldsTakeTimesOfDayAndKeepThem)
{
    ASSERT_TRUE(dynamic_cast<TTimeField*>(F("T")));
    const struct
    {
        const char* text;
        const char* shown; // null: refused
    } cases[] = {{"13:00:00", "13:00:00"},
                 {"13:00", "13:00:00"},
                 {" 7:05 ", "07:05:00"},
                 {"23:59:59.250", "23:59:59"},
                 {"2024-01-02 13:00:00", nullptr},
                 {"25:00", nullptr},
                 {"noon", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clear makes the field null first, so a refused text can be seen to leave it null.
        F("T")->Clear();
        if (!c.shown) {
            try {
                F("T")->SetAsString(QString::fromLatin1(c.text));
                FAIL() << "taken";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Kind(), dekInvalidValue);
                EXPECT_TRUE(F("T")->IsNull());
            }
            continue;
        }
        F("T")->SetAsString(QString::fromLatin1(c.text));
        EXPECT_EQ(F("T")->AsString(), QString::fromLatin1(c.shown));
    }
    // A date and time given as such keeps its time of day only; stored and read back alike.
    F("T")->SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6)));
    // Posting and reopening stores the value and reads it back; Last moves to the newest record.
    t->Post();
    t->Close();
    t->Open();
    t->Last();
    EXPECT_EQ(F("T")->AsString(), QStringLiteral("13:45:06"));
    EXPECT_EQ(F("T")->AsDateTime().time(), QTime(13, 45, 6));
}

TEST_P(FieldsOnEveryEngineTest, TextWithHalfASurrogatePairIsRefusedNotMangled)
{
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two halves
    // A lone high half, a lone low half followed by letters, and a high half between letters.
    const QString lone[] = {QString(pair.at(0)), QString(pair.at(1)) + QStringLiteral("ab"),
                            QStringLiteral("a") + pair.at(0) + QStringLiteral("b")};
    for (const char* name : {"S", "M"}) {
        SCOPED_TRACE(name);
        // The full pair is accepted, and each refused text must leave it in place.
        F(name)->SetAsString(pair);
        for (const QString& text : lone) {
            try {
                F(name)->SetAsString(text);
                ADD_FAILURE() << "taken";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Kind(), dekInvalidValue);
                // The message names the field the text was refused for.
                EXPECT_TRUE(e.Message().contains(QLatin1String(name)));
            }
            EXPECT_EQ(F(name)->AsString(), pair);
        }
    }
    // The pair is stored and read back whole in both a string and a memo field.
    t->Post();
    t->Close();
    t->Open();
    t->Last();
    EXPECT_EQ(F("S")->AsString(), pair);
    EXPECT_EQ(F("M")->AsString(), pair);
}
