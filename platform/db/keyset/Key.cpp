// The bytes of a record's key; see Key.h.

#include "platform/db/keyset/Key.h"

#include <QDateTime>
#include <cstring>

namespace vyn::keyset {

namespace {

// Writes a record's key as flat bytes and reads it back. The layout is a rowid, then a count byte
// whose high bit flags a sorted-copy place, then place and sorting when that bit is set. Each sort
// value follows as a type byte and its payload, and the identity bytes run to the end. Numbers are
// copied raw in the machine's order, and text and bytes carry a 32-bit length. Every read checks
// the bytes left and fails rather than reading past the end.
constexpr int PlaceFlag = 0x80;

template <class T> void Put(QByteArray& out, T v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T> bool Take(const char*& p, const char* end, T& v)
{
    // With too few bytes left this fails and leaves p where it was.
    if (end - p < std::ptrdiff_t(sizeof v))
        return false;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return true;
}

void PutBytes(QByteArray& out, const QByteArray& bytes)
{
    // A 32-bit length written before the bytes lets TakeBytes find where they end.
    Put(out, quint32(bytes.size()));
    out.append(bytes);
}

bool TakeBytes(const char*& p, const char* end, QByteArray& bytes)
{
    quint32 n = 0;
    // A length that reaches past end fails instead of reading beyond the buffer.
    if (!Take(p, end, n) || end - p < std::ptrdiff_t(n))
        return false;
    bytes = QByteArray(p, qsizetype(n));
    p += n;
    return true;
}

} // namespace

void AppendVariant(QByteArray& out, const Variant& v)
{
    // One type byte comes first, then a payload chosen by type; any other type, such as Null,
    // writes only the type byte.
    out.append(char(v.Type()));
    switch (v.Type()) {
    case TVarType::Boolean:
        out.append(char(v.ToBool() ? 1 : 0));
        break;
    case TVarType::Integer:
        Put(out, qint64(v.ToInt64()));
        break;
    case TVarType::Float:
        Put(out, v.ToDouble());
        break;
    case TVarType::String:
        PutBytes(out, v.ToString().toUtf8());
        break;
    case TVarType::DateTime:
        // Stored as ISO text with milliseconds, so any precision finer than a millisecond is lost.
        PutBytes(out, v.ToDateTime().toString(Qt::ISODateWithMs).toUtf8());
        break;
    case TVarType::Bytes:
        PutBytes(out, v.ToBytes());
        break;
    default:
        break;
    }
}

bool TakeVariant(const char*& p, const char* end, Variant& v)
{
    if (p >= end)
        return false;
    // Null and Unassigned both read back as Null; an unknown type byte falls through the switch
    // and fails.
    const auto type = TVarType(*p++);
    QByteArray bytes;
    switch (type) {
    case TVarType::Boolean:
        if (p >= end)
            return false;
        v = Variant(*p++ != 0);
        return true;
    case TVarType::Integer: {
        qint64 i = 0;
        if (!Take(p, end, i))
            return false;
        v = Variant(static_cast<long long>(i));
        return true;
    }
    case TVarType::Float: {
        double d = 0;
        if (!Take(p, end, d))
            return false;
        v = Variant(d);
        return true;
    }
    case TVarType::String:
        if (!TakeBytes(p, end, bytes))
            return false;
        v = Variant(QString::fromUtf8(bytes));
        return true;
    case TVarType::DateTime:
        if (!TakeBytes(p, end, bytes))
            return false;
        v = Variant(QDateTime::fromString(QString::fromUtf8(bytes), Qt::ISODateWithMs));
        return true;
    case TVarType::Bytes:
        if (!TakeBytes(p, end, bytes))
            return false;
        v = Variant(bytes);
        return true;
    case TVarType::Null:
    case TVarType::Unassigned:
        v = Variant(Null);
        return true;
    }
    return false;
}

QByteArray EncodeKey(const Key& k)
{
    // Example: rowid 5 and a 3-byte id give 12 bytes (8 of rowid, a zero count byte, then the id).
    // This is the same layout the general path would write.
    if (k.sort.empty() && k.sorting == 0) {
        // The common key, a row number (and an identity), in one allocation.
        QByteArray out(qsizetype(sizeof(qint64) + 1) + k.id.size(), Qt::Uninitialized);
        const qint64 rowid = k.rowid;
        std::memcpy(out.data(), &rowid, sizeof rowid);
        out[qsizetype(sizeof rowid)] = 0;
        if (!k.id.isEmpty())
            std::memcpy(out.data() + sizeof rowid + 1, k.id.constData(), size_t(k.id.size()));
        return out;
    }
    QByteArray out;
    // Estimates 16 bytes per sort value; longer values only make the array grow.
    out.reserve(int(sizeof(qint64) + 1 + k.id.size() + 16 * k.sort.size()));
    Put(out, qint64(k.rowid));
    // The high bit of the count: a place in a sorted copy follows.
    out.append(char(quint8(k.sort.size() | (k.sorting ? PlaceFlag : 0))));
    if (k.sorting) {
        Put(out, qint64(k.place));
        Put(out, quint32(k.sorting));
    }
    for (const Variant& v : k.sort)
        AppendVariant(out, v);
    // The id has no length of its own, so it must come last: DecodeKey takes whatever follows the
    // values.
    out.append(k.id);
    return out;
}

bool DecodeKey(const QByteArray& bytes, Key& k)
{
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    qint64 rowid = 0;
    // At least the rowid and the count byte must be present.
    if (!Take(p, end, rowid) || p >= end)
        return false;
    const int flags = quint8(*p++);
    // Masks off the place flag, which leaves the number of sort values.
    const int n = flags & ~PlaceFlag;
    k.rowid = rowid;
    k.place = 0;
    k.sorting = 0;
    if (flags & PlaceFlag) {
        qint64 place = 0;
        quint32 sorting = 0;
        if (!Take(p, end, place) || !Take(p, end, sorting))
            return false;
        k.place = place;
        k.sorting = sorting;
    }
    // Cleared first so that a reused Key keeps no earlier values; after a failure k may hold a
    // partial decode.
    k.sort.clear();
    for (int i = 0; i < n; ++i) {
        Variant v;
        if (!TakeVariant(p, end, v))
            return false;
        k.sort.push_back(std::move(v));
    }
    k.id = QByteArray(p, end - p);
    return true;
}

QByteArray EncodeRowid(std::int64_t rowid)
{
    QByteArray out;
    Put(out, qint64(rowid));
    return out;
}

std::int64_t DecodeRowid(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 v = 0;
    // Fewer than 8 bytes read as rowid 0.
    return Take(p, p + bytes.size(), v) ? v : 0;
}

} // namespace vyn::keyset
