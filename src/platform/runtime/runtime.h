#pragma once

#include "platform/runtime/errors.h"

#include <QString>
#include <functional>

namespace platform {

// Thrown by end() to unwind the running event handler; the event guard turns
// it into the end of the process. Never caught anywhere else.
struct EndOfProgram {
    int status = 0;
};

// The run time every event handler runs under: one handler at a time, errors
// that nothing traps shown and fatal, and the End statement.
class Runtime {
public:
    using MessageSink = std::function<void(const QString &title, const QString &text)>;
    using Terminator = std::function<void(int status)>;

    // Replaces how a run-time error message is shown (default: a line on
    // standard error; the program shows message boxes, see
    // forms/message_box.h). Tests install a recorder here.
    static void setMessageSink(MessageSink sink);

    // Runs the hook when the program ends (the End statement, a fatal error),
    // just before the process stops without unwinding: for what must be given
    // back to the system even then. Hooks run in the order they were added.
    static void beforeEnd(std::function<void()> hook);

    // Test seam: replaces how the process ends (default: at once, with the
    // given status) with a recorder.
    static void setTerminator(Terminator terminator);
    // Test seam (the state it resets is private): forgets an earlier end, so
    // that handlers run again.
    static void resetForTesting();
};

// Runs one event handler (a load, click, key or tick). An error it does not
// trap shows "Run-time error 'N':" and its text in a message box titled
// "marlenby", then ends the process with status 1. So does any other
// exception: std::bad_alloc as error 7 ("Out of memory"), anything else as
// an error whose text names what went wrong. A handler that arrives
// while another runs is dropped, unless the running one is inside
// doEvents(); nothing runs after the program has ended.
void runHandler(const std::function<void()> &handler);

// Shows the message of a run-time error, without ending anything; advice,
// when given, is one more line below the error's text.
void showErrorMessage(const RuntimeError &error, const QString &advice = {});

// The message text of a run-time error: "Run-time error 'N':", a blank line,
// then the standard text, then the advice line if there is one.
[[nodiscard]] QString errorMessage(const RuntimeError &error, const QString &advice = {});

// The End statement: the process stops at once and no further handler runs.
[[noreturn]] void end(int status = 0);

// One pass of the message loop: lets pending window events (paints, keys,
// clicks, timer ticks) run before the caller goes on. If one of them ended
// the program, the caller is unwound too.
void doEvents();

} // namespace platform
