/*
 * Builds, on first use, a 1252 by 921 image of dark woven cloth and returns that same image on
 * every call. Each pixel's grey depends on which 4-pixel thread lies on top there and where the
 * pixel sits across that thread.
 */
#include "DialTexture.h"

namespace kv::gauges
{

const QImage &dialTexture()
{
    // C++ runs this initialization once, even with concurrent first callers.
    static const QImage texture = [] {
        constexpr int kWidth = 1252;
        constexpr int kHeight = 921;
        constexpr int kThread = 4;
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                // Threads cross over and under in a plain weave; each is
                // lit along its middle.
                const bool across = ((x / kThread) + (y / kThread)) % 2 == 0;
                const int along = across ? y % kThread : x % kThread;
                // For example, at x=5, y=1 the sum 1+0 is odd, so along = 5 % 4 = 1. The shade is
                // then 0x18 + 0x14 = 0x2C, and blue gets 4 more.
                const int shade = 0x18 + (along == 1 || along == 2 ? 0x14 : 0) + (across ? 6 : 0);
                row[x] = qRgb(shade, shade, shade + 4);
            }
        }
        return image;
    }();
    return texture;
}

} // namespace kv::gauges
