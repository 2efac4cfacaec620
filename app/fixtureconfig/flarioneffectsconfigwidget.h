#ifndef VERDALO_FLARIONEFFECTSCONFIGWIDGET_H
#define VERDALO_FLARIONEFFECTSCONFIGWIDGET_H

#include "ui_flarioneffectsconfigwidget.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QSpinBox;

// The built-in effects of a Flarion HXT device (fixed colour, colour wash,
// chasing rainbow). The dialog never talks to a device: it asks its opener
// to read a property, takes the answers the controller manager reports, and
// hands what is to be programmed, with a readable summary, to its opener.
class FlarionEffectsConfigWidget : public QDialog
{
    Q_OBJECT

public:
    explicit FlarionEffectsConfigWidget(QWidget* parent = nullptr);
    ~FlarionEffectsConfigWidget() override;

    // The device whose answers the dialog shows; answers of any other
    // controller are left alone. Until it is set, every answer is taken.
    void setDeviceUid(int uid);

    // Percent of a 0-255 level and back, both rounded half up.
    static int percentOfLevel(quint32 level);
    static int levelOfPercent(int percent);

Q_SIGNALS:
    void readCurrentDeviceProperty(QString propertyName);
    void setCurrentDeviceProperty(bool all, QMap<QString, int> changeValues, QString programmedValues);

public Q_SLOTS:
    void on_mirelEffectReadButton_clicked();
    void on_mirelEffectProgramButton_clicked();
    void handleUpdatedDevice(int uid, QString propertyName, QVariant propertyValue);
    void handleClearFlarionHXTFixedColorValues();

private:
    friend class FlarionEffectsConfigWidgetTestAccess;

    enum Kind { Level, CycleSpeed, Direction, Percent, Width };
    struct Setting
    {
        const char* property;
        Kind kind;
        QWidget* editor;
        QLabel* label;
        const char* caption;
    };

    // The fourteen settings in the order they are compared and programmed.
    QList<Setting> settingsInProgramOrder() const;
    void showValue(const Setting& setting, const QVariant& value);
    // The editor's text and the device value it stands for; false when the
    // editor has no current item and so stands for no value.
    bool editorValue(const Setting& setting, QString& text, int& deviceValue) const;

    Ui::flarionEffectsConfigWidget ui;
    QList<int> cycleSpeeds;
    int deviceUid;
    bool anyDevice;
};

#endif
