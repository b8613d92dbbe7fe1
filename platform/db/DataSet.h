#pragma once

// The dataset: its state machine, buffer window, events and link notifications, over the hooks
// a driver's dataset implements.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/Fields.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vyn {

class TDataSource;
class TDataLink;
class TDataSet;

using TDataSetNotifyEvent = Event<void(TDataSet* DataSet)>;

VYN_ENUM(TGetMode, gmCurrent, gmNext, gmPrior)
VYN_ENUM(TGetResult, grOK, grBOF, grEOF, grError)

// One record held by a dataset: its key and its values, one per field slot.
struct TRecordBuffer
{
    TBookmark Key;
    std::vector<Variant> Values;
    TBookmarkFlag Flag = bfCurrent;
    // Slots (bit i: slot i) whose values the driver has not read yet; read when a field asks.
    std::uint64_t Deferred = 0;
};

class TDataSetAccess;

// Who asked for the posts made while a TPostOrigin lives (the innermost one counts): the
// program's own code (the default), the user (a navigator button, a menu command or its
// shortcut, a move in a grid, a form asked to close), or the library's own walks and automatic
// steps. A post the user asked for that finds the record changed or deleted by another user is
// offered to the post conflict handler, where one is installed; every other post raises the
// conflict (dekConflict, dekRecordDeleted).
VYN_ENUM(TPostOriginKind, poCode, poUser, poLibrary)

class TPostOrigin
{
public:
    explicit TPostOrigin(TPostOriginKind Kind);
    ~TPostOrigin();
    TPostOrigin(const TPostOrigin&) = delete;
    TPostOrigin& operator=(const TPostOrigin&) = delete;
    static TPostOriginKind Current();

private:
    TPostOriginKind m_saved;
};

// What the user chose for a post that found the record changed by another user: overwrite
// with mine (checked again against the version shown), take theirs (my edit is dropped), go
// back to editing (the post ends with a silent EAbort, the edit kept); for a record another
// user deleted: insert mine again as a new record, or drop it. caRaise: raise the conflict.
VYN_ENUM(TConflictAction, caRaise, caKeepMine, caTakeTheirs, caEdit, caInsertMine, caDropMine)

// A post's conflict as the handler sees it: the fields whose values differ, with the other
// user's stored values and mine (a deleted record has no values of theirs; it lists the fields
// I changed, or every field when I changed none).
struct TPostConflict
{
    TDataSet* DataSet = nullptr;
    bool Deleted = false;
    std::vector<TField*> Fields;
    std::vector<Variant> Theirs;
    std::vector<Variant> Mine;
};
using TPostConflictHandler = std::function<TConflictAction(const TPostConflict& Conflict)>;
// The handler the user interface installs (a dialog); empty: every conflict raises.
void SetPostConflictHandler(TPostConflictHandler Handler);

// A dataset: the state machine, the window of record buffers around the current record, the
// events and the link notifications. A driver's dataset implements the protected Internal...
// hooks and GetRecord; every rule lives here.
//
// The window's invariants, true of an open dataset whenever a public operation returns or raises:
//  - active record inside the window: the active record indexes a buffer of the window (0 when
//    the window is empty);
//  - insert position <-> insert state: the dataset is in insert state exactly when it holds an
//    insert position; that is the active record, flagged new (bfInserted, bfEOF when appended)
//    and without a key, and no other record of the window is flagged new. The values as read
//    are kept beside the record while it is edited, and only then;
//  - bookmark <-> cursor: every stored record of the window carries its key, the bookmark that
//    puts the cursor back on it; a cursor dataset's cursor stands on a record exactly when it
//    holds a key.
// Built with VYN_CHECK_INVARIANTS, each public operation checks them as it ends, and a broken
// one aborts the program naming it.
class TDataSet : public TComponent
{
    VYN_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // --- State
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    virtual bool CanModify() const { return Active(); }
    bool IsEmpty() const { return Active() && m_buffers.empty(); }
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    // Number of records; -1 when the driver cannot tell cheaply. Counted once and kept until
    // a record is inserted or deleted, the data are refreshed or the records change (order,
    // range, re-open); another program's inserts show after a Refresh.
    int RecordCount() const;
    // 1-based position of the current record, or -1. Kept across First, Next, Prior and
    // MoveBy; after a jump (Last, a bookmark, Locate, a post) counted again, which costs a
    // count of the records before the current one.
    int RecNo() const;
    // Whether RecNo and RecordCount are cheap at any record (see the cursor's Sequenced): a
    // grid's scroll bar then follows the record number; otherwise it shows only the ends.
    virtual bool IsSequenced() const { return true; }

