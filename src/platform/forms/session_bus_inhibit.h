#pragma once

#include <QString>

namespace platform {

// A hold on the desktop's idle time, taken over the session bus: from the
// desktop portal's Inhibit (flag idle) where a portal runs, else from the
// freedesktop screen saver service.
//
// Nothing here waits for the services: the hold is asked for and given back
// in the background, and the caller's thread goes on at once. A hold given
// back before the service granted it is given back as soon as it is granted.
// Only at the end of the program, when the process stops right after, does
// it wait for them, and then for a bounded time.
class SessionBusInhibit {
public:
    // Starts asking for the hold; does nothing without a session bus.
    explicit SessionBusInhibit(const QString &reason);
    // Gives the hold back (see release()).
    ~SessionBusInhibit();
    SessionBusInhibit(const SessionBusInhibit &) = delete;
    SessionBusInhibit &operator=(const SessionBusInhibit &) = delete;

    // Gives the hold back without waiting; later calls do nothing.
    void release();

    // For the end of the program: gives back every hold taken or still being
    // asked for, by any SessionBusInhibit, waiting for the services' answers
    // a bounded time, so that the calls are out before the process stops.
    static void releaseAllAtEnd();

private:
    class Request;
    Request *m_request = nullptr; // lives on until its last answer is in
};

} // namespace platform
