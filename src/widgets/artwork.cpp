#include "widgets/artwork.h"

#include "widgets/hotbutton.h"

// The resource lives in a static library; naming its initialiser here keeps the linker from
// dropping it from programs that use the pictures.
static void initArtworkResource() {
    static const bool done = [] {
        Q_INIT_RESOURCE(tamo_artwork);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Artwork {
QPixmap pixmap(const QString& name) {
    initArtworkResource();
    return QPixmap(QStringLiteral(":/artwork/") + name + QStringLiteral(".png"));
}

void setButtonPictures(HotButton& button, const QString& name) {
    button.setPictureHot(pixmap(name + QStringLiteral("_hot")));
    button.setPictureDown(pixmap(name + QStringLiteral("_down")));
    button.setPictureDisabled(pixmap(name + QStringLiteral("_disabled")));
    button.setPictureNormal(pixmap(name + QStringLiteral("_normal")));
}
} // namespace Artwork
