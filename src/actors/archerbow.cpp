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
