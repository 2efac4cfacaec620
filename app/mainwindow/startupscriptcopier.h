#ifndef VERDALO_STARTUPSCRIPTCOPIER_H
#define VERDALO_STARTUPSCRIPTCOPIER_H

#include <QString>
#include <QtGlobal>

class QDir;

// Brings the start-up scripts the program ships into the user's scripts
// folder once per program version, without ever replacing a script there:
// the user may have changed it.
class StartupScriptCopier
{
public:
    struct Version
    {
        quint32 major;
        quint32 minor;
        quint32 build;
    };

    // Major first, then minor, then build; equal versions are not older.
    static bool isOlder(const Version& stored, const Version& current);

    // Copies every "*.qs" file of source into target under the same name,
    // skipping each name target already has. Answers the number copied.
    static int copyMissing(const QDir& source, const QDir& target);
};

#endif
