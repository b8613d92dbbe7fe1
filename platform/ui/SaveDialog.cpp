/*
 * Shows a modal form with a file-name label, an edit and Save/Cancel buttons, sized from the
 * font's metrics. When the user confirms with Save and a non-empty name, the typed name is
 * resolved against the initial folder, or the home folder when none is set. A default extension is
 * added if the name has no suffix, and the cleaned path is stored in FileName.
 */
#include "platform/ui/SaveDialog.h"

#include "platform/core/TypInfo.h"
#include "platform/ui/Consts.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace vyn {

const TClassInfo& TSaveDialog::StaticClassInfo()
{
    using C = TSaveDialog;
    static const TClassInfo info = TClassBuilder<C>("TSaveDialog")
                                       .Property("FileName", &C::FileName, &C::SetFileName)
                                       .Property("Title", &C::Title, &C::SetTitle)
                                       .Property("DefaultExt", &C::DefaultExt, &C::SetDefaultExt)
                                       .Property("InitialDir", &C::InitialDir, &C::SetInitialDir)
                                       .Build();
    return info;
}
VYN_REGISTER_CLASS(TSaveDialog)

TSaveDialog::TSaveDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TSaveDialog::Execute()
{
    const QDir folder(m_initialDir.isEmpty() ? QDir::homePath() : m_initialDir);
    // Held by unique_ptr, so the form is freed on every return path.
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(m_title.isEmpty() ? PlatformText(TPlatformText::SaveAs) : m_title);

    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetCaption(PlatformText(TPlatformText::FileName));
    auto* edit = new TEdit(form.get());
    edit->SetName(QStringLiteral("FileNameEdit"));
    edit->SetParent(form.get());
    // absoluteFilePath leaves an absolute name as it is and puts a relative one under the folder.
    edit->SetText(m_fileName.isEmpty() ? QString() : folder.absoluteFilePath(m_fileName));
    auto addButton = [&](const QString& name, TPlatformText caption, TModalResult result) {
        auto* b = new TButton(form.get());
        b->SetName(name);
        b->SetParent(form.get());
        b->SetCaption(PlatformText(caption));
        b->SetModalResult(result);
        return b;
    };
    TButton* save = addButton(QStringLiteral("SaveButton"), TPlatformText::Save, mrOk);
    save->SetDefault(true);
    TButton* cancel =
        addButton(QStringLiteral("CancelButton"), TPlatformText::MsgDlgCancel, mrCancel);
    cancel->SetCancel(true);

    // Laid out from what the controls need in their fonts: a label's line, an edit wide enough
    // for a path, buttons as wide as the wider caption, and a form wide enough for its caption
    // beside the title bar's buttons.
    const QFontMetrics metrics(form->Widget()->font());
    // With a 15-pixel line, margin is 15 and gap is 5. Small fonts still get at least 8 and 4.
    const int margin = std::max(8, metrics.height());
    const int gap = std::max(4, metrics.height() / 3);
    const QSize labelSize = label->Widget()->sizeHint();
    const int editHeight = edit->Widget()->sizeHint().height();
    const QSize saveSize = save->Widget()->sizeHint();
    const QSize cancelSize = cancel->Widget()->sizeHint();
    // Example: hints 70 and 60 with average characters 6 pixels wide give max(75, 70, 60) + 12 =
    // 87.
    const int buttonWidth =
        std::max({75, saveSize.width(), cancelSize.width()}) + metrics.averageCharWidth() * 2;
    const int buttonHeight = std::max({25, saveSize.height(), cancelSize.height()});
    // Three button heights leave room for the title bar's buttons. The margins are subtracted
    // below because the client width adds them back.
    const int titleWidth = metrics.horizontalAdvance(form->Caption()) + 3 * buttonHeight;
    const int width = std::max({metrics.averageCharWidth() * 60, labelSize.width(),
                                2 * buttonWidth + gap, titleWidth - 2 * margin});
    int top = margin;
    label->SetBounds(margin, top, width, labelSize.height());
    top += labelSize.height() + gap;
    edit->SetBounds(margin, top, width, editHeight);
    top += editHeight + margin;
    // Cancel is flush with the right edge and Save sits one gap to its left.
    cancel->SetBounds(margin + width - buttonWidth, top, buttonWidth, buttonHeight);
    save->SetBounds(cancel->Left() - gap - buttonWidth, top, buttonWidth, buttonHeight);
    form->SetClientWidth(width + 2 * margin);
    form->SetClientHeight(top + buttonHeight + margin);
    form->SetActiveControl(edit);

    // Any result other than mrOk, and an empty name, returns false and leaves FileName unchanged.
    if (form->ShowModal() != mrOk)
        return false;
    const QString typed = edit->Text().trimmed();
    if (typed.isEmpty())
        return false;
    QString path = folder.absoluteFilePath(QDir::fromNativeSeparators(typed));
    // Example: "docs/report" with DefaultExt "txt" becomes ".../docs/report.txt", but "report.v2"
    // already has the suffix "v2" and is left as it is.
    if (!m_defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + m_defaultExt;
    // cleanPath folds "." and ".." segments and repeated separators.
    m_fileName = QDir::cleanPath(path);
    return true;
}

} // namespace vyn
