// Reads pixels back from the X server: kept apart from the framework's headers, whose names Xlib's macros clash with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <cstdint>

// Copies a screen area of the display's first screen into out (w x h ARGB pixels, rows top down). False when the area
// is not on the screen or the server refuses.
bool corvexGrabScreen (void* displayHandle, int x, int y, int w, int h, std::uint32_t* out)
{
    using Get_Image = XImage* (*) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    using Root_Of = Window (*) (Display*);
    using Size_Of = int (*) (Display*, int);
    static auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (xlib == nullptr || displayHandle == nullptr || w <= 0 || h <= 0)
        return false;
    auto getImage = reinterpret_cast<Get_Image> (dlsym (xlib, "XGetImage"));
    auto rootOf = reinterpret_cast<Root_Of> (dlsym (xlib, "XDefaultRootWindow"));
    auto widthOf = reinterpret_cast<Size_Of> (dlsym (xlib, "XDisplayWidth"));
    auto heightOf = reinterpret_cast<Size_Of> (dlsym (xlib, "XDisplayHeight"));
    if (getImage == nullptr || rootOf == nullptr || widthOf == nullptr || heightOf == nullptr)
        return false;
    auto* display = static_cast<Display*> (displayHandle);
    // An area beyond the screen would make the server answer with an error that ends the process.
    if (x < 0 || y < 0 || x + w > widthOf (display, 0) || y + h > heightOf (display, 0))
        return false;
    XImage* image = getImage (display, rootOf (display), x, y, (unsigned int) w, (unsigned int) h, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
        {
            const auto p = XGetPixel (image, col, row);
            out[row * w + col] = 0xff000000u | (std::uint32_t) (p & 0xffffffu);
        }
    XDestroyImage (image);
    return true;
}
