/*
 * Decodes a whole PNG held in memory into tightly packed RGBA bytes, or returns an error text
 * carrying the loader's message.
 */
#include "app/image.hpp"

#include <cstring>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace app {

Result<RgbaImage> decode_png(std::span<const unsigned char> png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return fail("PNG decoder unavailable");
  GError* error = nullptr;
  // Closing tells the loader that no more data follows, so a file cut short fails here. After a
  // failed write the && skips it, keeping the first error.
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) && gdk_pixbuf_loader_close(loader, &error);
  Result<RgbaImage> result = fail("");
  if (!ok) {
    result = fail(std::string("invalid PNG image: ") + (error ? error->message : "unknown error"));
  } else {
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // Either branch yields a reference of its own, so the one unref below fits both.
    GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf) : gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
    RgbaImage image;
    image.width = gdk_pixbuf_get_width(rgba);
    image.height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guint8* src = gdk_pixbuf_read_pixels(rgba);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    // Source rows may be padded beyond width * 4, so they are copied singly; for width 2, row 1
    // lands at byte 8.
    for (int row = 0; row < image.height; ++row)
      std::memcpy(image.pixels.data() + static_cast<size_t>(row) * image.width * 4, src + static_cast<size_t>(row) * stride,
                  static_cast<size_t>(image.width) * 4);
    g_object_unref(rgba);
    result = std::move(image);
  }
  if (error) g_error_free(error);
  if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return result;
}

}  // namespace app
