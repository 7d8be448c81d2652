#include "image_control.h"

#include "errors.h"
#include "runtime.h"
#include "screen.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace platform {
namespace {

void checkSize(float value)
{
    if (!(value >= 0.0f) || !std::isfinite(value))
        platform::raise(err::InvalidPropertyValue);
}

} // namespace

ImageControl::ImageControl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ImageControl::setPicture(Picture picture)
{
    m_picture = std::move(picture);
    m_scaled = QPixmap();
    if (!m_stretch) {
        const QSize natural = m_picture.isNull() ? QSize(0, 0) : m_picture.naturalSize;
        m_width = static_cast<float>(pixelsToTwips(natural.width()));
        m_height = static_cast<float>(pixelsToTwips(natural.height()));
        updateGeometryFromTwips();
    }
    update();
}

void ImageControl::setStretch(bool stretch)
{
    m_stretch = stretch;
    m_scaled = QPixmap();
    update();
}

void ImageControl::setWidthTwips(float width)
{
    checkSize(width);
    m_width = width;
    updateGeometryFromTwips();
}

void ImageControl::setHeightTwips(float height)
{
    checkSize(height);
    m_height = height;
    updateGeometryFromTwips();
}

void ImageControl::moveTwips(float left, float top)
{
    if (!std::isfinite(left) || !std::isfinite(top))
        platform::raise(err::InvalidPropertyValue);
    m_left = left;
    m_top = top;
    updateGeometryFromTwips();
}

void ImageControl::updateGeometryFromTwips()
{
    const int x = twipsToPixels(m_left);
    const int y = twipsToPixels(m_top);
    const int right = twipsToPixels(static_cast<double>(m_left) + m_width);
    const int bottom = twipsToPixels(static_cast<double>(m_top) + m_height);
    setGeometry(x, y, std::max(0, right - x), std::max(0, bottom - y));
}

void ImageControl::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    const QSize target = m_stretch ? size() : m_picture.naturalSize;
    if (target.isEmpty())
        return;
    if (m_scaled.size() != target) {
        const QImage &image = m_picture.image;
        m_scaled =
            QPixmap::fromImage(image.size() == target ? image
                                                      : image.scaled(target, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_scaled);
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_click) {
        const auto handler = m_click;
        runHandler(handler);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace platform
