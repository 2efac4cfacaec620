#ifndef VERDALO_FIXTURELISTCSV_H
#define VERDALO_FIXTURELISTCSV_H

#include <QString>
#include <QStringList>

// Lines of the fixture list file. A field holding a comma, a double quote
// or a line break is quoted (its quotes doubled), so that a supply named
// "Hall A, left" stays one column; every other field is written as it is.
namespace FixtureListCsv {

QString header();
QString field(const QString& text);
// The fields joined by commas, with the line end.
QString line(const QStringList& fields);

} // namespace FixtureListCsv

#endif
