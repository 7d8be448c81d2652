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
