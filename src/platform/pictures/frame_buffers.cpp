#include "frame_buffers.h"

#include <cstring>
#include <new>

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

bool FrameBuffers::holds(QImage::Format format) noexcept
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_ARGB32_Premultiplied;
}

QImage FrameBuffers::copyOf(const QImage &image)
{
    return copyOf(image, image.format(), nullptr);
}

std::unique_ptr<FrameBuffers::Loan> FrameBuffers::lend(qsizetype bytes)
{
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
    return loan;
}

QImage FrameBuffers::wrap(std::unique_ptr<Loan> loan, QSize size, qsizetype bytesPerLine,
                          QImage::Format format)
{
    QImage image(loan->buffer.get(), size.width(), size.height(), bytesPerLine, format, &giveBack,
                 loan.get());
    if (!image.isNull())
        (void)loan.release(); // now the image's, until giveBack
    return image;
}

QImage FrameBuffers::copyOf(const QImage &image, QImage::Format format, LineCopy copyLine)
{
    if (!holds(image.format()) || !holds(format))
        return image;
    const qsizetype bytes = image.sizeInBytes();
    std::unique_ptr<Loan> loan = lend(bytes);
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
    QImage copy = wrap(std::move(loan), image.size(), lineBytes, format);
    return copy.isNull() ? image : copy;
}

QImage FrameBuffers::blank(QSize size)
{
    if (size.isEmpty())
        return {};
    try {
        const qsizetype lineBytes = qsizetype(size.width()) * 4;
        return wrap(lend(lineBytes * size.height()), size, lineBytes, QImage::Format_RGB32);
    } catch (const std::bad_alloc &) {
        return {};
    }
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
