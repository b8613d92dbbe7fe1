/*
 * Keeps a table's field and index definitions, with checks on names and options, and implements
 * the field components that read and write one column of a dataset's current record. A value set
 * through SetAsString, SetAsInteger, SetText and the like is parsed and range-checked by the typed
 * subclass, then goes through SetValueRaw, where Normalize shapes it before the dataset's
 * SetFieldValue stores it. A value read comes from the dataset's GetFieldValue and is converted on
 * the way out, with Variant conversion errors raised again as database errors that name the field.
 * Setters of structural properties need an inactive dataset, while display properties raise a
 * layout change event. ToNative and FromNative turn values into fixed-size byte buffers for
 * GetData and SetData, and DefaultFieldClass picks the field class for a column type.
 */
#include "platform/db/Fields.h"

#include "platform/core/Stream.h"
#include "platform/core/TypInfo.h"
#include "platform/db/DataSet.h"

#include "platform/core/ScopeGuard.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace vyn {

// The enumerator's name as the type registry lists it, used in the error texts of SetBlobType and
// DefaultFieldClass.
QString FieldTypeName(TFieldType Type)
{
    return EnumInfo<TFieldType>().Name(int(Type));
}

// ---------------------------------------------------------------------------------------------

TFieldDef& TFieldDefs::Add(const QString& Name, TFieldType DataType, int Size, bool Required)
{
    // All checks run before the definition is added, so a failed Add leaves the list as it was.
    if (Name.trimmed().isEmpty())
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "A field needs a name"));
    // IndexOf compares without case, so "Name" and "NAME" count as the same field.
    if (IndexOf(Name) >= 0)
        DatabaseError(
            dekInvalidValue,
            QCoreApplication::translate("vyn::DB", "Duplicate field name '%1'").arg(Name));
    // Only string fields need a size; every other type takes 0.
    if (DataType == ftString && Size <= 0)
        DatabaseError(
            dekInvalidValue,
            QCoreApplication::translate("vyn::DB", "String field '%1' needs a size").arg(Name));
    m_defs.emplace_back(Name, DataType, Size, Required);
    // FieldNo is the 1-based position in the list: the first definition gets 1, the third gets 3.
    m_defs.back().FieldNo = int(m_defs.size());
    return m_defs.back();
}

