#pragma once
// The archer's bow: the arrow held on the string while drawing, and the flying arrow released
// from it. The three operations are bound to events of the archer's shooting animation.

#include "platform/behaviour.h"
#include "platform/fields.h"

class archerbow : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::SceneObject* arrowdummy = nullptr;      // the arrow shown on the string
    const platform::Template* arrowprefab = nullptr;  // the flying arrow (arrowscript, collider, tag "arrow")
    platform::SceneObject* arrowinspos = nullptr;     // where the flying arrow appears

    void showarrow();
    void hidearrow();
    // Clones the flying arrow at arrowinspos, turned as the template itself is stored, not as
    // the spawn point is: the template's rotation is what sends it along the street.
    void instantiatearrow();
};
