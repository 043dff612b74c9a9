/*
 * Fills a panel of widgets from a native advert, then tells the SDK which scene object shows each
 * part. Enabling the panel drives it: on_enable takes the advert held by the GoogleAdMobController
 * instance and passes it to DisplayAd, which reads the advert's parts, writes them into the
 * widgets that are set and registers those widgets' objects.
 */
#include "ads/admobnative.h"

#include "ads/googleadmobcontroller.h"

namespace {

// A failed registration is made once more; the second answer is not looked at.
template <class Register>
void register_twice(Register&& reg) {
    // A registration that answers true runs once; one that answers false runs exactly twice.
    if (!reg()) reg();
}

}  // namespace

void AdmobNative::on_create() {
    // The first panel created holds Instance; a later one works without being reachable through
    // it.
    if (!Instance) Instance = this;
}

void AdmobNative::on_destroy() {
    // Destroying a panel that is not the registered one must leave the pointer alone.
    if (Instance == this) Instance = nullptr;
}

void AdmobNative::on_enable() {
    // The controller keeps ownership of the advert. The pointer is null until a native advert has
    // loaded, and DisplayAd then returns at once.
    if (GoogleAdMobController::Instance) DisplayAd(GoogleAdMobController::Instance->nativeAd.get());
}

void AdmobNative::DisplayAd(platform::NativeAd* ad) {
    // The controller never shows the panel without an advert; if a scene does, it stays as it is.
    if (!ad) return;
    const std::string icon = ad->icon_texture();
    const std::string choices = ad->ad_choices_logo_texture();
    const auto images = ad->image_textures();
    // Only the first image is used. If the advert has none, the body keeps its earlier sprite and
    // is not registered on this pass.
    if (!images.empty() && BodyImage) {
        BodyImage->sprite = images.front();
        ad->register_image_objects({&BodyImage->object()});
    }
    const std::string headline = ad->headline();
    const std::string call_to_action = ad->call_to_action();
    const std::string advertiser = ad->advertiser();
    // Each widget is optional: one that is not set is skipped both here and in the registrations
    // below.
    if (adIcon) adIcon->sprite = icon;
    if (adChoices) adChoices->sprite = choices;
    if (adHeadline) adHeadline->text = headline;
    if (adAdvertiser) adAdvertiser->text = advertiser;
    if (adCallToAction) adCallToAction->text = call_to_action;
    if (adIcon) register_twice([&] { return ad->register_icon_image_object(adIcon->object()); });
    if (adChoices) register_twice([&] { return ad->register_ad_choices_logo_object(adChoices->object()); });
    if (adHeadline) register_twice([&] { return ad->register_headline_text_object(adHeadline->object()); });
    if (adCallToAction)
        register_twice([&] { return ad->register_call_to_action_text_object(adCallToAction->object()); });
    if (adAdvertiser)
        register_twice([&] { return ad->register_advertiser_text_object(adAdvertiser->object()); });
}

const platform::Bindings& AdmobNative::bindings() {
    static const platform::Bindings b = platform::BindingsOf<AdmobNative>()
                                            .field("adIcon", &AdmobNative::adIcon)
                                            .field("BodyImage", &AdmobNative::BodyImage)
                                            .field("adChoices", &AdmobNative::adChoices)
                                            .field("adHeadline", &AdmobNative::adHeadline)
                                            .field("adCallToAction", &AdmobNative::adCallToAction)
                                            .field("adAdvertiser", &AdmobNative::adAdvertiser);
    return b;
}
