/*
 * Maps each TPlatformText identifier to its English text, passing it through
 * QCoreApplication::translate under the single context "vyn::Platform", so an installed translator
 * can replace it. A '&' marks a button or label's mnemonic letter. Texts holding %1, %2 or %3 are
 * templates that the caller fills with QString::arg. The switch has a case for every enumerator;
 * the final return gives an empty string for any value outside them.
 */
#include "platform/ui/Consts.h"

#include <QCoreApplication>

namespace vyn {

// Nothing is cached: each call translates again, so a translator installed later affects every
// text fetched after that.
QString PlatformText(TPlatformText Id)
{
    switch (Id) {
    case TPlatformText::DeleteRecordQuestion:
        // Qt looks up a translation by context and source text together, so changing either this
        // context or an English string makes existing translations stop matching.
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
        // The letter after '&' becomes the keyboard mnemonic of the button this text labels.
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
        // Three numbered placeholders: the job, the file and the reason. Because they are
        // numbered, a translation may put them in a different order.
        return QCoreApplication::translate(
            "vyn::Platform", "Printing \"%1\" failed: cannot write the file \"%2\": %3");
    case TPlatformText::ConflictChangedCaption:
        return QCoreApplication::translate("vyn::Platform", "Record changed by another user");
    case TPlatformText::ConflictDeletedCaption:
        return QCoreApplication::translate("vyn::Platform", "Record deleted by another user");
    case TPlatformText::ConflictChanged:
        // The embedded newline puts the explanation and the lead-in to the list of values on
        // separate lines.
        return QCoreApplication::translate(
            "vyn::Platform",
            "Another user changed this record of table %1 while you were editing it.\n"
            "Their values and yours where they differ:");
    case TPlatformText::ConflictDeleted:
        return QCoreApplication::translate("vyn::Platform",
                                           "Another user deleted this record of table %1 while you "
                                           "were editing it.\nYour values:");
    case TPlatformText::ConflictField:
        return QCoreApplication::translate("vyn::Platform", "Field");
    case TPlatformText::ConflictTheirs:
        return QCoreApplication::translate("vyn::Platform", "Their value");
    case TPlatformText::ConflictYours:
        return QCoreApplication::translate("vyn::Platform", "Your value");
    case TPlatformText::ConflictKeepMine:
        return QCoreApplication::translate("vyn::Platform", "&Keep mine");
    case TPlatformText::ConflictTakeTheirs:
        return QCoreApplication::translate("vyn::Platform", "&Take theirs");
    case TPlatformText::ConflictInsertMine:
        return QCoreApplication::translate("vyn::Platform", "&Insert mine again");
    case TPlatformText::ConflictDropMine:
        return QCoreApplication::translate("vyn::Platform", "&Drop mine");
    case TPlatformText::ConflictBackToEditing:
        return QCoreApplication::translate("vyn::Platform", "&Back to editing");
    case TPlatformText::ConflictEmpty:
        return QCoreApplication::translate("vyn::Platform", "(empty)");
    case TPlatformText::ConflictBinary:
        // %1 is filled with the byte count of a binary value.
        return QCoreApplication::translate("vyn::Platform", "(%1 bytes)");
    }
    // Reached only for a value that matches no case, such as an integer cast to the enum.
    return QString();
}

} // namespace vyn
