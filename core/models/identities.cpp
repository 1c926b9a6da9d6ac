#include "core/models/identities.h"

namespace tavrel {

const ActorRef &ActorRef::blank()
{
    static const ActorRef ref{""};
    return ref;
}

const ActorRef &ActorRef::cut()
{
    static const ActorRef ref{"CUT"};
    return ref;
}

const ActorRef &ActorRef::unassigned()
{
    static const ActorRef ref{"UNASSIGNED"};
    return ref;
}

} // namespace tavrel
