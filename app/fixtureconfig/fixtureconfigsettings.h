#ifndef VERDALO_FIXTURECONFIGSETTINGS_H
#define VERDALO_FIXTURECONFIGSETTINGS_H

#include <QString>
#include <QVariant>
#include <QVector>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QWidget;

namespace Ui {
class FixtureConfigurationFrameClass;
}

// The fixture configuration frame's stored editor values: reads them onto
// the form's widgets, writes them back from the widgets, and writes the
// defaults of a reset. Every stored value that reaches a widget is one the
// widget can hold: the programming operations send a combo box's index to
// the fixture, so a combo box is never left without a current item.
class FixtureConfigSettings
{
public:
    explicit FixtureConfigSettings(Ui::FixtureConfigurationFrameClass& form);

    // Reads every key onto its widget; a missing or unreadable value gives
    // the key's default, a spin box clamps a number outside its range. The
    // program-all choices are cleared: they never outlast a run.
    void load();
    // Writes every key from its widget.
    void save() const;
    // Writes the reset's default values. The unlock time is left as stored.
    static void writeDefaults();

private:
    enum Kind { Spin, Check, Combo };

    struct Binding
    {
        QString key;
        QVariant defaultValue;
        Kind kind;
        QWidget* widget;
    };

    void apply(const Binding& binding, const QVariant& stored);

    Ui::FixtureConfigurationFrameClass& ui;
    QVector<Binding> bindings;
};

#endif
