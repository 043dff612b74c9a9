/*
 * Shows or hides the arrow on the string and clones the flying one into the scene. The bindings
 * table both fills the three pointers and exposes the operations, and an operation whose pointers
 * are unset does nothing.
 */
#include "actors/archerbow.h"

void archerbow::showarrow() {
    if (arrowdummy) arrowdummy->set_active(true);
}

void archerbow::hidearrow() {
    if (arrowdummy) arrowdummy->set_active(false);
}

void archerbow::instantiatearrow() {
    if (!arrowprefab || !arrowinspos) return;
    scene().clone(*arrowprefab, arrowinspos->position(), arrowprefab->rotation);
}

// Built on the first call and shared by every bow afterwards.
const platform::Bindings& archerbow::bindings() {
    static const platform::Bindings b = platform::BindingsOf<archerbow>()
                                            .field("arrowdummy", &archerbow::arrowdummy)
                                            .field("arrowprefab", &archerbow::arrowprefab)
                                            .field("arrowinspos", &archerbow::arrowinspos)
                                            .operation<&archerbow::showarrow>()
                                            .operation<&archerbow::hidearrow>()
                                            .operation<&archerbow::instantiatearrow>();
    return b;
}
