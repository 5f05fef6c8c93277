// For the targets that draw text: Qt keeps the font engines it loads in a
// cache of the thread, which it still holds when the leak check runs at the
// fuzzer's exit (even after the application object is gone). Those blocks
// are allocated in Qt's GUI library, whose frames the sanitizer's fast
// unwinder cannot see past, so the suppression names the library.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\nleak:libfontconfig.so\n";
}
