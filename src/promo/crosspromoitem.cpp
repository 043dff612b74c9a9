#include "promo/crosspromoitem.h"

#include "platform/app.h"

void CrossPromoItem::on_first_frame() {
    if (DownloadAppbtn) DownloadAppbtn->on_click<&CrossPromoItem::DownLoadNow>(*this);
}

void CrossPromoItem::DownLoadNow() {
    app().open_url(storeaddress + "/store/apps/details?id=" + AppPackage);
}
