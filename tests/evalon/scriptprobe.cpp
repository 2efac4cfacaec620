/*
 * Gives scripts a fixed label and a doubled number to read back.
 */
#include "scriptprobe.h"

ScriptProbe::ScriptProbe(const QString& label, QObject* parent)
    : QObject(parent)
    , text(label)
{
}

QString ScriptProbe::label() const
{
    return text;
}

int ScriptProbe::twice(int value) const
{
    return 2 * value;
}
