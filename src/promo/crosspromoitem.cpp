/*
 * Connects a card's install button, on the first frame, to a method that joins storeaddress and
 * AppPackage into the store page's address and opens it.
 */
#include "promo/crosspromoitem.h"

#include "platform/app.h"

void CrossPromoItem::on_first_frame() {
    if (DownloadAppbtn) DownloadAppbtn->on_click<&CrossPromoItem::DownLoadNow>(*this);
}

void CrossPromoItem::DownLoadNow() {
    // Both parts are read at the press, so a package id the carousel writes after the button was
    // bound still counts.
    app().open_url(storeaddress + "/store/apps/details?id=" + AppPackage);
}

const platform::Bindings& CrossPromoItem::bindings() {
    static const platform::Bindings b = platform::BindingsOf<CrossPromoItem>()
                                            .field("Appname", &CrossPromoItem::Appname)
                                            .field("AppPackage", &CrossPromoItem::AppPackage)
                                            .field("AdImag", &CrossPromoItem::AdImag)
                                            .field("DownloadAppbtn", &CrossPromoItem::DownloadAppbtn)
                                            .field("storeaddress", &CrossPromoItem::storeaddress)
                                            .operation<&CrossPromoItem::DownLoadNow>();
    return b;
}
