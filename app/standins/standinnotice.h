#ifndef VERDALO_STANDINNOTICE_H
#define VERDALO_STANDINNOTICE_H

#include <QString>

class QWidget;

// Fills a stand-in page with its title and a line saying that the page's
// controls are not in this build, so nobody mistakes it for a finished one.
void showStandInNotice(QWidget* page, const QString& title);

#endif
