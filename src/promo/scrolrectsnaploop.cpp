/*
 * Makes the cards once, then on each frame carries far-off cards round to the other end, chooses a
 * card and glides the strip to it. It is Panel that moves to centre a card: the code aims Panel's
 * x at the negative of the card's x. TargetNearestBtn says who chooses minButtonNum: the
 * nearest-card search, or Next, Pre and GotoBtn, which switch that search off until the next drag.
 * While isdraging is set only the glide rests; the wrapping and the search go on.
 */
#include "promo/scrolrectsnaploop.h"

#include <algorithm>
#include <cmath>

#include "platform/prefs.h"
#include "platform/time.h"
#include "promo/crosspromoitem.h"
#include "promo/showcrosspromint.h"

using platform::RectTransform;

void ScrolRectSnapLoop::on_enable() {
    if (CloseBtn) CloseBtn->set_active(false);
    // StartIn measures the cards that populate makes, so it has to come second.
    populate();
    StartIn();
    invoke<&ScrolRectSnapLoop::CloseFulScreenAd>(2);
}

void ScrolRectSnapLoop::populate() {
    // Cards are made once per carousel; later enablings keep them.
    if (!Page.empty() || !Panel || !CrossPromoData) return;
    if (FullScreenAd) {
        // The size is set before anything is measured, because loopValue and the page size below
        // are both taken from rect_size().
        if (ShowCrossPromInt::Instance) Panel->size = ShowCrossPromInt::Instance->_cScale;
        loopValue = Panel->rect_size().x * 3;
    } else {
        loopValue = 900;
    }
    pagewidth = static_cast<int>(Panel->rect_size().x);
    pageHeight = static_cast<int>(Panel->rect_size().y);
    for (const AppDetail& app : CrossPromoData->AppList) {
        if (app.AppPackage == CrossPromoData->currentAppPackageName) continue;
        if (CrossPromoData->ChildApp && !app.ChildApp) continue;
        // Counts the cards made so far, not the catalogue entries, so skipped entries leave no
        // gap. With cards 400 wide and a space of 5 they stand at 0, 405 and 810.
        const int i = static_cast<int>(Page.size());
        if (indicator && IndicatorHolder) {
            platform::SceneObject& dot = scene().clone(*indicator, {}, platform::Quat::identity());
            dot.set_parent(&IndicatorHolder->object());
            if (auto* r = dot.get<RectTransform>()) PageIndicators.push_back(r);
        }
        if (!AdItem) continue;
        platform::SceneObject& card = scene().clone(*AdItem, {}, platform::Quat::identity());
        card.set_parent(&Panel->object());
        auto* rect = card.get<RectTransform>();
        if (!rect) continue;
        Page.push_back(rect);
        rect->size = {static_cast<float>(pagewidth), static_cast<float>(pageHeight)};
        rect->position = {static_cast<float>(i * (space + pagewidth)), 0};
        if (auto* item = card.get<CrossPromoItem>()) {
            if (item->Appname) item->Appname->set_text(app.AppName);
            item->AppPackage = app.AppPackage;
            if (item->AdImag) item->AdImag->set_sprite(app.AdImag);
            // Added beside the card's own listener on the same button, so one press opens the
            // store page and also moves the carousel on by a card.
            if (item->DownloadAppbtn)
                item->DownloadAppbtn->on_click<&ScrolRectSnapLoop::ClickOnInstalBtn>(*this);
        }
    }
}

void ScrolRectSnapLoop::StartIn() {
    pageLength = static_cast<int>(Page.size());
    if (pageLength == 0) return;
    // on_frame indexes both arrays by card, so they must be as long as Page.
    distance.assign(Page.size(), 0);
    distReposition.assign(Page.size(), 0);
    // Measuring between neighbours takes the space in: cards at 0 and 405 give 405. A single card
    // has no neighbour to measure and the step is left as it was.
    if (pageLength >= 2) pageDistance = static_cast<int>(std::abs(Page[1]->position.x - Page[0]->position.x));
    // The card centred last time is centred again. Worked out in double: any stored "START" times
    // a card's width passes the int range long before it passes a float's.
    const double start = prefs().get_int("START", 0);
    // A stored 2 with a step of 405 puts Panel at -810.
    Panel->position = {static_cast<float>(-start * (static_cast<double>(space) + pagewidth)), 0};
}

