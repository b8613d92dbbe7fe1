/*
 * Builds the shared replace confirmation form from its stored layout, registers its six controls
 * by name, and fills its question with the text about to be replaced.
 */
#include "richedit/DiReplace.h"

#include "platform/core/TypInfo.h"

#include <QFontMetrics>
#include <QWidget>

namespace vyn {

TDialReplace* DialReplace = nullptr;

const TClassInfo& TDialReplace::StaticClassInfo()
{
    using C = TDialReplace;
    static const TClassInfo info = TClassBuilder<C>("TDialReplace")
                                       .Field("Label1", &C::Label1)
                                       .Field("LabelText", &C::LabelText)
                                       .Field("BtnYes", &C::BtnYes)
                                       .Field("BtnNo", &C::BtnNo)
                                       .Field("BtnCancel", &C::BtnCancel)
                                       .Field("BtnAll", &C::BtnAll)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TDialReplace)

TDialReplace::TDialReplace(TComponent* AOwner) : TForm(AOwner)
{
    CreateFromLayout(DialReplaceLayout(), QStringLiteral("DiReplace.lay"));
    // The searched text shows as it is, '&' included.
    LabelText->SetShowAccelChar(false);
}

void TDialReplace::SetSearchText(const QString& Text)
{
    // The quotes stay whatever the length; the room ends where the dialog's right margin begins.
    const QFontMetrics metrics(LabelText->Widget()->font());
    // Worked example: with ClientWidth 400, the label at Left 60, the fixed 8 pixel margin and
    // quotes 6 pixels wide, the text gets 326 pixels.
    const int room =
        ClientWidth() - LabelText->Left() - 8 - metrics.horizontalAdvance(QStringLiteral("''"));
    QString shown = Text;
    // Line breaks, plain and Unicode, become spaces, so the question stays on one line.
    shown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar(0x2028), QLatin1Char(' '));
    // Clamped to zero, so a label starting past the margin never passes a negative width.
    shown = metrics.elidedText(shown, Qt::ElideMiddle, std::max(room, 0));
    LabelText->SetCaption(QLatin1Char('\'') + shown + QLatin1Char('\''));
}

} // namespace vyn
