#include "platform/pictures/frame_buffers.h"

#include <QImage>
#include <gtest/gtest.h>
#include <thread>

namespace {

using platform::FrameBuffers;

QImage picture(QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(64, 48, format);
    image.fill(colour);
    return image;
}

TEST(FrameBuffers, ACopyHasThePicturesPixelsAndItsBufferComesBackForTheNext)
{
    const auto buffers = FrameBuffers::create();
    const QImage red = picture(0xffff0000);
    QImage copy = buffers->copyOf(red);
    EXPECT_EQ(copy, red);
    EXPECT_NE(copy.constBits(), red.constBits());
    const uchar *buffer = copy.constBits();
    copy = QImage();

    const QImage green = picture(0xff00ff00, QImage::Format_ARGB32_Premultiplied);
    const QImage again = buffers->copyOf(green);
    EXPECT_EQ(again.constBits(), buffer);
    EXPECT_EQ(again, green);
    EXPECT_EQ(again.format(), QImage::Format_ARGB32_Premultiplied);
}

// Lines copied by a copy of their own, with the copy in the format that copy
// makes of them; the buffer still comes back for the next frame.
TEST(FrameBuffers, ACopyMadeLineByLineTakesTheFormatAsked)
{
    const auto buffers = FrameBuffers::create();
    QImage clear = picture(0x00000000, QImage::Format_ARGB32);
    clear.setPixel(63, 47, 0x80ffffff);
    const auto opaque = [](QRgb *to, const QRgb *from, int width) {
        for (int x = 0; x < width; ++x)
            to[x] = from[x] | 0xff000000u;
    };
    QImage copy = buffers->copyOf(clear, QImage::Format_RGB32, opaque);
    EXPECT_EQ(copy.format(), QImage::Format_RGB32);
    EXPECT_EQ(copy.size(), clear.size());
    EXPECT_EQ(copy.pixel(0, 0), 0xff000000u);
    EXPECT_EQ(copy.pixel(63, 47), 0xffffffffu); // the last pixel of the last line too
    EXPECT_EQ(clear.pixel(0, 0), 0x00000000u);  // the picture itself untouched
    const uchar *buffer = copy.constBits();
    copy = QImage();
    EXPECT_EQ(buffers->copyOf(clear, QImage::Format_RGB32, opaque).constBits(), buffer);
}

TEST(FrameBuffers, FramesMayOutliveTheBuffersAndBeDroppedOnAnyThread)
{
    auto buffers = FrameBuffers::create();
    std::vector<QImage> frames;
    for (std::size_t i = 0; i < 3 * FrameBuffers::kKept; ++i)
        frames.push_back(buffers->copyOf(picture(0xff0000ff)));
    const QImage kept = frames.front().copy();
    buffers.reset();
    EXPECT_EQ(frames.back(), kept);
    // The address sanitizer watches the buffers' way back.
    std::thread dropping([moved = std::move(frames)]() mutable { moved.clear(); });
    dropping.join();
}

TEST(FrameBuffers, PicturesOfOtherFormatsAreHandedBackAsTheyAre)
{
    const auto buffers = FrameBuffers::create();
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(128);
    EXPECT_EQ(buffers->copyOf(grey).constBits(), grey.constBits());
}

} // namespace