    // --- Moves
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int Distance);

    // --- Editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Reads again, after a change made elsewhere, the records the controls show (the current
    // one and the window around it), keeping the current record (or moving to its neighbour
    // when it has gone) and its place in the window. The links hear of it only when something
    // they show changed, a field's control only when its field's value did (KeptByReread).
    // Browse state with the controls enabled only; false when nothing changed.
    bool RereadWindow();
    // While RereadWindow tells the links: the current record is the one it was, and Field's
    // value did not change, so its control keeps what it shows (caret and selection too).
    bool KeptByReread(const TField* Field) const;
    void CheckBrowseMode();
    // Lets the links write pending control changes into the record.
    void UpdateRecord();

    // --- Bookmarks
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& Bookmark);
    void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
    bool BookmarkValid(const TBookmark& Bookmark) const;
    int CompareBookmarks(const TBookmark& A, const TBookmark& B) const;

    // The value of ResultField in the first record whose KeyFields (";"-separated) equal
    // KeyValues; Null when there is none. The current record stays.
    Variant Lookup(const QString& KeyFields, const std::vector<Variant>& KeyValues,
                   const QString& ResultField);
    // Moves to the first record in the current order whose KeyFields equal KeyValues; false,
    // not moving, when there is none.
    bool Locate(const QString& KeyFields, const std::vector<Variant>& KeyValues);

    // --- Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // --- Fields
    int FieldCount() const { return int(m_fields.size()); }
    TField* Fields(int Index) const;
    TField* FindField(const QString& FieldName) const;
    TField* FieldByName(const QString& FieldName) const;
    int IndexOfField(const TField* Field) const;
    TFieldDefs& FieldDefs() { return m_fieldDefs; }
    const TFieldDefs& FieldDefs() const { return m_fieldDefs; }
    // True when the fields come from a layout or code rather than from the table.
    bool HasPersistentFields() const;

    // --- Events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;

    // --- For fields, data sources and links
    void DataEvent(TDataEvent Event, std::intptr_t Info);
    bool GetFieldValue(const TField* Field, Variant& Value) const;
    void SetFieldValue(TField* Field, const Variant& Value);
    void CheckActive() const;
    void CheckInactive() const;
    void CheckBrowseState() const;
    int BufferCount() const { return m_bufferCount; }
    int ActiveRecord() const { return m_active; }
    int BufferedRecords() const { return int(m_buffers.size()); }
    // Whether this build checks the invariants (VYN_CHECK_INVARIANTS).
    static bool InvariantsChecked();

    void Loaded() override;
    void AdoptChild(TComponent* Child) override;

