// The dataset over a driver's cursor: the navigation and editing hooks tables and queries share.

#include "platform/db/DBTables.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/TypInfo.h"
#include "platform/db/AutoRefresh.h"

#include <QCoreApplication>
#include <algorithm>

namespace vyn {

// --- TCursorDataSet -------------------------------------------------------------------------

const TClassInfo& TCursorDataSet::StaticClassInfo()
{
    using C = TCursorDataSet;
    // Publishes AutoRefresh as a property read and written through AutoRefresh and SetAutoRefresh.
    static const TClassInfo info = TClassBuilder<C>("TCursorDataSet")
                                       .Property("AutoRefresh", &C::AutoRefresh, &C::SetAutoRefresh)
                                       .Build();
    return info;
}

TCursorDataSet::~TCursorDataSet()
{
    // Unlike InternalClose, the quiet close commits no open transaction and leaves the key and
    // crack as they are.
    CloseQuietly();
}

void TCursorDataSet::CloseQuietly()
{
    if (Active()) {
        // Watching stops before the cursor is released, since StopWatching asks the cursor to stop
        // listening.
        SetState(dsInactive);
        StopWatching();
        m_cursor.reset();
        CloseDatabase();
    }
}

void TCursorDataSet::SetAutoRefresh(bool Value)
{
    // The value is kept even while closed; InternalOpen starts watching from it.
    if (Value == m_autoRefresh)
        return;
    m_autoRefresh = Value;
    if (!Active() || !m_cursor)
        return;
    if (Value)
        StartWatching();
    else
        StopWatching();
}

void TCursorDataSet::StartWatching()
{
    // Repeated calls do nothing while already watching.
    if (m_watching || !m_cursor)
        return;
    QString why;
    bool watching = false;
    try {
        // A throw counts as a refusal, with the exception's text as the reason logged below.
        watching = m_cursor->WatchChanges(true, why);
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    // A refused watch is only logged: m_watching stays false and the dataset never joins
    // TAutoRefresh, while AutoRefresh itself stays true.
    if (!watching) {
        const auto* table = dynamic_cast<const TTable*>(this);
        qCWarning(VynAutoRefreshLog).noquote()
            << QStringLiteral("%1%2: auto-refresh is off: %3")
                   .arg(Name().isEmpty() ? ClassName() : Name(),
                        table ? QStringLiteral(" (table \"%1\" in \"%2\")")
                                    .arg(table->TableName(), DatabaseName())
                              : QString(),
                        why);
        return;
    }
    m_watching = true;
    // A stale notice from an earlier watch is dropped before the dataset is registered.
    m_noticePending = false;
    TAutoRefresh::Add(this);
}

void TCursorDataSet::StopWatching()
{
    if (!m_watching)
        return;
    // The flags and the registration go first; a cursor that fails to stop listening is ignored so
    // closing carries on.
    m_watching = false;
    m_noticePending = false;
    TAutoRefresh::Remove(this);
    try {
        if (m_cursor) {
            QString why;
            m_cursor->WatchChanges(false, why);
        }
    } catch (const std::exception&) {
        // A connection gone took the listening with it.
    }
}

bool TCursorDataSet::CanModify() const
{
    return Active() && m_cursor && !m_cursor->ReadOnly();
}

bool TCursorDataSet::IsSequenced() const
{
    return !m_cursor || m_cursor->Sequenced();
}

void TCursorDataSet::InternalOpen()
{
    TDatabase* db = OpenDatabase();
    // The database is closed again when creating the cursor or reading its field definitions
    // throws; Dismiss keeps it open after success.
    auto undo = Finally([this] { CloseDatabase(); });
    try {
        m_cursor = CreateCursor(db);
        m_cursor->GetFieldDefs(FieldDefs());
    } catch (const EDatabaseError& e) {
        // No half-opened cursor is kept when opening fails.
        m_cursor.reset();
        // One that already names its component (this dataset or its database) stays as it is.
        if (e.Component())
            throw;
        DatabaseError(e, this);
    }
    undo.Dismiss();
    // A fresh cursor stands before the first record with no key, the pair CheckInvariants
    // requires.
    m_crack = Crack::Bof;
    m_cursorKey.clear();
    // A dataset opened inside the database's transaction starts one on its own cursor too.
    if (db->InTransaction())
        TransactionStep(0);
    if (m_autoRefresh)
        StartWatching();
}

void TCursorDataSet::InternalClose()
{
    // Writes made in an open transaction are committed on close; a failed commit does not stop the
    // close.
    if (m_cursor && Database() && Database()->InTransaction()) {
        try {
            m_cursor->Commit();
        } catch (const EDatabaseError&) {
            // Closing goes on; the writes not committed are rolled back with the connection.
        }
    }
    StopWatching();
    m_cursor.reset();
    CloseDatabase();
    m_cursorKey.clear();
    // Bof with an empty key keeps the pair that CheckInvariants tests.
    m_crack = Crack::Bof;
}

void TCursorDataSet::TransactionStep(int Step)
{
    if (!m_cursor)
        return;
    try {
        // Step 0 starts, 1 commits and any other value rolls back; TransactionStep(2) and
        // TransactionStep(-1) both roll back.
        switch (Step) {
        case 0:
            m_cursor->StartTransaction();
            break;
        case 1:
            m_cursor->Commit();
            break;
        default:
            m_cursor->Rollback();
            break;
        }
    } catch (const EDatabaseError& e) {
        if (e.Component())
            throw;
        DatabaseError(e, this);
    }
}

void TCursorDataSet::InternalFirst()
{
    // First and Last only move into the crack before or after all records; the next GetRecord
    // fetches from there with an empty key.
    m_crack = Crack::Bof;
    m_cursorKey.clear();
}

void TCursorDataSet::InternalLast()
{
    m_crack = Crack::Eof;
    m_cursorKey.clear();
}

void TCursorDataSet::Take(TRecordBuffer& Buffer, TCursorRecord& Record)
{
    // The fetched record is moved into the buffer, which becomes the current record, and the
    // cursor stands on its key.
    Buffer.Key = std::move(Record.Key);
    Buffer.Values = std::move(Record.Values);
    Buffer.Deferred = Record.Deferred;
    Buffer.Flag = bfCurrent;
    m_cursorKey = Buffer.Key;
    m_crack = Crack::OnRecord;
}

TGetResult TCursorDataSet::GetRecord(TRecordBuffer& Buffer, TGetMode GetMode)
{
    // The buffer's storage is handed to the cursor, which fills it in place.
    TCursorRecord rec;
    rec.Values.swap(Buffer.Values);
    // On the early returns Buffer.Values is the empty vector swapped in above, so the storage goes
    // back to the buffer.
    auto giveBack = Finally([&] {
        if (Buffer.Values.empty())
            rec.Values.swap(Buffer.Values);
    });
    switch (GetMode) {
    case gmCurrent:
        // A re-read starts here: nothing read ahead may stand in for the table as it is now.
        m_cursor->Refresh();
        // Not standing on a record, or a key that no longer exists, gives grError.
        if (m_crack != Crack::OnRecord || !m_cursor->FetchKey(m_cursorKey, rec))
            return grError;
        break;
    case gmNext:
        if (m_crack == Crack::Eof)
            return grEOF;
        // From Bof the fetch starts with an empty key, at the first record; running off the end
        // moves to Eof and clears the key.
        if (!m_cursor->FetchNext(m_crack == Crack::Bof ? TBookmark() : m_cursorKey, rec)) {
            m_crack = Crack::Eof;
            m_cursorKey.clear();
            return grEOF;
        }
        break;
    case gmPrior:
        if (m_crack == Crack::Bof)
            return grBOF;
        // The mirror of gmNext: from Eof the fetch starts with an empty key, and running off the
        // start moves to Bof.
        if (!m_cursor->FetchPrior(m_crack == Crack::Eof ? TBookmark() : m_cursorKey, rec)) {
            m_crack = Crack::Bof;
            m_cursorKey.clear();
            return grBOF;
        }
        break;
    }
    Take(Buffer, rec);
    return grOK;
}

void TCursorDataSet::InternalSetToRecord(const TRecordBuffer& Buffer)
{
    // A buffer without a key leaves the position unchanged.
    if (Buffer.Key.isEmpty())
        return;
    // Mostly the key it already holds (the same bytes, shared): no need to take it again.
    if (Buffer.Key.constData() != m_cursorKey.constData())
        m_cursorKey = Buffer.Key;
    m_crack = Crack::OnRecord;
}

void TCursorDataSet::InternalGotoBookmark(const TBookmark& Bookmark)
{
    // Where the record stands now, when it still exists; else where it stood.
    TCursorRecord rec;
    // The key stays non-empty with the crack OnRecord, as CheckInvariants requires, whether or not
    // the record was found.
    m_cursorKey = m_cursor->FetchKey(Bookmark, rec) ? rec.Key : Bookmark;
    m_crack = Crack::OnRecord;
}

std::vector<Variant> TCursorDataSet::Columns(const std::vector<Variant>& Values) const
{
    // Only the columns with field definitions go to the cursor: with 5 definitions and 7 values,
    // the first 5.
    const size_t n = std::min(size_t(FieldDefs().Count()), Values.size());
    return std::vector<Variant>(Values.begin(), Values.begin() + n);
}

void TCursorDataSet::InternalEdit(TRecordBuffer& Buffer)
{
    TCursorRecord rec;
    // The cursor is refreshed so the edit starts from the stored values; a record no longer found
    // raises dekRecordDeleted.
    m_cursor->Refresh();
    if (!m_cursor->FetchKey(Buffer.Key, rec))
        DatabaseError(
            dekRecordDeleted,
            QCoreApplication::translate("vyn::DB", "The record was deleted by another user"), this);
    Buffer.Key = rec.Key;
    // Only the shorter length is copied; buffer values beyond the fetched record stay as they
    // were.
    for (size_t i = 0; i < rec.Values.size() && i < Buffer.Values.size(); ++i)
        Buffer.Values[i] = rec.Values[i];
    Buffer.Deferred = 0;
}

void TCursorDataSet::InternalPost(TRecordBuffer& Buffer, const std::vector<Variant>& Original,
                                  bool Inserting)
{
    std::vector<Variant> values = Columns(Buffer.Values);
    try {
        // Insert returns the new record's key; Update takes the old key and the original column
        // values beside the new ones, and returns the key to keep.
        Buffer.Key = Inserting ? m_cursor->Insert(values)
                               : m_cursor->Update(Buffer.Key, Columns(Original), values);
    } catch (const EDatabaseError& e) {
        // Every database error is passed to DatabaseError with this dataset, whatever component it
        // already named.
        DatabaseError(e, this);
    }
    // The posted columns are written back into the buffer, and nothing is left deferred.
    for (size_t i = 0; i < values.size() && i < Buffer.Values.size(); ++i)
        Buffer.Values[i] = values[i];
    Buffer.Deferred = 0;
}

void TCursorDataSet::InternalDelete(const TRecordBuffer& Buffer)
{
    try {
        m_cursor->Delete(Buffer.Key, Columns(Buffer.Values));
    } catch (const EDatabaseError& e) {
        DatabaseError(e, this);
    }
}

void TCursorDataSet::InternalRefresh()
{
    m_cursor->Requery();
}

bool TCursorDataSet::InternalReadStored(const TRecordBuffer& Buffer, std::vector<Variant>& Values)
{
    TCursorRecord rec;
    // A refresh first, so the values are the stored ones now; false when the record is gone.
    m_cursor->Refresh();
    if (!m_cursor->FetchKey(Buffer.Key, rec))
        return false;
    Values = std::move(rec.Values);
    return true;
}

void TCursorDataSet::InternalLoadDeferred(TRecordBuffer& Buffer)
{
    // A record deleted meanwhile leaves its unread values null; the next re-read drops it.
    TCursorRecord rec;
    const bool found = m_cursor && m_cursor->FetchKey(Buffer.Key, rec);
    // Bit i of Deferred marks column i as not read yet, and only the first 64 columns are checked:
    // Deferred 5 (bits 0 and 2) loads columns 0 and 2.
    for (size_t i = 0; i < 64 && i < Buffer.Values.size(); ++i)
        if ((Buffer.Deferred >> i) & 1)
            Buffer.Values[i] = found && i < rec.Values.size() ? rec.Values[i] : Variant(Null);
    Buffer.Deferred = 0;
}

void TCursorDataSet::CheckInvariants() const
{
    TDBDataSet::CheckInvariants();
    const char* invariant = "bookmark <-> cursor";
    if (!m_cursor)
        InvariantBroken(invariant, QStringLiteral("an open dataset without its cursor"));
    // The key must be non-empty exactly when the crack is OnRecord; either mismatch breaks the
    // invariant.
    if ((m_crack == Crack::OnRecord) == m_cursorKey.isEmpty())
        InvariantBroken(invariant,
                        m_crack == Crack::OnRecord
                            ? QStringLiteral("the cursor stands on a record without its key")
                            : QStringLiteral("the cursor holds a key but stands on no record"));
}

bool TCursorDataSet::InternalBookmarkValid(const TBookmark& Bookmark) const
{
    return m_cursor && m_cursor->KeyExists(Bookmark);
}

int TCursorDataSet::InternalCompareBookmarks(const TBookmark& A, const TBookmark& B) const
{
    // Without a cursor every pair of bookmarks compares equal.
    return m_cursor ? m_cursor->CompareKeys(A, B) : 0;
}

int TCursorDataSet::InternalRecordCount() const
{
    return m_cursor->RecordCount();
}

int TCursorDataSet::InternalRecNo(const TBookmark& Key) const
{
    return m_cursor->RecNo(Key);
}

int TCursorDataSet::InternalRecNoFrom(const TBookmark& Known, int KnownRecNo,
                                      const TBookmark& Key) const
{
    return m_cursor->RecNoFrom(Known, KnownRecNo, Key);
}

bool TCursorDataSet::InternalLocate(const QStringList& FieldNames,
                                    const std::vector<Variant>& Values, std::vector<Variant>& Found,
                                    TBookmark& FoundKey)
{
    TCursorRecord rec;
    // A match fills both the values and the key of the record found; without one, Found and
    // FoundKey keep their old contents.
    if (!m_cursor->Locate(FieldNames, Values, rec))
        return false;
    Found = std::move(rec.Values);
    FoundKey = std::move(rec.Key);
    return true;
}

} // namespace vyn
