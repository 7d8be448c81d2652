#include "frame_buffers.h"

#include <cstring>

namespace platform {

// A buffer out with a frame, and where it goes back.
struct FrameBuffers::Loan {
    std::shared_ptr<FrameBuffers> owner;
    std::unique_ptr<uchar[]> buffer;
    qsizetype bytes = 0;
};

std::shared_ptr<FrameBuffers> FrameBuffers::create()
{
    return std::shared_ptr<FrameBuffers>(new FrameBuffers);
}

namespace {

bool is32Bit(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

QImage FrameBuffers::copyOf(const QImage &image)
{
    return copyOf(image, image.format(), nullptr);
}

QImage FrameBuffers::copyOf(const QImage &image, QImage::Format format, LineCopy copyLine)
{
    if (!is32Bit(image.format()) || !is32Bit(format))
        return image;
    const qsizetype bytes = image.sizeInBytes();
    auto loan = std::make_unique<Loan>();
    loan->owner = shared_from_this();
    loan->bytes = bytes;
    {
        const std::lock_guard lock(m_mutex);
        if (bytes == m_bytes && !m_free.empty()) {
            loan->buffer = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (!loan->buffer)
        loan->buffer.reset(new uchar[static_cast<std::size_t>(bytes)]);
    uchar *data = loan->buffer.get();
    const qsizetype lineBytes = image.bytesPerLine();
    if (!copyLine) {
        std::memcpy(data, image.constBits(), static_cast<std::size_t>(bytes));
    } else {
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y)
            copyLine(reinterpret_cast<QRgb *>(data + y * lineBytes),
                     reinterpret_cast<const QRgb *>(image.constScanLine(y)), width);
    }
    QImage copy(data, image.width(), image.height(), image.bytesPerLine(), format, &giveBack,
                loan.get());
    if (copy.isNull())
        return image;
    (void)loan.release(); // now the image's, until giveBack
    return copy;
}

void FrameBuffers::giveBack(void *info)
{
    std::unique_ptr<Loan> loan(static_cast<Loan *>(info));
    FrameBuffers &owner = *loan->owner;
    const std::lock_guard lock(owner.m_mutex);
    if (loan->bytes != owner.m_bytes) {
        owner.m_free.clear(); // frames of another size from now on
        owner.m_bytes = loan->bytes;
    }
    if (owner.m_free.size() < kKept)
        owner.m_free.push_back(std::move(loan->buffer));
}

} // namespace platform
