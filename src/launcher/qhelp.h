#pragma once

#include "platform/forms/command_button.h"
#include "platform/forms/window.h"

#include <QPlainTextEdit>

namespace launcher {

// The help window: a fixed, editable text on how the show is set up and
// used. Close only hides it, so the next Open Help brings it back as left.
class Qhelp : public platform::Window {
    Q_OBJECT

public:
    static constexpr const char kName[] = "Qhelp";

    Qhelp();

    QPlainTextEdit *Text1;
    platform::CommandButton *Command1; // "Close "

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_focusGiven = false;
};

} // namespace launcher
