#include "host/fatal_signals.hpp"
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sys::host {

namespace {

struct Temporary {
    int folder;
    char name[32];  // empty: a free entry
};
constexpr int temporary_room = 4;
Temporary temporaries[temporary_room];
termios terminal_as_found;
bool terminal_noted;

// The signals whose default action ends the process. SIGPIPE and SIGXFSZ
// are left out: they are ignored, so that their writes fail instead.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

void end_by_signal(int signal_number)
{
    if (terminal_noted) ::tcsetattr(0, TCSANOW, &terminal_as_found);
    for (const Temporary& t : temporaries)
        if (t.name[0]) ::unlinkat(t.folder, t.name, 0);
    ::signal(signal_number, SIG_DFL);
    // Delivered once the handler returns and the signal is unblocked.
    ::raise(signal_number);
}

void watch(int signal_number)
{
    struct sigaction old;
    if (::sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
        return;
    struct sigaction ending{};
    ending.sa_handler = end_by_signal;
    sigfillset(&ending.sa_mask);  // a second signal waits for the first's clean-up
    ::sigaction(signal_number, &ending, nullptr);
}

// Changes the handler's records with every signal held back.
template <typename Change>
void with_signals_blocked(Change change)
{
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    change();
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void watch_fatal_signals()
{
    static bool watching;
    if (watching) return;
    watching = true;
    for (int s : ending_signals) watch(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) watch(s);
}

void note_temporary(int folder, const char* name)
{
    if (std::strlen(name) >= sizeof temporaries[0].name) return;
    with_signals_blocked([&] {
        for (Temporary& t : temporaries) {
            if (!t.name[0]) {
                t.folder = folder;
                std::strcpy(t.name, name);
                break;
            }
        }
    });
}

void forget_temporary(int folder, const char* name)
{
    with_signals_blocked([&] {
        for (Temporary& t : temporaries)
            if (t.name[0] && t.folder == folder && !std::strcmp(t.name, name)) t.name[0] = 0;
    });
}

void note_terminal(const termios& as_found)
{
    with_signals_blocked([&] {
        terminal_as_found = as_found;
        terminal_noted = true;
    });
}

void forget_terminal()
{
    with_signals_blocked([&] { terminal_noted = false; });
}

}  // namespace sys::host
