#ifndef VERDALO_PROGRAMVERSION_H
#define VERDALO_PROGRAMVERSION_H

#include <QString>

// The program's own version: what the splash and the about box show, and
// what the update check compares the published releases with.
namespace ProgramVersion {

const uint Major = 1;
const uint Minor = 4;
const uint Revision = 6;
const uint Build = 20120103;
// A final release; its suffix is empty.
const uint ReleaseType = 3;

// "1.4.6 Build 20120103" followed by the release type's suffix.
QString text();

} // namespace ProgramVersion

#endif
