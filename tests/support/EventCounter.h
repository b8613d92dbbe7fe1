#pragma once

// Counts every published event of a component: each event the component's class publishes gets
// a handler that records its name. An event whose type is not among the ones given is a test
// failure, so no event goes uncounted.

#include "platform/core/Object.h"
#include "platform/core/TypInfo.h"

#include <QStringList>
#include <any>
#include <gtest/gtest.h>
#include <typeindex>

namespace vyn::test {

namespace detail {

template <class R, class... A> auto Recorder(Event<R(A...)>*, QStringList* Fired, QString Name)
{
    return Event<R(A...)>([Fired, Name](A...) -> R {
        *Fired << Name;
        if constexpr (!std::is_void_v<R>)
            return R{};
    });
}

template <class E> bool CountIf(TObject* Obj, const TPropInfo& Prop, QStringList* Fired)
{
    if (Prop.EventType != std::type_index(typeid(E)))
        return false;
    SetMethodValue(Obj, Prop, std::any(Recorder(static_cast<E*>(nullptr), Fired, Prop.Name)));
    return true;
}

} // namespace detail

// Each published event of Obj appends its name to Fired when it fires. Events lists the event
// types the component may publish.
template <class... Events> void CountPublishedEvents(TObject* Obj, QStringList& Fired)
{
    for (const TPropInfo* p : Obj->ClassInfo().Properties()) {
        if (p->Kind != TPropKind::Method)
            continue;
        const bool counted = (detail::CountIf<Events>(Obj, *p, &Fired) || ...);
        if (!counted)
            ADD_FAILURE() << "no counter for event " << p->Name.toStdString() << " of "
                          << Obj->ClassInfo().ClassName().toStdString();
    }
}

} // namespace vyn::test
