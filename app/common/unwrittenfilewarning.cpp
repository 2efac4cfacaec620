/*
 * Builds a translated warning with the path in the platform's own separators and shows it through
 * Prompts, so an installed responder receives it too.
 */
#include "common/unwrittenfilewarning.h"

#include "common/prompts.h"

#include <QCoreApplication>
#include <QDir>

void UnwrittenFileWarning::show(QWidget* parent, const QString& path)
{
    Verdalo::Prompts::warning(parent, QCoreApplication::translate("UnwrittenFileWarning", "Error"),
                              QCoreApplication::translate("UnwrittenFileWarning", "Unable to write the file:\n\n%1")
                                  .arg(QDir::toNativeSeparators(path)));
}
