#ifndef VERDALO_TESTS_FORMOWNER_H
#define VERDALO_TESTS_FORMOWNER_H

#include "ui_fixtureconfigurationframe.h"

#include <QWidget>

// A small owner of the fixture configuration form, standing where the frame
// will: it sets the form up on itself and has one slot the form connects by
// name, which records every call.
class FormOwner : public QWidget
{
    Q_OBJECT

public:
    FormOwner()
    {
        ui.setupUi(this);
        tabChangesDuringSetup = serialTabChanges.size();
    }

    Ui::FixtureConfigurationFrameClass ui;
    QList<int> serialTabChanges;
    int tabChangesDuringSetup = -1;

private Q_SLOTS:
    void on_serialNumberTab_currentChanged(int index) { serialTabChanges.append(index); }
};

#endif
