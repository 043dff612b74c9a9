#pragma once
// The archer selection: the first step before a run. The player browses the entries, buys them
// with coins ("HORSEUNLOCKED" + n) and chooses one ("ARCHER"), which gives the horse its look in
// the run. On the first start ever it buys the stored entry, which is free when it costs 0.

#include <vector>

#include "menu/archer.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render.h"
#include "platform/ui.h"

class ArcherSelection : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Set with the scene; one look per entry.
    std::vector<::Archer> Archers;
    std::vector<const platform::Material*> horsecolor;
    // The preview horse: its parts share one coat, whose first material shows the entry.
    std::vector<platform::MeshRenderer*> horse;
    platform::Text* NameText = nullptr;
    platform::Text* PriceText = nullptr;
    platform::Image* speed = nullptr;
    platform::Image* power = nullptr;
    platform::SceneObject* BuyButton = nullptr;
    platform::SceneObject* SelectButton = nullptr;
    platform::SceneObject* SelectedButton = nullptr;
    platform::SceneObject* LockeImg = nullptr;
    platform::SceneObject* NotEnoughCoins = nullptr;
    // The rider figure and the harness, hidden while the panel shows the bare horse.
    platform::SceneObject* Archer = nullptr;
    platform::SceneObject* HorseSdle = nullptr;
    platform::SceneObject* Strips = nullptr;
    platform::SceneObject* Reins = nullptr;
    platform::SceneObject* Mask = nullptr;

    int HorseIndex = 0;

    static inline ArcherSelection* Instance = nullptr;

    void SelectHorse(int n);
    void UpdateSpec(int n);
    void UnlockHorse();
    void Buy();
    void SelectCurrent();
    void OnClickHorseSelection();
    void Back();

private:
    void on_first_frame() override;
    void on_destroy() override;
    bool known(int n) const;
    void show_look(int n);
};
