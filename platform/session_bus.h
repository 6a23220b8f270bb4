#pragma once

namespace platform {

// Qt asks the session bus for a screen reader and a global menu before the
// window first shows, and waits up to 25 s for each answer: a bus that is
// stopped (SIGSTOP, a debugger, a frozen session) held the start for 41 s.
// The bus is asked first, with a short wait; where it does not answer, Qt
// is given no session bus, and the address of the accessibility bus (a bus
// of its own, which a stopped session bus does not stop) where its launcher
// left it, so that a screen reader hears the game once the reader's own
// bus answers. Qt keeps the session bus it could not reach for the whole
// run: no global menu then, nor an accessibility bus that starts only
// later; and Qt before 6.5 reads no accessibility bus's address but from
// the session bus. Before Qt starts.
void AvoidASessionBusThatDoesNotAnswer();

}  // namespace platform
