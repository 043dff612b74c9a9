/*
 * Holds the catalogue as constant tables linked by address: sprites point at textures, and
 * catalogue entries point at sprites. The arrays have static storage, so the pointers stay good
 * for the whole run. The links go by index, so an element inserted in the middle of one table
 * shifts what the next one points at.
 */
#include "promo/crosspromotiondatabase.h"

#include <array>

#include "platform/render.h"

namespace {

using platform::Sprite;
using platform::Texture;
using Pattern = Texture::Pattern;

// The apps' pictures and the indicator dots, painted in code from two colours and a pattern.
const std::array<Texture, 7> kPictures{{
    {"promo_hoofshot", {0.55f, 0.33f, 0.18f}, {0.95f, 0.82f, 0.45f}, Pattern::Blaze},
    {"promo_meadowmatch", {0.36f, 0.68f, 0.3f}, {0.98f, 0.86f, 0.3f}, Pattern::Dapple},
    {"promo_stablerush", {0.72f, 0.22f, 0.18f}, {0.98f, 0.95f, 0.9f}, Pattern::Stripes},
    {"promo_canterquest", {0.25f, 0.42f, 0.75f}, {0.95f, 0.95f, 1.0f}, Pattern::Speckle},
    {"promo_barnbuilder", {0.58f, 0.4f, 0.22f}, {0.86f, 0.24f, 0.18f}, Pattern::Patches},
    {"promo_dot_on", {0.98f, 0.98f, 0.98f}, {0.98f, 0.98f, 0.98f}, Pattern::Solid},
    {"promo_dot_off", {0.5f, 0.52f, 0.56f}, {0.5f, 0.52f, 0.56f}, Pattern::Solid},
}};

// Indexes 0 to 4 are card pictures, 5 and 6 the dots. The dots differ in size, so the current
// page's dot stands out at 28 against 18.
const std::array<Sprite, 7> kSprites{{
    {"promo_hoofshot", {800, 450}, &kPictures[0]},
    {"promo_meadowmatch", {800, 450}, &kPictures[1]},
    {"promo_stablerush", {800, 450}, &kPictures[2]},
    {"promo_canterquest", {800, 450}, &kPictures[3]},
    {"promo_barnbuilder", {800, 450}, &kPictures[4]},
    {"promo_dot_on", {28, 28}, &kPictures[5]},
    {"promo_dot_off", {18, 18}, &kPictures[6]},
}};

}  // namespace

const CrossPromotionDataBase& shipped_cross_promotion() {
    // Built on the first call and shared by later ones. The first entry carries this app's own id,
    // so four cards remain; with ChildApp true they would be Meadow Match and Canter Quest alone.
    static const CrossPromotionDataBase catalogue{
        "com.hoofshot.game",
        false,
        &kSprites[5],
        &kSprites[6],
        {
            {"Hoofshot", "com.hoofshot.game", &kSprites[0], false},
            {"Meadow Match", "com.hoofshot.meadowmatch", &kSprites[1], true},
            {"Stable Rush", "com.hoofshot.stablerush", &kSprites[2], false},
            {"Canter Quest", "com.hoofshot.canterquest", &kSprites[3], true},
            {"Barn Builder", "com.hoofshot.barnbuilder", &kSprites[4], false},
        },
    };
    return catalogue;
}
