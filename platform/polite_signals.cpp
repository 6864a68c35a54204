/*
 * Turns SIGTERM, SIGHUP and SIGINT into one call on the event loop. The handler writes the signal
 * number as one byte to a non-blocking pipe, and a QSocketNotifier on the read end passes it to
 * the stored function. The first byte read disables the notifier and restores the signals'
 * defaults before that call.
 */
#include "platform/polite_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace q32 {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written by the handler, read by the event loop: a pipe is one of the few
// things a signal handler may touch.
int pipeEnds[2] = {-1, -1};
std::function<void(int)> handler;

extern "C" void notePoliteSignal(int signal) {
    // write may change errno; the interrupted code must see it unchanged.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

bool catchPoliteSignals(std::function<void(int)> handle) {
    // The pipe is made only on the first call; later calls reuse it.
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    handler = std::move(handle);
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        unsigned char number = 0;
        if (::read(pipeEnds[0], &number, 1) != 1)
            return;
        // Later bytes are never read: the function runs once.
        notifier->setEnabled(false);
        for (int signal : kSignals)
            std::signal(signal, SIG_DFL);
        if (handler)
            handler(number);
    });
    struct sigaction action {};
    action.sa_handler = notePoliteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    return true;
}

} // namespace q32
