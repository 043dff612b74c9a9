#pragma once
// A timed spawner: every spawnTime seconds, starting spawnTime seconds after its first frame,
// clones enemy at one of spawnPoints picked at random. It never stops and sets no limit.

#include <vector>

#include "platform/behaviour.h"

class enemymanager : public platform::Behaviour {
public:
    const platform::Template* enemy = nullptr;
    float spawnTime = 3;
    std::vector<platform::SceneObject*> spawnPoints;

    void Spawn();

private:
    void on_first_frame() override;
};
