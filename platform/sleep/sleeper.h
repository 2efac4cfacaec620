#ifndef VERDALO_SLEEPER_H
#define VERDALO_SLEEPER_H

namespace Verdalo {

// Every fixed wait of the libraries and of the program goes through the one
// process-wide sleeper. Devices need these pauses between packets; the default
// blocks the calling thread without running the event loop, so no socket or
// timer notification is handled while a device is given its time. Tests
// install a recorder instead, which logs the requested waits and returns at
// once.
class Sleeper
{
public:
    virtual ~Sleeper();

    // Waits ms milliseconds through the installed sleeper. A wait of 0 ms or
    // less waits nothing and reaches no sleeper.
    static void wait(int ms);

    // Installs a sleeper for the whole process and returns the one it
    // replaces (null when the default was in place). Passing null restores
    // the default. The caller keeps ownership.
    static Sleeper* install(Sleeper* sleeper);

    // The sleeper in place now, null for the default.
    static Sleeper* installed();

protected:
    virtual void sleepMs(int ms) = 0;
};

} // namespace Verdalo

#endif
