#include "runtime.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

namespace platform {
namespace {

struct State {
    Runtime::MessageSink sink;
    Runtime::Terminator terminator;
    std::vector<std::function<void()>> endHooks;
    bool ended = false;
    bool terminated = false;
    int endStatus = 0;
    int handlerDepth = 0;
    int passDepth = 0; // handlers may nest only inside doEvents()
};

State &state()
{
    static State s;
    return s;
}

// Until a window layer says how to show messages, they go to standard error.
void defaultSink(const QString &title, const QString &text)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
}

[[noreturn]] void defaultTerminator(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

void terminate(int status)
{
    State &s = state();
    s.ended = true;
    if (s.terminated)
        return;
    s.terminated = true;
    s.endStatus = status;
    // The process stops without unwinding: whatever must be given back goes
    // first.
    for (const auto &hook : s.endHooks)
        hook();
    if (s.terminator)
        s.terminator(status);
    else
        defaultTerminator(status);
}

void failWith(const RuntimeError &error)
{
    // Mark the end first: the message box runs a nested event loop, and no
    // tick or key of the program may run while it is up.
    state().ended = true;
    showErrorMessage(error);
    terminate(1);
}

} // namespace

void Runtime::setMessageSink(MessageSink sink)
{
    state().sink = std::move(sink);
}

void Runtime::setTerminator(Terminator terminator)
{
    state().terminator = std::move(terminator);
}

void Runtime::beforeEnd(std::function<void()> hook)
{
    state().endHooks.push_back(std::move(hook));
}

void Runtime::resetForTesting()
{
    State &s = state();
    s.ended = false;
    s.terminated = false;
    s.endStatus = 0;
}

void runHandler(const std::function<void()> &handler)
{
    State &s = state();
    if (s.ended)
        return;
    if (s.handlerDepth > s.passDepth)
        return; // another handler is running and has not yielded
    // The count goes back down however the handler leaves.
    struct Nesting {
        int &depth;
        explicit Nesting(int &d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
    } nesting(s.handlerDepth);
    try {
        handler();
    } catch (const RuntimeError &error) {
        failWith(error);
    } catch (const EndOfProgram &e) {
        terminate(e.status);
    } catch (const std::bad_alloc &) {
        failWith(RuntimeError(err::OutOfMemory));
    } catch (const std::exception &e) {
        failWith(RuntimeError(
            err::InternalError,
            QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what()))));
    } catch (...) {
        failWith(RuntimeError(err::InternalError,
                              QStringLiteral("Internal error: an unknown exception")));
    }
}

QString errorMessage(const RuntimeError &error, const QString &advice)
{
    QString text =
        QStringLiteral("Run-time error '%1':\n\n%2").arg(error.number()).arg(error.text());
    if (!advice.isEmpty())
        text += QLatin1Char('\n') + advice;
    return text;
}

void showErrorMessage(const RuntimeError &error, const QString &advice)
{
    const QString title = QStringLiteral("marlenby");
    const QString text = errorMessage(error, advice);
    if (state().sink)
        state().sink(title, text);
    else
        defaultSink(title, text);
}

void end(int status)
{
    state().ended = true;
    throw EndOfProgram{status};
}

void doEvents()
{
    State &s = state();
    ++s.passDepth;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    --s.passDepth;
    if (s.ended)
        throw EndOfProgram{s.endStatus};
}

} // namespace platform