// A linear scan without regard to case and without trimming. Gives -1 when no field has the name.
int TFieldDefs::IndexOf(const QString& Name) const
{
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TFieldDef* TFieldDefs::Find(const QString& Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : &m_defs[size_t(i)];
}

// ---------------------------------------------------------------------------------------------

QStringList SplitFieldNames(const QString& Names)
{
    // Splits on ';' and drops blank parts, so "A; ;B;" gives [A, B], each name trimmed.
    QStringList out;
    for (const QString& part : Names.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

namespace {

// Whether a ';'-separated list names the field, compared without case.
bool Names(const QString& list, const QString& field)
{
    for (const QString& n : SplitFieldNames(list))
        if (n.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QStringList TIndexDef::FieldList() const
{
    return SplitFieldNames(Fields);
}

// A field sorts descending when the whole index is ixDescending, or when DescFields names it. With
// DescFields "Total", only Total descends in an index on "Name;Total".
bool TIndexDef::IsDescending(const QString& Field) const
{
    return Options.Contains(ixDescending) || Names(DescFields, Field);
}

// The same rule as IsDescending, for ixCaseInsensitive and CaseInsFields.
bool TIndexDef::IsCaseInsensitive(const QString& Field) const
{
    return Options.Contains(ixCaseInsensitive) || Names(CaseInsFields, Field);
}

TIndexDef& TIndexDefs::Add(const QString& Name, const QString& Fields, TIndexOptions Options,
                           const QString& DescFields, const QString& CaseInsFields)
{
    // The trimmed name is what is checked and stored, so " Ix " and "Ix" clash.
    const QString name = Name.trimmed();
    // The field list must hold at least one non-blank name; ";" alone fails.
    if (SplitFieldNames(Fields).isEmpty())
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "Index '%1' needs at least one field")
                          .arg(name));
    // A primary key may come without a name, but a table takes only one. Any other index must be
    // named.
    if (Options.Contains(ixPrimary)) {
        if (Primary())
            DatabaseError(dekInvalidValue, QCoreApplication::translate(
                                               "vyn::DB", "A table has only one primary key"));
    } else if (name.isEmpty()) {
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "An index needs a name"));
    }
    // A named primary key is still checked against the names in use, even though its name is
    // dropped below.
    if (!name.isEmpty() && IndexOf(name) >= 0)
        DatabaseError(
            dekInvalidValue,
            QCoreApplication::translate("vyn::DB", "Duplicate index name '%1'").arg(name));
    // The primary key is stored with an empty name, which is how IndexOf("") finds it.
    TIndexDef def(Options.Contains(ixPrimary) ? QString() : name, Fields, Options, DescFields,
                  CaseInsFields);
    // A primary key is always unique, whether or not the caller set ixUnique.
    if (def.Options.Contains(ixPrimary))
        def.Options.Include(ixUnique);
    m_defs.push_back(std::move(def));
    return m_defs.back();
}

// An empty or blank name asks for the primary key. IndexOf("  ") gives the primary's position, or
// -1 when there is none.
int TIndexDefs::IndexOf(const QString& Name) const
{
    const QString name = Name.trimmed();
    for (size_t i = 0; i < m_defs.size(); ++i)
        if (name.isEmpty() ? m_defs[i].Options.Contains(ixPrimary)
                           : m_defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const TIndexDef* TIndexDefs::Find(const QString& Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : &m_defs[size_t(i)];
}

// The first definition with ixPrimary; Add lets no second one in.
const TIndexDef* TIndexDefs::Primary() const
{
    for (const TIndexDef& d : m_defs)
        if (d.Options.Contains(ixPrimary))
            return &d;
    return nullptr;
}

// The first index whose leading fields are the given ones, in the same order and compared without
// case. An index on "A;B;C" serves ["a", " b"], but not ["B"] or ["A", "C"]. An empty list finds
// nothing.
const TIndexDef* TIndexDefs::FindForFields(const QStringList& Fields) const
{
    for (const TIndexDef& d : m_defs) {
        const QStringList own = d.FieldList();
        // The index must have at least as many fields as asked for; the given names are trimmed
        // here, and the index's own are trimmed by SplitFieldNames.
        bool match = !Fields.isEmpty() && own.size() >= Fields.size();
        for (int i = 0; match && i < Fields.size(); ++i)
            match = own[i].compare(Fields[i].trimmed(), Qt::CaseInsensitive) == 0;
        if (match)
            return &d;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TField::StaticClassInfo()
{
    using C = TField;
    // Built once, on first use: the properties and event members that the class registry can read
    // and write on any field by name.
    static const TClassInfo info =
        TClassBuilder<C>("TField")
            .Property("FieldName", &C::FieldName, &C::SetFieldName)
            .Property("DisplayLabel", &C::DisplayLabel, &C::SetDisplayLabel)
            .Property("DisplayWidth", &C::DisplayWidth, &C::SetDisplayWidth)
            .Property("Visible", &C::Visible, &C::SetVisible)
            .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
            .Property("Required", &C::Required, &C::SetRequired)
            .Property("Alignment", &C::Alignment, &C::SetAlignment)
            .Property("FieldKind", &C::FieldKind, &C::SetFieldKind)
            .Property("DataSet", &C::DataSet, &C::SetDataSet)
            .Property("LookupDataSet", &C::LookupDataSet, &C::SetLookupDataSet)
            .Property("KeyFields", &C::KeyFields, &C::SetKeyFields)
            .Property("LookupKeyFields", &C::LookupKeyFields, &C::SetLookupKeyFields)
            .Property("LookupResultField", &C::LookupResultField, &C::SetLookupResultField)
            .Member("OnChange", &C::OnChange)
            .Member("OnValidate", &C::OnValidate)
            .Member("OnGetText", &C::OnGetText)
            .Member("OnSetText", &C::OnSetText)
            .Build();
    return info;
}

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Takes the field out of its dataset's field list, so the dataset does not go on holding it after
// it is gone.
TField::~TField()
{
    if (m_dataSet)
        m_dataSet->RemoveField(this);
}

// When the dataset or the lookup dataset is removed, the pointer to it is cleared so the field
// makes no further calls into it.
void TField::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == m_dataSet)
        m_dataSet = nullptr;
    if (Operation == opRemove && AComponent == m_lookupDataSet)
        m_lookupDataSet = nullptr;
}

void TField::SetLookupDataSet(TDataSet* Value)
{
    // Setting the same dataset again does nothing, even when it is the field's own.
    if (Value == m_lookupDataSet)
        return;
    // A lookup into the field's own dataset is refused; a null Value (no lookup) always passes.
    if (Value == m_dataSet && Value)
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate(
                          "vyn::DB", "Field '%1' cannot look itself up in its own dataset")
                          .arg(DisplayName()));
    ChangeReference(m_lookupDataSet, Value);
    m_lookupDataSet = Value;
}

// Both the old and the new dataset must be inactive, and both are checked before anything moves,
// so a failed check leaves the field where it was. This method stores no pointer itself: the move
// is done through RemoveField and AddField.
void TField::SetDataSet(TDataSet* Value)
{
    if (Value == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->CheckInactive();
    if (Value)
        Value->CheckInactive();
    if (m_dataSet)
        m_dataSet->RemoveField(this);
    if (Value)
        Value->AddField(this);
}

// The name binds the field to a column, so it changes only while the dataset is closed.
void TField::SetFieldName(const QString& Value)
{
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_fieldName = Value;
}

int TField::Index() const
{
    return m_dataSet ? m_dataSet->IndexOfField(this) : -1;
}

// As with the name, the size may change only while the dataset is inactive.
void TField::SetSize(int Value)
{
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_size = Value;
}

// The kind may change only while the dataset is inactive.
void TField::SetFieldKind(TFieldKind Value)
{
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_fieldKind = Value;
}

void TField::SetDisplayLabel(const QString& Value)
{
    // A label equal to the field name is stored empty, so the field keeps no separate label that
    // merely repeats its name.
    m_displayLabel = Value == m_fieldName ? QString() : Value;
    // Raises a layout change so the dataset's links redraw with the new label; the other display
    // setters below do the same.
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange, 0);
}

int TField::DisplayWidth() const
{
    // 0 or a negative width means the width the field's type gives by default.
    return m_displayWidth > 0 ? m_displayWidth : DefaultDisplayWidth();
}

void TField::SetDisplayWidth(int Value)
{
    m_displayWidth = Value;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(bool Value)
{
    m_visible = Value;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetReadOnly(bool Value)
{
    m_readOnly = Value;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetAlignment(TAlignment Value)
{
    m_alignment = Value;
    if (m_dataSet)
        m_dataSet->DataEvent(deLayoutChange, 0);
}

// False means null. A field with no dataset reads as Null.
bool TField::GetValueRaw(Variant& Value) const
{
    if (!m_dataSet) {
        Value = Variant(Null);
        return false;
    }
    return m_dataSet->GetFieldValue(this, Value);
}

// Writing needs a dataset. An empty Variant is stored as Null; any other value first goes through
// the subclass's Normalize (a string cut to Size, for example), whose conversion errors reach
// SetAsVariant as EVariantError.
void TField::SetValueRaw(const Variant& Value)
{
    if (!m_dataSet)
        DatabaseError(
            dekState,
            QCoreApplication::translate("vyn::DB", "Field '%1' has no dataset").arg(DisplayName()));
    m_dataSet->SetFieldValue(this, Value.IsEmpty() ? Variant(Null) : Normalize(Value));
}

// Null is exactly what GetValueRaw reports as false.
bool TField::IsNull() const
{
    Variant v;
    return !GetValueRaw(v);
}

Variant TField::GetAsVariant() const
{
    Variant v;
    GetValueRaw(v);
    return v;
}

QString TField::GetAsString() const
{
    return GetAsVariant().ToString();
}

void TField::ConvertError(const QString& TypeName) const
{
    DatabaseError(dekInvalidValue,
                  QCoreApplication::translate("vyn::DB", "Cannot access field '%1' as type %2")
                      .arg(DisplayName(), TypeName));
}

// The numbers are printed with 15 significant digits, so a limit such as 2147483647 appears whole
// rather than as 2.14748e+09.
void TField::RangeError(double Value, double Min, double Max) const
{
    DatabaseError(
        dekInvalidValue,
        QCoreApplication::translate(
            "vyn::DB", "%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
            .arg(QString::number(Value, 'g', 15), DisplayName(), QString::number(Min, 'g', 15),
                 QString::number(Max, 'g', 15)));
}

void TField::InvalidValue() const
{
    DatabaseError(
        dekInvalidValue,
        QCoreApplication::translate("vyn::DB", "Invalid value for field '%1'").arg(DisplayName()));
}

// A Variant that cannot become an int is reported as a database error naming the field.
// ConvertError raises, so control never leaves the catch block normally.
int TField::GetAsInteger() const
{
    try {
        return GetAsVariant().ToInt();
    } catch (const EVariantError&) {
        ConvertError(QStringLiteral("Integer"));
    }
}

// Reports its failures as "Integer" too, the same as GetAsInteger.
std::int64_t TField::AsLargeInt() const
{
    try {
        return GetAsVariant().ToInt64();
    } catch (const EVariantError&) {
        ConvertError(QStringLiteral("Integer"));
    }
}

double TField::GetAsFloat() const
{
    try {
        return GetAsVariant().ToDouble();
    } catch (const EVariantError&) {
        ConvertError(QStringLiteral("Float"));
    }
}

bool TField::GetAsBoolean() const
{
    try {
        return GetAsVariant().ToBool();
    } catch (const EVariantError&) {
        ConvertError(QStringLiteral("Boolean"));
    }
}

QDateTime TField::GetAsDateTime() const
{
    try {
        return GetAsVariant().ToDateTime();
    } catch (const EVariantError&) {
        ConvertError(QStringLiteral("DateTime"));
    }
}

QByteArray TField::AsBytes() const
{
    return GetAsVariant().ToBytes();
}

// An empty Variant clears the field. A failed conversion inside SetValueRaw becomes the field's
// "Invalid value" error.
void TField::SetAsVariant(const Variant& Value)
{
    if (Value.IsEmpty()) {
        Clear();
        return;
    }
    try {
        SetValueRaw(Value);
    } catch (const EVariantError&) {
        InvalidValue();
    }
}

// The base typed setters all wrap the value in a Variant and go through SetAsVariant; the typed
// subclasses override them to parse and range-check first.
void TField::SetAsString(const QString& Value)
{
    SetAsVariant(Variant(Value));
}

void TField::SetAsInteger(int Value)
{
    SetAsVariant(Variant(Value));
}

void TField::SetAsFloat(double Value)
{
    SetAsVariant(Variant(Value));
}

void TField::SetAsBoolean(bool Value)
{
    SetAsVariant(Variant(Value));
}

void TField::SetAsDateTime(const QDateTime& Value)
{
    SetAsVariant(Variant(Value));
}

// The default text ignores whether it is for display or for editing.
void TField::GetText(QString& Text, bool) const
{
    Text = GetAsString();
}

// An OnGetText handler replaces GetText entirely; false asks for the text to edit. The handler
// takes a non-const field, hence the cast.
QString TField::Text() const
{
    QString t;
    if (OnGetText.Assigned())
        OnGetText(const_cast<TField*>(this), t, false);
    else
        GetText(t, false);
    return t;
}

// As Text, but with true: the text to show.
QString TField::DisplayText() const
{
    QString t;
    if (OnGetText.Assigned())
        OnGetText(const_cast<TField*>(this), t, true);
    else
        GetText(t, true);
    return t;
}

// An OnSetText handler replaces the conversion; without one, SetTextValue parses the text.
void TField::SetText(const QString& Value)
{
    if (OnSetText.Assigned())
        OnSetText(this, Value);
    else
        SetTextValue(Value);
}

void TField::SetTextValue(const QString& Value)
{
    SetAsString(Value);
}

bool TField::IsValidChar(QChar Ch) const
{
    // Any character but NUL may be typed; the numeric fields narrow this.
    return !Ch.isNull();
}

bool TField::CanModify() const
{
    // A field can be changed only when it is not read-only, is bound to a column (a FieldNo above
    // 0) and is a data field. It also needs a dataset that can be modified, or no dataset at all.
    if (m_readOnly || m_fieldNo <= 0 || m_fieldKind != fkData)
        return false;
    return !m_dataSet || m_dataSet->CanModify();
}

QByteArray TField::ToNative(const Variant& Value) const
{
    return Value.ToBytes();
}

Variant TField::FromNative(const QByteArray& Bytes) const
{
    return Variant(Bytes);
}

// Copies the native bytes of the value into Buffer, padded with zero bytes or cut to DataSize. A
// null Buffer only asks whether the value is non-null.
bool TField::GetData(void* Buffer) const
{
    Variant v;
    if (!GetValueRaw(v))
        return false;
    if (Buffer) {
        QByteArray bytes = ToNative(v);
        const int size = DataSize();
        bytes.resize(size, '\0');
        std::memcpy(Buffer, bytes.constData(), size_t(size));
    }
    return true;
}

// A null Buffer stores Null; otherwise exactly DataSize bytes are read from it.
void TField::SetData(const void* Buffer)
{
    if (!Buffer) {
        SetValueRaw(Variant(Null));
        return;
    }
    SetValueRaw(FromNative(QByteArray(static_cast<const char*>(Buffer), DataSize())));
}

void TField::DataChanged()
{
    // The event carries the field itself as its info, so a link can tell which field changed.
    if (m_dataSet)
        m_dataSet->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(this));
}

void TField::FocusControl()
{
    // The links pass the field on until one of their controls takes the focus.
    TField* field = this;
    // The event carries the address of a local pointer, which is valid only for the length of this
    // call.
    if (m_dataSet)
        m_dataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(&field));
}

void TField::Validate()
{
    // m_validating stops recursion when the handler sets the field again; Finally resets the flag
    // even when the handler raises.
    if (OnValidate.Assigned() && !m_validating) {
        m_validating = true;
        auto done = Finally([this] { m_validating = false; });
        OnValidate(this);
    }
}

void TField::Change()
{
    OnChange(this);
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TStringField::StaticClassInfo()
{
    static const TClassInfo info =
        TClassBuilder<TStringField>("TStringField")
            .Property("Size", &TStringField::Size, &TStringField::SetSize)
            .Build();
    return info;
}

TStringField::TStringField(TComponent* AOwner) : TField(AOwner)
{
    SetDataType(ftString);
    // New string fields hold 20 characters until Size is set.
    SetSize(20);
}

namespace {

// Half a surrogate pair has no UTF-8 form: an engine would store '?' in its place.
bool HasLoneSurrogate(const QString& s)
{
    // A high half followed by a low half is skipped as one character. Any other surrogate counts
    // as lone, including a high half at the very end of the string.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            return true;
    }
    return false;
}

} // namespace

Variant TStringField::Normalize(const Variant& Value) const
{
    // A lone surrogate is refused rather than stored.
    QString s = Value.ToString();
    if (HasLoneSurrogate(s))
        InvalidValue();
    // Size counts UTF-16 code units. With Size 3, "ab" followed by one emoji is 4 units; the cut
    // would fall between the emoji's halves, so n drops to 2 and "ab" is kept. A Size of 0 cuts
    // nothing.
    if (Size() > 0 && s.size() > Size()) {
        // Cut at a character boundary: half a surrogate pair would be stored as '?'.
        qsizetype n = Size();
        if (s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate())
            --n;
        s.truncate(n);
    }
    return Variant(s);
}

QByteArray TStringField::ToNative(const Variant& Value) const
{
    // The native form is UTF-8, so one character may take up to four bytes.
    return Value.ToString().toUtf8();
}

Variant TStringField::FromNative(const QByteArray& Bytes) const
{
    // Reads up to the first NUL, since GetData pads the buffer with zero bytes.
    const qsizetype end = Bytes.indexOf('\0');
    return Variant(QString::fromUtf8(end < 0 ? Bytes : Bytes.left(end)));
}

// ---------------------------------------------------------------------------------------------

namespace {

// A small subset of the toolkit's number formats: 0 and # digit places, '.', ',' grouping,
// and a literal prefix or suffix.
QString FormatNumber(const QString& format, double value)
{
    // first and last span the pattern characters; what lies before and after them is copied
    // literally.
    int first = -1, last = -1;
    for (int i = 0; i < format.size(); ++i)
        if (QStringLiteral("0#.,").contains(format[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    // A format with no pattern characters is returned as it stands, whatever the value.
    if (first < 0)
        return format;
    const QString pattern = format.mid(first, last - first + 1);
    const int dot = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPart = dot < 0 ? QString() : pattern.mid(dot + 1);
    // Each '0' after the point is a decimal place always shown, and each '#' one shown only when
    // it is not a trailing zero.
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool grouping = intPart.contains(QLatin1Char(','));

    // Works on the magnitude, rounded to maxFrac places; the sign is added at the end. "$#,##0.00"
    // with 1234.5 gives digits "1234.50", whole "1234" and frac "50", then grouping makes "1,234"
    // and the result is "$1,234.50".
    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = digits.section(QLatin1Char('.'), 1);
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no '0' before the point, a zero whole part is dropped: "#.##" with 0.5 gives ".5".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    if (grouping)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    QString number = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    // A minus sign appears only when a non-zero digit is shown: -0.001 with "0.00" gives "0.00",
    // not "-0.00".
    if (value < 0 && number.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        number.prepend(QLatin1Char('-'));
    return format.left(first) + number + format.mid(last + 1);
}

} // namespace

const TClassInfo& TNumericField::StaticClassInfo()
{
    using C = TNumericField;
    static const TClassInfo info =
        TClassBuilder<C>("TNumericField")
            .Property("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat)
            .Property("EditFormat", &C::EditFormat, &C::SetEditFormat)
            .Build();
    return info;
}

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner)
{
    // Numbers are right-aligned by default.
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const QString& Value)
{
    m_displayFormat = Value;
    if (DataSet())
        DataSet()->DataEvent(deLayoutChange, 0);
}

void TNumericField::SetEditFormat(const QString& Value)
{
    m_editFormat = Value;
    if (DataSet())
        DataSet()->DataEvent(deLayoutChange, 0);
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TIntegerField::StaticClassInfo()
{
    using C = TIntegerField;
    static const TClassInfo info = TClassBuilder<C>("TIntegerField")
                                       .Property("MinValue", &C::MinValue, &C::SetMinValue)
                                       .Property("MaxValue", &C::MaxValue, &C::SetMaxValue)
                                       .Build();
    return info;
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(ftInteger);
}

void TIntegerField::CheckRange(std::int64_t Value) const
{
    std::int64_t lo = m_minValue, hi = m_maxValue;
    // A minimum and maximum both at 0 mean that no limits were set, and the type's own range
    // applies. With Min 1 and Max 10, setting 11 raises a range error.
    if (lo == 0 && hi == 0) {
        lo = TypeMin();
        hi = TypeMax();
    }
    if (Value < lo || Value > hi)
        RangeError(double(Value), double(lo), double(hi));
}

void TIntegerField::SetAsInteger(int Value)
{
    // Every integer write is range-checked here before it is stored.
    CheckRange(Value);
    SetValueRaw(Variant(Value));
}

void TIntegerField::SetAsFloat(double Value)
{
    // A value beyond 32 bits, or not finite, would not survive the cast to int, so it is first
    // checked as half the int64 limit on its side. NaN, not being negative, takes the upper side.
    if (!std::isfinite(Value) || std::fabs(Value) > 2147483647.0)
        CheckRange(Value < 0 ? std::numeric_limits<std::int64_t>::min() / 2
                             : std::numeric_limits<std::int64_t>::max() / 2);
    // llround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    SetAsInteger(int(std::llround(Value)));
}

void TIntegerField::SetAsVariant(const Variant& Value)
{
    if (Value.IsEmpty()) {
        Clear();
        return;
    }
    std::int64_t n = 0;
    try {
        // A float is rounded as SetAsFloat rounds it; anything else converts through ToInt64, and
        // a failure there is reported as an invalid value.
        n = Value.Type() == TVarType::Float ? std::llround(Value.ToDouble()) : Value.ToInt64();
    } catch (const EVariantError&) {
        InvalidValue();
    }
    // Out of int range is checked before the narrowing cast; SetAsInteger then checks the field's
    // own range.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        CheckRange(n);
    SetAsInteger(int(n));
}

void TIntegerField::SetAsString(const QString& Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    // Trimmed, and read in base 10 only: " 42 " gives 42, while "4.2" and "0x10" fail.
    const qlonglong n = Value.trimmed().toLongLong(&ok);
    if (!ok)
        InvalidValue();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        CheckRange(n);
    SetAsInteger(int(n));
}

bool TIntegerField::IsValidChar(QChar Ch) const
{
    // Only signs and digits may be typed; the sign's position is left to parsing.
    return Ch == QLatin1Char('+') || Ch == QLatin1Char('-') ||
           (Ch >= QLatin1Char('0') && Ch <= QLatin1Char('9'));
}

Variant TIntegerField::Normalize(const Variant& Value) const
{
    // Kept as 64 bits here; ToNative cuts the value to 32.
    return Variant(Value.ToInt64());
}

QByteArray TIntegerField::ToNative(const Variant& Value) const
{
    // The native form is four bytes, little-endian, whatever the host's byte order.
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(qint32(Value.ToInt64()), b.data());
    return b;
}

Variant TIntegerField::FromNative(const QByteArray& Bytes) const
{
    return Variant(int(qFromLittleEndian<qint32>(Bytes.constData())));
}

void TIntegerField::GetText(QString& Text, bool DisplayText) const
{
    Variant v;
    if (!GetValueRaw(v)) {
        Text.clear();
        return;
    }
    // Display text uses DisplayFormat. Edit text uses EditFormat, falling back to DisplayFormat
    // when EditFormat is empty. With DisplayFormat "#,##0", 1234567 shows as "1,234,567".
    const QString format = DisplayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    Text =
        format.isEmpty() ? QString::number(v.ToInt64()) : FormatNumber(format, double(v.ToInt64()));
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TSmallintField::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TSmallintField>("TSmallintField").Build();
    return info;
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner)
{
    SetDataType(ftSmallint);
}

QByteArray TSmallintField::ToNative(const Variant& Value) const
{
    // Two bytes, little-endian; a value beyond 16 bits loses its high bits here.
    QByteArray b(2, '\0');
    qToLittleEndian<qint16>(qint16(Value.ToInt64()), b.data());
    return b;
}

Variant TSmallintField::FromNative(const QByteArray& Bytes) const
{
    return Variant(int(qFromLittleEndian<qint16>(Bytes.constData())));
}

const TClassInfo& TAutoIncField::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TAutoIncField>("TAutoIncField").Build();
    return info;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner)
{
    SetDataType(ftAutoInc);
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TFloatField::StaticClassInfo()
{
    using C = TFloatField;
    static const TClassInfo info = TClassBuilder<C>("TFloatField")
                                       .Property("Precision", &C::Precision, &C::SetPrecision)
                                       .Build();
    return info;
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(ftFloat);
}

void TFloatField::SetAsFloat(double Value)
{
    // NaN and infinity are refused rather than stored.
    if (!std::isfinite(Value))
        InvalidValue();
    SetValueRaw(Variant(Value));
}

void TFloatField::SetAsString(const QString& Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    const double d = Value.trimmed().toDouble(&ok);
    if (!ok)
        InvalidValue();
    SetAsFloat(d);
}

bool TFloatField::IsValidChar(QChar Ch) const
{
    return Ch == QLatin1Char('+') || Ch == QLatin1Char('-') || Ch == QLatin1Char('.') ||
           Ch == QLatin1Char('e') || Ch == QLatin1Char('E') ||
           (Ch >= QLatin1Char('0') && Ch <= QLatin1Char('9'));
}

// Normalize refuses non-finite values as well, which covers writes that skip SetAsFloat.
Variant TFloatField::Normalize(const Variant& Value) const
{
    const double d = Value.ToDouble();
    if (!std::isfinite(d))
        InvalidValue();
    return Variant(d);
}

QByteArray TFloatField::ToNative(const Variant& Value) const
{
    // The eight bytes of the double as they lie in memory, in host byte order, unlike the integer
    // fields' little-endian forms.
    const double d = Value.ToDouble();
    return QByteArray(reinterpret_cast<const char*>(&d), sizeof d);
}

Variant TFloatField::FromNative(const QByteArray& Bytes) const
{
    double d = 0;
    std::memcpy(&d, Bytes.constData(), sizeof d);
    return Variant(d);
}

void TFloatField::GetText(QString& Text, bool DisplayText) const
{
    Variant v;
    if (!GetValueRaw(v)) {
        Text.clear();
        return;
    }
    const QString format = DisplayText || EditFormat().isEmpty() ? DisplayFormat() : EditFormat();
    // Without a format, m_precision sets the significant digits: with 6, 1234.5678 shows as
    // "1234.57".
    Text = format.isEmpty() ? QString::number(v.ToDouble(), 'g', m_precision)
                            : FormatNumber(format, v.ToDouble());
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TBooleanField::StaticClassInfo()
{
    using C = TBooleanField;
    static const TClassInfo info =
        TClassBuilder<C>("TBooleanField")
            .Property("DisplayValues", &C::DisplayValues, &C::SetDisplayValues)
            .Build();
    return info;
}

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner)
{
    SetDataType(ftBoolean);
}

void TBooleanField::SetAsBoolean(bool Value)
{
    SetValueRaw(Variant(Value));
}

QString TBooleanField::GetAsString() const
{
    Variant v;
    if (!GetValueRaw(v))
        return QString();
    // DisplayValues holds "true text;false text". With "Yes;No", true reads "Yes" and false reads
    // "No"; null reads as empty.
    return m_displayValues.section(QLatin1Char(';'), v.ToBool() ? 0 : 1, v.ToBool() ? 0 : 1);
}

void TBooleanField::SetAsString(const QString& Value)
{
    if (Value.isEmpty()) {
        Clear();
        return;
    }
    // The true text is tried first, matched whole or as a prefix and without case. With "Yes;No",
    // "y" gives true and "N" gives false; an empty string has already cleared the field.
    const QString t = m_displayValues.section(QLatin1Char(';'), 0, 0);
    const QString f = m_displayValues.section(QLatin1Char(';'), 1, 1);
    if (Value.compare(t, Qt::CaseInsensitive) == 0 ||
        (!t.isEmpty() && t.startsWith(Value, Qt::CaseInsensitive)))
        SetAsBoolean(true);
    else if (Value.compare(f, Qt::CaseInsensitive) == 0 ||
             (!f.isEmpty() && f.startsWith(Value, Qt::CaseInsensitive)))
        SetAsBoolean(false);
    else
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate(
                          "vyn::DB", "'%1' is not a valid boolean value for field '%2'")
                          .arg(Value, DisplayName()));
}

Variant TBooleanField::Normalize(const Variant& Value) const
{
    return Variant(Value.ToBool());
}

QByteArray TBooleanField::ToNative(const Variant& Value) const
{
    // Stored as a 16-bit 0 or 1, little-endian; FromNative reads any non-zero value as true.
    QByteArray b(2, '\0');
    qToLittleEndian<qint16>(Value.ToBool() ? 1 : 0, b.data());
    return b;
}

Variant TBooleanField::FromNative(const QByteArray& Bytes) const
{
    return Variant(qFromLittleEndian<qint16>(Bytes.constData()) != 0);
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TDateTimeField::StaticClassInfo()
{
    using C = TDateTimeField;
    static const TClassInfo info =
        TClassBuilder<C>("TDateTimeField")
            .Property("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat)
            .Build();
    return info;
}

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner)
{
    SetDataType(ftDateTime);
}

void TDateTimeField::SetAsDateTime(const QDateTime& Value)
{
    // An invalid date and time clears the field rather than raising an error.
    if (!Value.isValid()) {
        Clear();
        return;
    }
    SetValueRaw(Variant(Value));
}

void TDateTimeField::SetAsString(const QString& Value)
{
    if (Value.trimmed().isEmpty()) {
        Clear();
        return;
    }
    // The display format, or DefaultFormat when none is set, is tried first, then the ISO 8601
    // form.
    const QString fmt = m_displayFormat.isEmpty() ? DefaultFormat() : m_displayFormat;
    QDateTime dt = QDateTime::fromString(Value.trimmed(), fmt);
    if (!dt.isValid())
        dt = QDateTime::fromString(Value.trimmed(), Qt::ISODate);
    if (!dt.isValid())
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate(
                          "vyn::DB", "'%1' is not a valid date and time for field '%2'")
                          .arg(Value, DisplayName()));
    SetAsDateTime(dt);
}

QString TDateTimeField::GetAsString() const
{
    Variant v;
    if (!GetValueRaw(v))
        return QString();
    // A column another program filled with text that is no date: shown as it is stored.
    if (v.Type() != TVarType::DateTime)
        return v.ToString();
    return v.ToDateTime().toString(m_displayFormat.isEmpty() ? DefaultFormat() : m_displayFormat);
}

Variant TDateTimeField::Normalize(const Variant& Value) const
{
    // setTimeSpec keeps the date and time fields and reads them as local time, so the wall-clock
    // value stays what was entered.
    QDateTime dt = Value.ToDateTime();
    if (!dt.isValid())
        InvalidValue();
    dt.setTimeSpec(Qt::LocalTime);
    return Variant(dt);
}

QByteArray TDateTimeField::ToNative(const Variant& Value) const
{
    // Milliseconds since the epoch, local calendar time read as UTC so no zone shifts it.
    QDateTime dt = Value.ToDateTime();
    const qint64 ms = QDateTime(dt.date(), dt.time(), Qt::UTC).toMSecsSinceEpoch();
    QByteArray b(8, '\0');
    qToLittleEndian<qint64>(ms, b.data());
    return b;
}

Variant TDateTimeField::FromNative(const QByteArray& Bytes) const
{
    // The reverse of ToNative: the UTC fields are read back as local wall time, so a value
    // round-trips unchanged in any time zone.
    const QDateTime utc =
        QDateTime::fromMSecsSinceEpoch(qFromLittleEndian<qint64>(Bytes.constData()), Qt::UTC);
    return Variant(QDateTime(utc.date(), utc.time(), Qt::LocalTime));
}

const TClassInfo& TDateField::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TDateField>("TDateField").Build();
    return info;
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner)
{
    SetDataType(ftDate);
}

Variant TDateField::Normalize(const Variant& Value) const
{
    // The time part is dropped: every date is stored at midnight, local time.
    QDateTime dt = TDateTimeField::Normalize(Value).ToDateTime();
    return Variant(QDateTime(dt.date(), QTime(0, 0), Qt::LocalTime));
}

const TClassInfo& TTimeField::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TTimeField>("TTimeField").Build();
    return info;
}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner)
{
    SetDataType(ftTime);
}

void TTimeField::SetAsString(const QString& Value)
{
    const QString text = Value.trimmed();
    if (text.isEmpty()) {
        Clear();
        return;
    }
    QTime t;
    // The display format, when one is set, is tried first, then the fixed forms in order. "9:05"
    // fails "HH:mm:ss", "H:mm:ss" and "HH:mm", then matches "H:mm".
    if (!DisplayFormat().isEmpty())
        t = QTime::fromString(text, DisplayFormat());
    for (const char* fmt : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "HH:mm:ss.zzz"}) {
        if (t.isValid())
            break;
        t = QTime::fromString(text, QLatin1String(fmt));
    }
    if (!t.isValid())
        DatabaseError(dekInvalidValue, QCoreApplication::translate(
                                           "vyn::DB", "'%1' is not a valid time for field '%2'")
                                           .arg(Value, DisplayName()));
    // The time is stored on TimeOnlyDate, so every time field shares one date.
    SetAsDateTime(QDateTime(TimeOnlyDate(), t, Qt::LocalTime));
}

Variant TTimeField::Normalize(const Variant& Value) const
{
    const QDateTime dt = TDateTimeField::Normalize(Value).ToDateTime();
    // Whatever date the value carried is replaced by TimeOnlyDate; only the time of day is kept.
    return Variant(QDateTime(TimeOnlyDate(), dt.time(), Qt::LocalTime));
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TBlobField::StaticClassInfo()
{
    using C = TBlobField;
    static const TClassInfo info = TClassBuilder<C>("TBlobField")
                                       .Property("BlobType", &C::BlobType, &C::SetBlobType)
                                       .Property("Size", &C::Size, &C::SetSize)
                                       .Build();
    return info;
}

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner)
{
    SetDataType(ftBlob);
}

void TBlobField::SetBlobType(TFieldType Value)
{
    // Only the four blob types are accepted; the error also passes the field itself.
    if (Value != ftBlob && Value != ftMemo && Value != ftGraphic && Value != ftFmtMemo)
        DatabaseError(dekInvalidValue,
                      QCoreApplication::translate("vyn::DB", "%1 is not a blob type")
                          .arg(FieldTypeName(Value)),
                      this);
    SetDataType(Value);
}

Variant TBlobField::Normalize(const Variant& Value) const
{
    // Text is checked for lone surrogates before it is stored as bytes.
    if (Value.Type() == TVarType::String && HasLoneSurrogate(Value.ToString()))
        InvalidValue();
    return Variant(Value.ToBytes());
}

void TBlobField::SaveToStream(TStream* Stream) const
{
    Stream->WriteBytes(AsBytes());
}

void TBlobField::LoadFromStream(TStream* Stream)
{
    // Reads from the start of the stream, wherever the caller left its position.
    Stream->SetPosition(0);
    SetValueRaw(Variant(Stream->ReadBytes()));
}

void TBlobField::SaveToFile(const QString& FileName) const
{
    TMemoryStream m(AsBytes());
    m.SaveToFile(FileName);
}

void TBlobField::LoadFromFile(const QString& FileName)
{
    TMemoryStream m;
    m.LoadFromFile(FileName);
    LoadFromStream(&m);
}

QString TBlobField::GetAsString() const
{
    // The bytes are read as UTF-8, the same encoding SetAsString writes.
    return QString::fromUtf8(AsBytes());
}

void TBlobField::SetAsString(const QString& Value)
{
    if (HasLoneSurrogate(Value))
        InvalidValue();
    SetValueRaw(Variant(Value.toUtf8()));
}

void TBlobField::GetText(QString& Text, bool) const
{
    // The text never shows the contents: "(blob)" when null and "(BLOB)" when there is data.
    Text = IsNull() ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
}

const TClassInfo& TMemoField::StaticClassInfo()
{
    static const TClassInfo info = TClassBuilder<TMemoField>("TMemoField").Build();
    return info;
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner)
{
    SetDataType(ftMemo);
}

void TMemoField::GetText(QString& Text, bool DisplayText) const
{
    // The display text is a marker like a blob's, while the edit text is the memo itself.
    if (DisplayText)
        Text = IsNull() ? QStringLiteral("(memo)") : QStringLiteral("(MEMO)");
    else
        Text = GetAsString();
}

const TClassInfo& DefaultFieldClass(TFieldType Type)
{
    // ftWord uses the integer field; ftCurrency and ftBCD use the float field; ftBytes and
    // ftVarBytes use the blob field.
    switch (Type) {
    case ftString:
        return TStringField::StaticClassInfo();
    case ftSmallint:
        return TSmallintField::StaticClassInfo();
    case ftInteger:
    case ftWord:
        return TIntegerField::StaticClassInfo();
    case ftAutoInc:
        return TAutoIncField::StaticClassInfo();
    case ftBoolean:
        return TBooleanField::StaticClassInfo();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return TFloatField::StaticClassInfo();
    case ftDate:
        return TDateField::StaticClassInfo();
    case ftTime:
        return TTimeField::StaticClassInfo();
    case ftDateTime:
        return TDateTimeField::StaticClassInfo();
    case ftMemo:
    case ftFmtMemo:
        return TMemoField::StaticClassInfo();
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        return TBlobField::StaticClassInfo();
    case ftUnknown:
        break;
    }
    // ftUnknown, or any type not listed above, has no field class and raises an error.
    DatabaseError(dekInvalidValue,
                  QCoreApplication::translate("vyn::DB", "Field type %1 is not supported")
                      .arg(FieldTypeName(Type)));
}

VYN_REGISTER_CLASS(TField)
VYN_REGISTER_CLASS(TStringField)
VYN_REGISTER_CLASS(TIntegerField)
VYN_REGISTER_CLASS(TSmallintField)
VYN_REGISTER_CLASS(TAutoIncField)
VYN_REGISTER_CLASS(TFloatField)
VYN_REGISTER_CLASS(TBooleanField)
VYN_REGISTER_CLASS(TDateTimeField)
VYN_REGISTER_CLASS(TTimeField)
VYN_REGISTER_CLASS(TDateField)
VYN_REGISTER_CLASS(TBlobField)
VYN_REGISTER_CLASS(TMemoField)

} // namespace vyn
