#include "platform/ui/SaveDialog.h"

#include "platform/core/TypInfo.h"
#include "platform/ui/Consts.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QFileInfo>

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
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(m_title.isEmpty() ? PlatformText(TPlatformText::SaveAs) : m_title);
    form->SetBounds(0, 0, 420, 112);

    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetCaption(PlatformText(TPlatformText::FileName));
    label->SetBounds(12, 14, 396, 16);
    auto* edit = new TEdit(form.get());
    edit->SetName(QStringLiteral("FileNameEdit"));
    edit->SetParent(form.get());
    edit->SetBounds(12, 34, 396, 24);
    edit->SetText(m_fileName.isEmpty() ? QString() : folder.absoluteFilePath(m_fileName));

    auto addButton = [&](const QString& name, TPlatformText caption, TModalResult result,
                         int left) {
        auto* b = new TButton(form.get());
        b->SetName(name);
        b->SetParent(form.get());
        b->SetCaption(PlatformText(caption));
        b->SetModalResult(result);
        b->SetBounds(left, 72, 90, 26);
        return b;
    };
    addButton(QStringLiteral("SaveButton"), TPlatformText::Save, mrOk, 222)->SetDefault(true);
    addButton(QStringLiteral("CancelButton"), TPlatformText::MsgDlgCancel, mrCancel, 318)
        ->SetCancel(true);
    form->SetActiveControl(edit);

    if (form->ShowModal() != mrOk)
        return false;
    const QString typed = edit->Text().trimmed();
    if (typed.isEmpty())
        return false;
    QString path = folder.absoluteFilePath(QDir::fromNativeSeparators(typed));
    if (!m_defaultExt.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + m_defaultExt;
    m_fileName = QDir::cleanPath(path);
    return true;
}

} // namespace vyn
