/*
 * Builds the version text from the constants; translation comes before the arguments, so a
 * translated format must keep all five placeholders.
 */
#include "update/programversion.h"

#include "autoupdatetool.h"

#include <QCoreApplication>

namespace ProgramVersion {

QString text()
{
    return QCoreApplication::translate("ProgramVersion", "%1.%2.%3 Build %4%5")
        .arg(Major)
        .arg(Minor)
        .arg(Revision)
        .arg(Build)
        .arg(ZRCommonUtils::AutoUpdateTool::releaseTypeToString(ReleaseType));
}

} // namespace ProgramVersion