void ScrolRectSnapLoop::on_frame() {
    // Leaving here also skips the write at the end, so the stored "START" survives a carousel with
    // no cards or no centre.
    if (Page.empty() || !centre) return;
    const float middle = centre->world_position().x;
    for (std::size_t i = 0; i < Page.size(); ++i) {
        // Distances are taken in the strip's own units, the units of the loop distance and of the
        // cards' moves: under the full-screen card's scaler one of them is a screen pixel, not a
        // canvas unit.
        const float per_unit = Page[i]->scale();
        // Positive when the card is left of the centre, negative when it is right of it. A scale
        // of 0 is replaced by 1, so nothing is divided by zero. Example with four cards, a step of
        // 405 and a loopValue of 900: a card 950 to the left moves by 1620 and lands 670 to the
        // right. It stays there because 1620 is under twice loopValue; a longer jump could land
        // beyond the limit on the other side and be sent back on the next frame.
        distReposition[i] = (middle - Page[i]->world_position().x) / (per_unit > 0 ? per_unit : 1);
        // Taken before the wrap below, so a card moved in this frame counts with its old distance
        // until the next one.
        distance[i] = std::abs(distReposition[i]);
        // Far to the left goes round to the right end, far to the right to the left end; y stays.
        if (distReposition[i] > loopValue)
            Page[i]->position.x += static_cast<float>(pageLength * pageDistance);
        else if (distReposition[i] < -loopValue)
            Page[i]->position.x -= static_cast<float>(pageLength * pageDistance);
    }
    // Off after a button press: otherwise the search would choose the card still nearest the
    // centre and pull the strip back before it got away.
    if (TargetNearestBtn) {
        // On a tie the higher index wins.
        std::size_t nearest = 0;
        for (std::size_t i = 1; i < distance.size(); ++i)
            if (distance[i] <= distance[nearest]) nearest = i;
        minButtonNum = static_cast<int>(nearest);
    }
    if (!isdraging && minButtonNum >= 0 && minButtonNum < pageLength) {
        const float target = -Page[static_cast<std::size_t>(minButtonNum)]->position.x;
        const float current = Panel->position.x;
        // Each frame covers a share of the gap that is left. With a delta of 0.02 and a LerpSpeed
        // of 5 the share is 0.1, so a glide from 0 to -405 first reaches -40.5. The clamp keeps a
        // long frame from overshooting the target.
        float x = current + (target - current) * std::clamp(time().delta() * LerpSpeed, 0.0f, 1.0f);
        // The steps shrink with the gap and would creep up on the target without end, so the last
        // 5 units are taken at once.
        if (std::abs(target - x) < 5) x = target;
        Panel->position.x = x;
    }
    if (CrossPromoData)
        for (std::size_t i = 0; i < PageIndicators.size(); ++i)
            if (auto* dot = PageIndicators[i]->object().get<platform::Image>()) {
                dot->set_sprite(static_cast<int>(i) == minButtonNum ? CrossPromoData->Selected
                                                                    : CrossPromoData->Unselected);
                // Comes after set_sprite because the size is read from the new sprite.
                dot->set_native_size();
            }
    // This is the card aimed at, which the glide may not have reached yet.
    prefs().set_int("START", minButtonNum);
}

void ScrolRectSnapLoop::Next() {
    // Past the last card it starts over: with four cards, 3 is followed by 0.
    minButtonNum = minButtonNum + 1 > pageLength - 1 ? 0 : minButtonNum + 1;
    TargetNearestBtn = false;
}

void ScrolRectSnapLoop::Pre() {
    // The same loop backwards: with four cards, 0 is followed by 3.
    minButtonNum = minButtonNum - 1 < 0 ? pageLength - 1 : minButtonNum - 1;
    TargetNearestBtn = false;
}

void ScrolRectSnapLoop::GotoBtn(int btnIdx) {
    // An index past the cards would point the glide at no card: it is ignored.
    if (btnIdx < 0 || btnIdx >= pageLength) return;
    minButtonNum = btnIdx;
    TargetNearestBtn = false;
}

void ScrolRectSnapLoop::BeginDrag() {
    isdraging = true;
    // Stays on after EndDrag, so on release the strip settles on whichever card is nearest.
    TargetNearestBtn = true;
}

void ScrolRectSnapLoop::EndDrag() {
    isdraging = false;
}

void ScrolRectSnapLoop::ClickOnInstalBtn() {
    Next();
}

void ScrolRectSnapLoop::CloseFulScreenAd() {
    // In an embedded carousel the flag is false, so this call leaves the button hidden.
    if (CloseBtn) CloseBtn->set_active(FullScreenAd);
}

const platform::Bindings& ScrolRectSnapLoop::bindings() {
    static const platform::Bindings b = platform::BindingsOf<ScrolRectSnapLoop>()
                                            .field("CrossPromoData", &ScrolRectSnapLoop::CrossPromoData)
                                            .field("AdItem", &ScrolRectSnapLoop::AdItem)
                                            .field("Panel", &ScrolRectSnapLoop::Panel)
                                            .field("IndicatorHolder", &ScrolRectSnapLoop::IndicatorHolder)
                                            .field("indicator", &ScrolRectSnapLoop::indicator)
                                            .field("centre", &ScrolRectSnapLoop::centre)
                                            .field("space", &ScrolRectSnapLoop::space)
                                            .field("FullScreenAd", &ScrolRectSnapLoop::FullScreenAd)
                                            .field("CloseBtn", &ScrolRectSnapLoop::CloseBtn)
                                            .field("LerpSpeed", &ScrolRectSnapLoop::LerpSpeed)
                                            .operation<&ScrolRectSnapLoop::Next>()
                                            .operation<&ScrolRectSnapLoop::Pre>()
                                            .operation<&ScrolRectSnapLoop::BeginDrag>()
                                            .operation<&ScrolRectSnapLoop::EndDrag>()
                                            .operation<&ScrolRectSnapLoop::ClickOnInstalBtn>()
                                            .operation<&ScrolRectSnapLoop::CloseFulScreenAd>();
    return b;
}
