/*
 * Tests of TSpeedButton grouping on one form. Buttons that share a group index under the same
 * parent act as a radio set, a lone AllowAllUp button toggles, a button in group 0 never stays
 * down, and no click takes the focus from the edit. The fixture rebuilds the form for each test,
 * and Downs reports five buttons in a fixed order that every expected vector follows. The last
 * test loads a TBitmap glyph from three byte forms and checks its transparent colour and mask.
 */
#include "tests/ui/UiTest.h"

#include "platform/core/Exception.h"
#include "platform/ui/Buttons.h"

#include <QApplication>
#include <QBuffer>
#include <QtEndian>
#include <QtTest/QTest>

using namespace vyn;
using namespace vyn::test;

namespace {

class SpeedButtons : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(8, 80, 100, 21);
        // Three buttons at left 8, 32 and 56 share group 5, and the first starts down.
        for (int i = 0; i < 3; ++i)
            align[i] = Button(form.get(), 8 + 24 * i, 5);
        align[0]->SetDown(true);
        // Group 6 holds only this button, so with AllowAllUp it may be released and leave none
        // down.
        bullets = Button(form.get(), 90, 6);
        bullets->SetAllowAllUp(true);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(150, 8, 100, 40);
        other = Button(panel, 8, 5); // group 5 too, but under another parent
        // It stays down in every step below, which shows that clicks in the form's group 5 never
        // release it.
        other->SetDown(true);
        ShowActive(form.get());
        // The focus is put on the edit after showing, so each click can check that the focus did
        // not move.
        edit->SetFocus();
    }
    TSpeedButton* Button(TWinControl* parent, int left, int group)
    {
        auto* b = new TSpeedButton(form.get());
        b->SetParent(parent);
        b->SetBounds(left, 8, 24, 24);
        b->SetFlat(true);
        b->SetGroupIndex(group);
        // The handler checks the sender and counts every click, so a test can show that the event
        // fires even when no state changes.
        b->OnClick = [this, b](TObject* sender) {
            EXPECT_EQ(sender, b);
            ++clicks;
        };
        return b;
    }
    static void Click(TSpeedButton* b) { QTest::mouseClick(b->Widget(), Qt::LeftButton); }
    // The order is the three align buttons, then bullets, then the panel's button.
    std::vector<bool> Downs() const
    {
        return {align[0]->Down(), align[1]->Down(), align[2]->Down(), bullets->Down(),
                other->Down()};
    }

    std::unique_ptr<TForm> form;
    TEdit* edit = nullptr;
    TPanel* panel = nullptr;
    TSpeedButton* align[3] = {};
    TSpeedButton* bullets = nullptr;
    TSpeedButton* other = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(SpeedButtons, ClicksKeepOneOfAGroupPressedAndToggleALoneAllowAllUpButton)
{
    struct Step
    {
        const char* what;
        TSpeedButton* button;
        std::vector<bool> after;
    } steps[] = {
        {"centre", align[1], {false, true, false, false, true}},
        {"centre again stays pressed", align[1], {false, true, false, false, true}},
        {"right", align[2], {false, false, true, false, true}},
        {"bullets on", bullets, {false, false, true, true, true}},
        {"bullets off", bullets, {false, false, true, false, true}},
        {"left", align[0], {true, false, false, false, true}},
    };
    // Each step clicks one button and checks all five states, which also proves which buttons did
    // not change.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const int before = clicks;
        Click(s.button);
        EXPECT_EQ(Downs(), s.after);
        EXPECT_EQ(clicks, before + 1); // also a click that changes nothing
        EXPECT_TRUE(edit->Focused());  // a speed button never takes the focus
    }
}

TEST_F(SpeedButtons, SettingDownFollowsTheGroupRules)
{
    // SetDown(true) in code releases the group's other pressed button, as a click does.
    align[2]->SetDown(true);
    EXPECT_EQ(Downs(), (std::vector<bool>{false, false, true, false, true}));
    align[2]->SetDown(false); // the group needs one pressed
    EXPECT_TRUE(align[2]->Down());
    bullets->SetDown(true);
    bullets->SetDown(false);
    EXPECT_FALSE(bullets->Down());
    // AllowAllUp belongs to the group: set on one button, the others release too.
    align[0]->SetAllowAllUp(true);
    // With AllowAllUp on for the group, releasing the last pressed button now leaves none down.
    align[2]->SetDown(false);
    EXPECT_EQ(Downs(), (std::vector<bool>{false, false, false, false, true}));
    // A button in no group is never down.
    auto* plain = Button(form.get(), 200, 0);
    plain->SetDown(true);
    EXPECT_FALSE(plain->Down());
    Click(plain);
    EXPECT_FALSE(plain->Down());
    EXPECT_EQ(clicks, 1);
}

TEST_F(SpeedButtons, AGlyphReadsFromItsStoredFormAndItsCornerColourIsSeeThrough)
{
    // A 4x2 picture in one colour with a single black pixel, saved as BMP; stored is that BMP
    // after its size as four little-endian bytes.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128));
    image.setPixelColor(1, 0, Qt::black);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    QByteArray stored(4, '\0');
    qToLittleEndian<quint32>(quint32(bmp.size()), stored.data());
    stored += bmp;

    TBitmap glyph;
    // Each of the three forms must load the same picture: the first pixel's colour becomes the
    // transparent colour and is masked to alpha 0, while the black pixel keeps its colour.
    for (const QByteArray& data : {stored, bmp, QByteArray("\x07TBitmap", 8) + stored}) {
        glyph.SetData(data);
        ASSERT_EQ(glyph.Width(), 4);
        EXPECT_EQ(glyph.TransparentColor(), QColor(0, 128, 128));
        const QImage masked = glyph.Masked();
        EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
        EXPECT_EQ(masked.pixelColor(1, 0), QColor(Qt::black));
    }
    // Data that is no picture is refused and the glyph keeps what it had.
    EXPECT_THROW(glyph.SetData(QByteArray("\x10\0\0\0not a bitmap....", 20)), EConvertError);
    // A width of 4 shows that the failed load left the previous picture in place.
    EXPECT_EQ(glyph.Width(), 4);
}
