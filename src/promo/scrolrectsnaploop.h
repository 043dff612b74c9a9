#pragma once
// The cross-promotion carousel: one card per catalogue entry in an endless horizontal loop that
// glides to the card nearest its centre and snaps onto it. It works embedded in a screen, and in
// the full-screen card (FullScreenAd), where the strip takes the screen's size and a close
// button shows 2 s after the carousel is enabled. The card centred last is kept in "START".

#include <vector>

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "promo/crosspromotiondatabase.h"

class ScrolRectSnapLoop : public platform::Behaviour {
public:
    // What a scene file may set and call.
    static const platform::Bindings& bindings();
    const CrossPromotionDataBase* CrossPromoData = nullptr;
    const platform::Template* AdItem = nullptr;  // the card; its root carries CrossPromoItem
    platform::RectTransform* Panel = nullptr;    // the strip the cards move in
    platform::RectTransform* IndicatorHolder = nullptr;
    const platform::Template* indicator = nullptr;  // one page indicator; its root carries an image
    platform::RectTransform* centre = nullptr;      // its world x is the carousel's centre
    int space = 5;
    bool FullScreenAd = false;
    platform::SceneObject* CloseBtn = nullptr;

    std::vector<platform::RectTransform*> Page;
    std::vector<platform::RectTransform*> PageIndicators;
    int pagewidth = 0, pageHeight = 0;
    int pageDistance = 0;
    int pageLength = 0;
    std::vector<float> distance, distReposition;
    int minButtonNum = 0;
    bool TargetNearestBtn = true;
    bool isdraging = false;
    float LerpSpeed = 1;
    float loopValue = 0;

    void Next();
    void Pre();
    void GotoBtn(int btnIdx);
    void BeginDrag();
    void EndDrag();
    void ClickOnInstalBtn();
    void CloseFulScreenAd();

private:
    void on_enable() override;
    void on_frame() override;
    void populate();
    void StartIn();
};
