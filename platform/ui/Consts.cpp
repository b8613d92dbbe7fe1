#include "platform/ui/Consts.h"

#include <QCoreApplication>

namespace vyn {

QString PlatformText(TPlatformText Id)
{
    switch (Id) {
    case TPlatformText::DeleteRecordQuestion:
        return QCoreApplication::translate("vyn::Platform", "Delete record?");
    case TPlatformText::MsgDlgWarning:
        return QCoreApplication::translate("vyn::Platform", "Warning");
    case TPlatformText::MsgDlgError:
        return QCoreApplication::translate("vyn::Platform", "Error");
    case TPlatformText::MsgDlgInformation:
        return QCoreApplication::translate("vyn::Platform", "Information");
    case TPlatformText::MsgDlgConfirm:
        return QCoreApplication::translate("vyn::Platform", "Confirm");
    case TPlatformText::MsgDlgYes:
        return QCoreApplication::translate("vyn::Platform", "&Yes");
    case TPlatformText::MsgDlgNo:
        return QCoreApplication::translate("vyn::Platform", "&No");
    case TPlatformText::MsgDlgOK:
        return QCoreApplication::translate("vyn::Platform", "OK");
    case TPlatformText::MsgDlgCancel:
        return QCoreApplication::translate("vyn::Platform", "Cancel");
    case TPlatformText::MsgDlgAbort:
        return QCoreApplication::translate("vyn::Platform", "&Abort");
    case TPlatformText::MsgDlgRetry:
        return QCoreApplication::translate("vyn::Platform", "&Retry");
    case TPlatformText::MsgDlgIgnore:
        return QCoreApplication::translate("vyn::Platform", "&Ignore");
    case TPlatformText::MsgDlgAll:
        return QCoreApplication::translate("vyn::Platform", "&All");
    case TPlatformText::MsgDlgNoToAll:
        return QCoreApplication::translate("vyn::Platform", "N&o to All");
    case TPlatformText::MsgDlgYesToAll:
        return QCoreApplication::translate("vyn::Platform", "Yes to &All");
    case TPlatformText::SaveAs:
        return QCoreApplication::translate("vyn::Platform", "Save As");
    case TPlatformText::FileName:
        return QCoreApplication::translate("vyn::Platform", "File &name:");
    case TPlatformText::Save:
        return QCoreApplication::translate("vyn::Platform", "&Save");
    case TPlatformText::Untitled:
        return QCoreApplication::translate("vyn::Platform", "Untitled");
    case TPlatformText::NoPrinterSaveAsPdf:
        return QCoreApplication::translate("vyn::Platform", "No printer is installed: save as PDF");
    case TPlatformText::PrintFileFailed:
        return QCoreApplication::translate("vyn::Platform",
                                           "Printing \"%1\" failed: cannot write the file \"%2\": %3");
    }
    return QString();
}

} // namespace vyn
