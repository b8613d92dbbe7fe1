#pragma once

// The error classes of every layer, the database error with its kinds, and Abort.

#include <QByteArray>
#include <QString>
#include <exception>

namespace vyn {

// Root of every error Vyn raises. The message is what the user sees in a message box.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);
    const QString& Message() const { return m_message; }
    void SetMessage(const QString& message);
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

#define VYN_EXCEPTION(Name, Base)                                                                  \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

VYN_EXCEPTION(EAbort, Exception)
VYN_EXCEPTION(EConvertError, Exception)
VYN_EXCEPTION(EVariantError, Exception)
VYN_EXCEPTION(EInvalidOperation, Exception)
VYN_EXCEPTION(EInvalidCast, Exception)
VYN_EXCEPTION(EListError, Exception)
VYN_EXCEPTION(EStringListError, Exception)
VYN_EXCEPTION(EComponentError, Exception)
VYN_EXCEPTION(EClassNotFound, Exception)
VYN_EXCEPTION(EPropertyError, Exception)
VYN_EXCEPTION(EStreamError, Exception)
VYN_EXCEPTION(EFilerError, EStreamError)
VYN_EXCEPTION(EReadError, EFilerError)
VYN_EXCEPTION(EWriteError, EFilerError)
VYN_EXCEPTION(EFOpenError, EStreamError)
VYN_EXCEPTION(EFCreateError, EStreamError)
VYN_EXCEPTION(EUnitError, Exception)
VYN_EXCEPTION(EPrinter, Exception)
VYN_EXCEPTION(EOutOfResources, Exception)

class TComponent;

// What a database error is about, for code to act on; the message is for people (and may be
// translated), so code never looks at its text.
enum TDatabaseErrorKind {
    dekGeneral,
    dekConflict,      // another user changed the record since it was read
    dekRecordDeleted, // another user deleted the record
    dekLocked,        // another connection holds the table; gave up waiting
    dekReadOnly,      // the table, file or dataset cannot be written
    dekKeyViolation,  // a unique key already holds the value
    dekRequired,      // a field that must have a value has none
    dekInvalidValue,  // a value the field cannot take or give
    dekNotFound,      // a table, field, alias, driver, parameter or record of that name
    dekState,         // the operation does not fit the dataset's state (closed, editing, ...)
    dekConnection,    // the database cannot be opened or is no table file
    dekSql,           // the engine refused a statement
};

// An error of a dataset, a database or a driver; Kind() tells the sort of fault.
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(QString message, TDatabaseErrorKind kind = dekGeneral,
                            const TComponent* component = nullptr, QString nativeCode = {},
                            QString nativeText = {})
        : Exception(std::move(message)), m_kind(kind), m_component(component),
          m_nativeCode(std::move(nativeCode)), m_nativeText(std::move(nativeText))
    {}
    TDatabaseErrorKind Kind() const { return m_kind; }
    // The dataset or database the error concerns (its name starts the message), or null. Only
    // valid while that component lives.
    const TComponent* Component() const { return m_component; }
    // The engine's own code (SQLite's extended result code as a number, PostgreSQL's SQLSTATE)
    // and its own text, for the log and the expert; empty when the error is Vyn's own.
    const QString& NativeCode() const { return m_nativeCode; }
    const QString& NativeText() const { return m_nativeText; }
    void SetNative(QString code, QString text)
    {
        m_nativeCode = std::move(code);
        m_nativeText = std::move(text);
    }

private:
    TDatabaseErrorKind m_kind;
    const TComponent* m_component;
    QString m_nativeCode;
    QString m_nativeText;
};

// Raises EDatabaseError; with a component, the message starts with its name. The library
// always names the kind; the form without one is for applications (it raises dekGeneral).
[[noreturn]] void DatabaseError(const QString& Message, const TComponent* Component = nullptr);
[[noreturn]] void DatabaseError(TDatabaseErrorKind Kind, const QString& Message,
                                const TComponent* Component = nullptr);
// Raises Cause again as the error of Component: its kind and the engine's code and text kept,
// its message starting with the component's name.
[[noreturn]] void DatabaseError(const EDatabaseError& Cause, const TComponent* Component);

// Silent exception: stops an operation without a message box.
[[noreturn]] void Abort();

} // namespace vyn
