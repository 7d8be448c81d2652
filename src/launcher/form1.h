#pragma once

#include "platform/forms/command_button.h"
#include "platform/forms/window.h"

#include <QLabel>
#include <QLineEdit>

namespace launcher {

// The launcher: the first window of the program. It shows the background
// photograph, holds the delay text (seconds per picture) and starts the
// show or opens the help window.
class Form1 : public platform::Window {
    Q_OBJECT

public:
    static constexpr const char kName[] = "Form1";
    static constexpr const char kCaption[] = "    Velquist Dunmoray 1 with viewer";

    Form1();

    platform::CommandButton *Command1; // "Start"
    platform::CommandButton *Command3; // "Open Help"
    QLineEdit *Text1;                  // the delay text
    QLabel *Label1;
    QLabel *Label2;

protected:
    void load() override;

private:
    void startClicked();
    void openHelpClicked();
};

} // namespace launcher
