/*
 * Builds the messages of raised errors: a database error gets the name of the component it
 * concerns in front of its text, and Abort raises the silent EAbort with a translatable message.
 */
#include "platform/core/Exception.h"

#include "platform/core/Component.h"

#include <QCoreApplication>

namespace vyn {

Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

// The UTF-8 copy is rebuilt together with the message, so what() returns the current text for as
// long as the exception lives.
void Exception::SetMessage(const QString& message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}

void DatabaseError(const QString& Message, const TComponent* Component)
{
    DatabaseError(dekGeneral, Message, Component);
}

namespace {

// For example, component "Orders" and message "Field not found" give "Orders: Field not found"; a
// null or unnamed component leaves the message unchanged.
QString Named(const QString& Message, const TComponent* Component)
{
    if (Component && !Component->Name().isEmpty())
        return QStringLiteral("%1: %2").arg(Component->Name(), Message);
    return Message;
}

} // namespace

void DatabaseError(TDatabaseErrorKind Kind, const QString& Message, const TComponent* Component)
{
    throw EDatabaseError(Named(Message, Component), Kind, Component);
}

void DatabaseError(const EDatabaseError& Cause, const TComponent* Component)
{
    throw EDatabaseError(Named(Cause.Message(), Component), Cause.Kind(), Component,
                         Cause.NativeCode(), Cause.NativeText());
}

void Abort()
{
    throw EAbort(QCoreApplication::translate("vyn::Exception", "Operation aborted"));
}

} // namespace vyn
