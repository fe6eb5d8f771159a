// What LeakSanitizer excuses in every sanitized program of ours, tests and
// programs run by hand alike: other libraries' blocks, each named by its
// library, never a pattern that could match our code. The runtime asks for
// this list at start; LSAN_OPTIONS may add to it.

extern "C" const char* __lsan_default_suppressions()
{
    // D-Bus keeps its connection and message state in its own globals until
    // dbus_shutdown(), which SDL 2.26 (Debian 12) never calls when it quits;
    // a window's screensaver and input-method support open the session bus.
    // Seen with libdbus-1-3 1.14.10-1~deb12u2.
    return "leak:libdbus-1.so\n";
}
