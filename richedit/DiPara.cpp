#include "richedit/DiPara.h"

#include "common/VynConst.h"
#include "dataset/VynDB.h"
#include "platform/core/Exception.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/richtext/RichEdit.h"
#include "richedit/VynRich.h"

namespace vyn {

const TClassInfo& TDialParagraph::StaticClassInfo()
{
    using C = TDialParagraph;
    static const TClassInfo info = TClassBuilder<C>("TDialParagraph")
                                       .Field("Bevel1", &C::Bevel1)
                                       .Field("LabelFirst", &C::LabelFirst)
                                       .Field("LabelLeft", &C::LabelLeft)
                                       .Field("LabelRight", &C::LabelRight)
                                       .Field("SpeedButtonLeft", &C::SpeedButtonLeft)
                                       .Field("SpeedButtonCenter", &C::SpeedButtonCenter)
                                       .Field("SpeedButtonRight", &C::SpeedButtonRight)
                                       .Field("SpeedButtonBullets", &C::SpeedButtonBullets)
                                       .Field("OKBtn", &C::OKBtn)
                                       .Field("CancelBtn", &C::CancelBtn)
                                       .Field("SpinEditFirst", &C::SpinEditFirst)
                                       .Field("SpinEditLeft", &C::SpinEditLeft)
                                       .Field("SpinEditRight", &C::SpinEditRight)
                                       .Method("FormCreate", &C::FormCreate)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TDialParagraph)

TDialParagraph::TDialParagraph(TComponent* AOwner) : TForm(AOwner)
{
    CreateFromLayout(DialParagraphLayout(), QStringLiteral("DiPara.lay"));
}

void TDialParagraph::FormCreate(TObject*)
{
    SetCaption(VynText(TVynText::ParagraphCaption));
    LabelFirst->SetCaption(VynText(TVynText::FirstLine));
    LabelLeft->SetCaption(VynText(TVynText::LeftIndent));
    LabelRight->SetCaption(VynText(TVynText::RightIndent));
    SpeedButtonLeft->SetHint(VynText(TVynText::Left));
    SpeedButtonCenter->SetHint(VynText(TVynText::Center));
    SpeedButtonRight->SetHint(VynText(TVynText::Right));
    SpeedButtonBullets->SetHint(VynText(TVynText::Bullet));
}

bool TDialParagraph::Execute(TCustomRichEdit* Editor)
{
    if (!Editor)
        throw EInvalidOperation(QStringLiteral("The paragraph dialog needs a rich edit"));
    TParaAttributes* para = Editor->Paragraph();
    SpinEditFirst->SetValue(para->FirstIndent());
    SpinEditLeft->SetValue(para->LeftIndent());
    SpinEditRight->SetValue(para->RightIndent());
    // Any other alignment (justified) leaves the stored layout's choice, left, pressed.
    switch (para->Alignment()) {
    case taLeftJustify:
        SpeedButtonLeft->SetDown(true);
        break;
    case taRightJustify:
        SpeedButtonRight->SetDown(true);
        break;
    case taCenter:
        SpeedButtonCenter->SetDown(true);
        break;
    default:
        break;
    }
    SpeedButtonBullets->SetDown(para->Numbering() == nsBullet);

    TModalResult result;
    {
        // A Tag-9 form behind the dialog must not re-read its datasets when it is active
        // again: the selection the attributes are meant for would move to the first record.
        VynApp()->BeginMessage();
        auto end = Finally([] { VynApp()->EndMessage(); });
        result = ShowModal();
    }
    if (result == mrCancel)
        return false;

    if (auto* db = dynamic_cast<TVynDBRichEdit*>(Editor)) {
        BeginEditing(db);
        // A read-only control or a source without AutoEdit leaves the record browsing: what
        // would be written now is lost at the next move, so nothing is.
        if (!IsEditingRecord(db))
            return false;
    }
    // Numbering first: writing it adjusts the left indent, which is then set as entered.
    para->SetNumbering(SpeedButtonBullets->Down() ? nsBullet : nsNone);
    para->SetFirstIndent(SpinEditFirst->Value());
    para->SetLeftIndent(SpinEditLeft->Value());
    para->SetRightIndent(SpinEditRight->Value());
    para->SetAlignment(SpeedButtonLeft->Down()    ? taLeftJustify
                       : SpeedButtonRight->Down() ? taRightJustify
                                                  : taCenter);
    return true;
}

} // namespace vyn
