#ifndef VERDALO_SETTINGSFILE_H
#define VERDALO_SETTINGSFILE_H

class QSettings;

// The program's settings file, where reading or writing it fails. Settings
// are written by many short-lived QSettings objects, none of which says
// when its write failed; the program checks at the two moments that count.
namespace SettingsFile {

// At start-up, before anything reads a setting: a settings file that
// exists but cannot be read is renamed aside (".unreadable", then a time
// stamp when that name is taken) so the defaults written later do not
// destroy it, and the log says where it went. Returns whether one was
// found.
bool keepUnreadableAside();

// After the settings are saved: writes them out now and, when that fails
// (read-only folder, a file where the folder should be, a full disk),
// reports it the way a failed log write is reported. Returns whether they
// were written.
bool reportUnwritten(QSettings& settings);

} // namespace SettingsFile

#endif
