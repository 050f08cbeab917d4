// The X11 native background: a server-side pixmap of the picture set as the window's background
// pixmap, which the X server paints itself whenever the window (or a part of it) is exposed, the
// first mapping included, before the program has drawn.
#include "player/nativebackground.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The visual of the window when it stores red, green and blue in 8 bits each, in the order a
// 32-bit QImage keeps them (0xAARRGGBB); null for any other.
const xcb_visualtype_t* rgbVisual(const xcb_setup_t* setup, xcb_visualid_t id, quint8 depth) {
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem; xcb_screen_next(&roots)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(roots.data); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != depth)
                continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t* v = visuals.data;
                if (v->visual_id == id)
                    return v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xff0000 &&
                                   v->green_mask == 0xff00 && v->blue_mask == 0xff
                               ? v
                               : nullptr;
            }
        }
    }
    return nullptr;
}

// Pixels of this depth take 32 bits in an image sent to the server.
bool thirtyTwoBitsPerPixel(const xcb_setup_t* setup, quint8 depth) {
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32;
    }
    return false;
}
} // namespace

namespace NativeBackground {
bool set(QWidget* window, const QImage& picture) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window || picture.isNull())
        return false;
    const auto id = xcb_window_t(window->winId());
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr),
                                                   &std::free);
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr), &std::free);
    if (!geometry || !attributes || geometry->width == 0 || geometry->height == 0)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const quint8 depth = geometry->depth;
    const bool hostOrder =
        (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) == (QSysInfo::ByteOrder == QSysInfo::LittleEndian);
    if ((depth != 24 && depth != 32) || !hostOrder || !thirtyTwoBitsPerPixel(setup, depth) ||
        !rgbVisual(setup, attributes->visual, depth))
        return false;

    // Opaque pixels: the alpha byte, where the visual has one, is 0xff.
    const QImage image =
        picture.scaled(geometry->width, geometry->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, id, geometry->width, geometry->height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // In strips that fit the server's largest request (its length counts 4-byte units).
    const qsizetype line = image.bytesPerLine();
    const qsizetype room = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int rows = int(std::clamp<qsizetype>(room / line, 1, image.height()));
    for (int y = 0; y < image.height(); y += rows) {
        const int n = std::min(rows, image.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, quint16(image.width()), quint16(n), 0, qint16(y), 0,
                      depth, quint32(n * line), image.constScanLine(y));
    }
    xcb_change_window_attributes(c, id, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window keeps the pixmap as long as it is its background.
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return true;
}
} // namespace NativeBackground
