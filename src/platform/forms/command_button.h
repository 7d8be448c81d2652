#pragma once

#include <QPushButton>
#include <functional>

namespace platform {

// A push button whose click runs as an event handler. Space or Enter on the
// focused button clicks it, as on the desktop the program comes from; the
// button is never a window's default or cancel button.
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);
    void onClick(std::function<void()> handler) { m_handler = std::move(handler); }

private:
    std::function<void()> m_handler;
};

} // namespace platform
