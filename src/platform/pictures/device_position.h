#pragma once

#include <QIODevice>

namespace platform {

// Puts a device back where it was when it goes: readers that look into a
// file before its decoder does leave it as they found it.
class DevicePosition {
public:
    explicit DevicePosition(QIODevice &device) : m_device(device), m_at(device.pos()) {}
    ~DevicePosition() { m_device.seek(m_at); }
    DevicePosition(const DevicePosition &) = delete;
    DevicePosition &operator=(const DevicePosition &) = delete;

private:
    QIODevice &m_device;
    qint64 m_at;
};

} // namespace platform
