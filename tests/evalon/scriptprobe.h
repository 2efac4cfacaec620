#ifndef VERDALO_TESTS_EVALON_SCRIPTPROBE_H
#define VERDALO_TESTS_EVALON_SCRIPTPROBE_H

#include <QObject>
#include <QString>

// An object to publish: it declares a property and a slot of its own, so a
// script can tell which object sits under a name and what of it is visible.
class ScriptProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    explicit ScriptProbe(const QString& label, QObject* parent = nullptr);
    QString label() const;

public Q_SLOTS:
    int twice(int value) const;

private:
    QString text;
};

#endif
