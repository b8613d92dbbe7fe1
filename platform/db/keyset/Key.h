#pragma once

// The bytes of a record's key: what a keyset cursor puts in a bookmark so that it can find the
// record again, or the place where it stood. Written by hand, as a key is made for every record
// read: fixed-size numbers in the machine's order, strings as UTF-8 with their length. A key
// lives only as long as the program.

#include "platform/core/Variant.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace vyn::keyset {

// rowid is the record's position in the cursor's own table, where the engine has one; sort holds
// the values of the order's fields (and, for an engine that names a record by its values, those
// of its identity); id, when set, names the record independently of its position (for a query:
// the source record), so a key survives the query being run again. place, when set, is the
// record's place in a sorted copy of the records (see Sorted.h), and sorting names that copy.
struct Key
{
    std::int64_t rowid = 0;
    std::vector<Variant> sort;
    QByteArray id;
    std::int64_t place = 0;
    std::uint32_t sorting = 0;
};

// A value written to (read from) the bytes of a key or an identity.
void AppendVariant(QByteArray& out, const Variant& v);
bool TakeVariant(const char*& p, const char* end, Variant& v);
QByteArray EncodeKey(const Key& k);
// False for bytes that are not a key.
bool DecodeKey(const QByteArray& bytes, Key& k);
// A source record's rowid as a result row's identity.
QByteArray EncodeRowid(std::int64_t rowid);
std::int64_t DecodeRowid(const QByteArray& bytes);

} // namespace vyn::keyset
