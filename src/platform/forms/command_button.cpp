#include "command_button.h"

#include "platform/forms/appearance.h"
#include "platform/runtime/runtime.h"

namespace platform {

CommandButton::CommandButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setFont(defaultFont());
    // Enter clicks the focused button (autoDefault), but no button is the
    // window's default: Enter elsewhere clicks nothing.
    setAutoDefault(true);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_handler) {
            const auto handler = m_handler;
            runHandler(handler);
        }
    });
}

} // namespace platform
