#pragma once
// The equipment shop of the main menu: three catalogues of eight (horses, bows, arrows), bought
// for 500 coins each, and the chosen horse. Screen changes, purchases and the refused-purchase
// panels are driven by the shop's buttons; only the horse choice and ownership are stored.

#include <array>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/render.h"
#include "platform/ui.h"

class mainmenumanager : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    using Objects = std::array<platform::SceneObject*, 8>;

    // Set with the scene.
    platform::SceneObject* mainmenu = nullptr;
    platform::SceneObject* horseselection = nullptr;
    platform::SceneObject* bowselction = nullptr;
    platform::SceneObject* arrowselection = nullptr;
    platform::SceneObject* mainmenucam = nullptr;
    platform::SceneObject* bowselectioncamera = nullptr;
    platform::SceneObject* arrowselectioncamera = nullptr;
    platform::SceneObject* bowselectionobject = nullptr;
    platform::SceneObject* arrowselectionobject = nullptr;
    platform::SceneObject* horseselectionbackbutton = nullptr;
    platform::SceneObject* bowselectionbackbutton = nullptr;
    platform::SceneObject* arrowselectionbackbutton = nullptr;
    platform::SceneObject* horsecoinend = nullptr;
    platform::SceneObject* bowselectioncoinend = nullptr;
    platform::SceneObject* arrowcoinend = nullptr;
    platform::SceneObject* totalcoins = nullptr;
    platform::SceneObject* totalgems = nullptr;
    Objects horsenames{}, horsedescription{};
    std::array<const platform::Texture*, 8> horseimages{};
    // The preview horse: its parts share one coat, the shown horse's texture.
    std::vector<platform::MeshRenderer*> horse;
    Objects horselock{}, bowlock{}, arrowlock{};
    Objects bows{}, bowsinhand{};
    Objects arrows{}, quiver{};
    platform::Slider* upperbow = nullptr;
    platform::Slider* lowerbow = nullptr;
    platform::Slider* upperarrow = nullptr;
    platform::Slider* lowerslider = nullptr;

    static constexpr int kPrice = 500;

    void clickonhorseselectionbutton();
    void clickonhorseselection(int i);
    void clickonbuyhorsebutton(int i);
    void checkhorselock();
    void clickonhorseselectionback();
    void clickonhorsecoinsendback();

    void clickonbOWselectionbutton();
    void clickonbowselection(int i);
    void clickonbuybowbutton(int number);
    void checkbowlock();
    void clickonbowselectionback();
    void clickoBowcoinsendback();

    void clickonARROWselectionbutton();
    void clickonarrowselection(int i);
    void clickonbuyarrowbutton(int number);
    void checkarrowlock();
    void clickonarrowselectionback();
    void clickonarrowcoinsendback();

private:
    void on_create() override;
    // Charges kPrice and writes `key` = 1; false (and the refusal panel) with too few coins.
    bool buy(std::string_view family, int entry, platform::SceneObject* coinend, platform::SceneObject* back);
    void checklocks(std::string_view family, const Objects& locks);
};
