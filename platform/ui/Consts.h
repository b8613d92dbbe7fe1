#pragma once

// The platform's own texts: message box captions and buttons, and the messages that the
// platform's dialogs and data controls show.

#include <QString>

namespace vyn {

enum class TPlatformText {
    DeleteRecordQuestion, // "Delete record?"
    MsgDlgWarning,
    MsgDlgError,
    MsgDlgInformation,
    MsgDlgConfirm,
    MsgDlgYes,
    MsgDlgNo,
    MsgDlgOK,
    MsgDlgCancel,
    MsgDlgAbort,
    MsgDlgRetry,
    MsgDlgIgnore,
    MsgDlgAll,
    MsgDlgNoToAll,
    MsgDlgYesToAll,
    SaveAs,             // the save dialog's caption
    FileName,           // its label
    Save,               // its button
    Untitled,           // a document without a title
    NoPrinterSaveAsPdf, // the save dialog of a print without a printer
    PrintFileFailed,    // "Printing "%1" failed: cannot write the file "%2": %3" (job, file, why)
    // The dialog of a post that met another user's change (%1: the table).
    ConflictChangedCaption,
    ConflictDeletedCaption,
    ConflictChanged,
    ConflictDeleted,
    ConflictField,
    ConflictTheirs,
    ConflictYours,
    ConflictKeepMine,
    ConflictTakeTheirs,
    ConflictInsertMine,
    ConflictDropMine,
    ConflictBackToEditing,
    ConflictEmpty,  // a value that is empty (null)
    ConflictBinary, // "(%1 bytes)"
};

QString PlatformText(TPlatformText Id);

} // namespace vyn