protected:
    // --- Hooks a driver implements.
    virtual void InternalOpen() = 0; // opens the cursor and fills FieldDefs
    virtual void InternalClose() = 0;
    virtual void InternalFirst() = 0; // cursor before the first record
    virtual void InternalLast() = 0;  // cursor after the last record
    // Fetches the record at, after or before the cursor into Buffer (Key and column values,
    // one per FieldDefs entry) and moves the cursor onto it.
    virtual TGetResult GetRecord(TRecordBuffer& Buffer, TGetMode GetMode) = 0;
    virtual void InternalSetToRecord(const TRecordBuffer& Buffer) = 0;
    virtual void InternalGotoBookmark(const TBookmark& Bookmark) = 0;
    // Re-reads the current record (Buffer) from the database, for Edit.
    virtual void InternalEdit(TRecordBuffer& Buffer) = 0;
    // Writes the record; Original holds the values as read (empty for an insert). Gives the
    // buffer its key and any values the database set.
    virtual void InternalPost(TRecordBuffer& Buffer, const std::vector<Variant>& Original,
                              bool Inserting) = 0;
    virtual void InternalDelete(const TRecordBuffer& Buffer) = 0;
    virtual void InternalRefresh() {}
    // The record's values as stored now (one per FieldDefs entry); false when it is gone.
    // For a post that another user's change stopped; the base cannot tell.
    virtual bool InternalReadStored(const TRecordBuffer& Buffer, std::vector<Variant>& Values);
    // Reads the values of the buffer's Deferred slots and clears them.
    virtual void InternalLoadDeferred(TRecordBuffer& Buffer) { Buffer.Deferred = 0; }
    virtual void InternalInitRecord(TRecordBuffer& Buffer);
    virtual bool InternalBookmarkValid(const TBookmark& Bookmark) const = 0;
    virtual int InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const = 0;
    virtual int InternalRecordCount() const = 0;
    virtual int InternalRecNo(const TBookmark& Key) const = 0;
    // The position of Key given that of Known (-1: counted afresh by InternalRecNo).
    virtual int InternalRecNoFrom(const TBookmark& /*Known*/, int /*KnownRecNo*/,
                                  const TBookmark& /*Key*/) const
    {
        return -1;
    }
    // The values and key of the first record whose fields equal Values, without moving; the
    // base looks only at the buffered records.
    virtual bool InternalLocate(const QStringList& FieldNames, const std::vector<Variant>& Values,
                                std::vector<Variant>& Found, TBookmark& FoundKey);
    // The records changed in number or order: RecordCount and RecNo are counted again.
    void InvalidateCounts() const;

    // Checks the invariants above, aborting on a broken one; a descendant adds its own.
    virtual void CheckInvariants() const;
    // Reports the broken invariant, naming the dataset, and aborts.
    [[noreturn]] void InvariantBroken(const char* Invariant, const QString& Detail) const;

    // --- Scroll control for descendants and the library's own routines.
    void DoBeforeScroll();
    void DoAfterScroll();
    // Re-reads the buffers around the cursor. Without rmExact: the record at the cursor, else
    // the next, else the prior, else empty buffers. rmCenter puts the current record in the
    // middle of the window.
    void Resync(TResyncMode Mode);
    // Resync's re-read without telling the links; whether the record at the cursor was found.
    bool ResyncBuffers(TResyncMode Mode);
    void UpdateCursorPos();
    void CheckCanModify() const;
    void SetState(TDataSetState Value);
    void SetBufferCount(int Value);

    // Events, one method each.
    void DoBeforeOpen() { BeforeOpen(this); }
    void DoAfterOpen() { AfterOpen(this); }
    void DoBeforeClose() { BeforeClose(this); }
    void DoAfterClose() { AfterClose(this); }
    void DoBeforeInsert() { BeforeInsert(this); }
    void DoAfterInsert() { AfterInsert(this); }
    void DoBeforeEdit() { BeforeEdit(this); }
    void DoAfterEdit() { AfterEdit(this); }
    void DoBeforePost() { BeforePost(this); }
    void DoAfterPost() { AfterPost(this); }
    void DoBeforeCancel() { BeforeCancel(this); }
    void DoAfterCancel() { AfterCancel(this); }
    void DoBeforeDelete() { BeforeDelete(this); }
    void DoAfterDelete() { AfterDelete(this); }
    void DoOnNewRecord() { OnNewRecord(this); }
    void DoOnCalcFields() { OnCalcFields(this); }

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FindKeyValues(const QString& KeyFields, const std::vector<Variant>& KeyValues,
                       std::vector<Variant>& Found, TBookmark& FoundKey);
    void LoadDeferred(const TRecordBuffer& Buffer) const;
    // The current record's position, known without counting after a move of Moved records.
    void TrackRecNo(int Moved);

    TRecordBuffer m_spare; // storage of a record that left the window, used again
    mutable int m_countCache = -1;
    // The current record's position while only moves (not jumps) have happened; -1: unknown.
    mutable int m_recNoCache = -1;
    // The last record whose number was known while the records stayed as they are: a jump
    // counts the records between it and the new one instead of all before the new one.
    mutable TBookmark m_recNoAnchor;
    mutable int m_recNoAnchorNo = -1;
    friend class TField;
    friend class TDataSource;
    friend class TDataLink;
    friend class TDataSetAccess;

    void OpenCursor();
    void CloseCursor();
    void BindFields();
    void CreateDynamicFields();
    void DestroyDynamicFields();
    void AddField(TField* Field);
    void RemoveField(TField* Field);
    void AddDataSource(TDataSource* Source);
    void RemoveDataSource(TDataSource* Source);
    void UpdateBufferCount();

    void ClearBuffers();
    bool FetchNext();
    bool FetchPrior();
    void FillWindow(int before);
    void CalculateFields(TRecordBuffer& Buffer);
    void CheckRequiredFields();
    void NotifySources(TDataEvent Event, std::intptr_t Info);
    TRecordBuffer* ActiveBuffer();
    const TRecordBuffer* ActiveBuffer() const;
    int SlotCount() const;

    TDataSetState m_state = dsInactive;
    TDataSetState m_disableState = dsInactive;
    bool m_modified = false;
    bool m_bof = true;
    bool m_eof = true;
    bool m_opening = false;
    bool m_pendingOpen = false; // Active set while loading

    std::vector<TField*> m_fields;
    std::vector<TField*> m_dynamicFields; // owned
    TFieldDefs m_fieldDefs;
    std::vector<TDataSource*> m_dataSources;

    std::vector<TRecordBuffer> m_buffers;
    int m_active = 0;
    int m_bufferCount = 1;
    std::vector<Variant> m_original; // the record as read, while editing
    int m_insertedAt = -1;           // window index of an unposted insert
    TRecordBuffer* m_calcBuffer = nullptr;

    int m_disableCount = 0;
    bool m_pendingChange = false;
    bool m_pendingLayout = false;
    void DropInsertedRecord();
    // A post stopped by another user's change, offered to the conflict handler: true to write
    // again (with m_original moved to the stored version, or as a new record: Inserting),
    // false when the post ends without writing (the edit dropped).
    bool ResolveConflict(const EDatabaseError& Error, bool& Inserting);
    // While RereadWindow notifies: the current record stayed, and which slots changed.
    bool m_rereading = false;
    bool m_rereadSame = false;
    std::vector<bool> m_rereadChanged;
    // CheckInvariants, while the dataset is open.
    void VerifyInvariants() const;
    // Takes the record of that key out of the window, after it was deleted.
    void DropFromWindow(const TBookmark& Key);
    void StartInsertedRecord(int at);

    // Lookup fields follow their lookup datasets through these.
    void WatchLookupDataSets();
    void LookupDataChanged();
    std::vector<std::unique_ptr<TDataSource>> m_lookupSources;
    std::vector<std::unique_ptr<TDataLink>> m_lookupLinks;
    bool m_lookupRefreshing = false;
};

// The protected scroll operations, for the library's own routines (restoring a bookmark
// without failing on a record that has gone). Applications use the public operations.
class TDataSetAccess
{
public:
    static void DoBeforeScroll(TDataSet* D) { D->DoBeforeScroll(); }
    static void DoAfterScroll(TDataSet* D) { D->DoAfterScroll(); }
    static void InternalGotoBookmark(TDataSet* D, const TBookmark& B)
    {
        D->InternalGotoBookmark(B);
    }
    static void Resync(TDataSet* D, TResyncMode Mode) { D->Resync(Mode); }
};

} // namespace vyn
