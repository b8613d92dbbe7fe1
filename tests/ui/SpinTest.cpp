/*
 * Tests TSpinEdit on a form whose default OK button records the spin value at the moment it is
 * clicked. The tests cover reading typed text as a value, stepping with the arrow keys and the
 * spin buttons within the limits, read-only mode, and rewriting the text when focus leaves. SetUp
 * builds and shows the form and focuses the spin edit; Type replaces the whole text as a user
 * would.
 */
#include "tests/ui/UiTest.h"

#include "platform/ui/Spin.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>
#include <climits>

using namespace vyn;
using namespace vyn::test;

namespace {

class SpinEdit : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        spin = new TSpinEdit(form.get());
        spin->SetParent(form.get());
        spin->SetBounds(8, 8, 60, 22);
        ok = new TButton(form.get());
        ok->SetParent(form.get());
        ok->SetBounds(8, 40, 75, 25);
        ok->SetDefault(true);
        ok->OnClick = [this](TObject*) { valueAtOk = spin->Value(); };
        ShowActive(form.get());
        spin->SetFocus();
    }
    void Type(const QString& text)
    {
        // Selecting all and deleting first makes the typed text replace the old value instead of
        // adding to it.
        spin->SelectAll();
        QTest::keyClick(spin->LineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(spin->LineEdit(), text);
    }

    std::unique_ptr<TForm> form;
    TSpinEdit* spin = nullptr;
    TButton* ok = nullptr;
    // A value no case expects, reset before each Enter, so a click that never happened cannot pass
    // as a match.
    int valueAtOk = 12345;
};

} // namespace

TEST_F(SpinEdit, TheTypedTextIsTheValueAndEnterOnTheDefaultButtonSeesIt)
{
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {"-7", -7},
        {" 5 ", 5},
        {"", 0},
        {"abc", 0},
        {"1.5", 0},
        {"12abc", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},
        {"-99999999999", 0},
        {"+3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(QString::fromLatin1(c.text));
        EXPECT_EQ(spin->Text(), QString::fromLatin1(c.text));
        EXPECT_EQ(spin->Value(), c.value);
        valueAtOk = 12345;
        QTest::keyClick(spin->LineEdit(), Qt::Key_Return);
        EXPECT_EQ(valueAtOk, c.value);
    }
}

TEST_F(SpinEdit, ArrowKeysAndSpinButtonsStepByTheIncrementWithinTheLimits)
{
    spin->SetValue(5);
    // Trace: 5 up gives 6; with increment 10, down gives -4; two up clicks give 16; one down click
    // gives 6.
    QTest::keyClick(spin->LineEdit(), Qt::Key_Up);
    EXPECT_EQ(spin->Text(), QStringLiteral("6"));
    spin->SetIncrement(10);
    QTest::keyClick(spin->LineEdit(), Qt::Key_Down);
    EXPECT_EQ(spin->Value(), -4);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->Value(), 16);
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(spin->Value(), 6);
    EXPECT_TRUE(spin->Focused());

    // No limits: the whole int range, with no overflow at its ends.
    spin->SetIncrement(1);
    spin->SetValue(INT_MAX);
    // Stepping past INT_MAX or INT_MIN stays at the end of the range instead of wrapping.
    QTest::keyClick(spin->LineEdit(), Qt::Key_Up);
    EXPECT_EQ(spin->Value(), INT_MAX);
    spin->SetValue(INT_MIN);
    QTest::keyClick(spin->LineEdit(), Qt::Key_Down);
    EXPECT_EQ(spin->Value(), INT_MIN);

    // Limits keep stepping, setting and typing inside them.
    spin->SetMinValue(-2);
    spin->SetMaxValue(3);
    spin->SetValue(3);
    QTest::keyClick(spin->LineEdit(), Qt::Key_Up);
    EXPECT_EQ(spin->Value(), 3);
    spin->SetValue(-50);
    // Setting -50 below the minimum of -2 clamps it to -2.
    EXPECT_EQ(spin->Text(), QStringLiteral("-2"));
    Type(QStringLiteral("99"));
    EXPECT_EQ(spin->Value(), 3);
    Type(QStringLiteral("x"));
    // "x" reads as 0, which already lies inside -2..3.
    EXPECT_EQ(spin->Value(), 0);

    // Read-only: nothing steps.
    spin->SetReadOnly(true);
    spin->SetValue(1);
    QTest::keyClick(spin->LineEdit(), Qt::Key_Up);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->Value(), 1);
}

TEST_F(SpinEdit, LeavingRewritesTheTextAsTheNumberItReadsAs)
{
    // On leaving, leading spaces and zeros go away, and text that is not a number becomes "0".
    Type(QStringLiteral(" 0042"));
    ok->SetFocus();
    EXPECT_EQ(spin->Text(), QStringLiteral("42"));
    spin->SetFocus();
    Type(QStringLiteral("--"));
    ok->SetFocus();
    EXPECT_EQ(spin->Text(), QStringLiteral("0"));
}
