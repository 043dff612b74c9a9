/*
 * Starts one repeating timer on the first frame; each tick clones enemy with a random point's
 * position and rotation.
 */
#include "actors/enemymanager.h"

#include "platform/time.h"

void enemymanager::on_first_frame() {
    invoke_repeating<&enemymanager::Spawn>(spawnTime, spawnTime);
}

void enemymanager::Spawn() {
    if (!enemy || spawnPoints.empty()) return;
    const int i = time().random_int(0, static_cast<int>(spawnPoints.size()));
    // A null entry uses up its tick without a clone.
    if (const platform::SceneObject* point = spawnPoints[static_cast<std::size_t>(i)])
        scene().clone(*enemy, point->position(), point->rotation());
}
