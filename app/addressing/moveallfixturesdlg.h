#ifndef VERDALO_MOVEALLFIXTURESDLG_H
#define VERDALO_MOVEALLFIXTURESDLG_H

#include <QDialog>

namespace Ui {
class MoveAllFixturesDlg;
}

// Asks for the 1-based DMX address that every fixture on the map moves to.
class MoveAllFixturesDlg : public QDialog
{
    Q_OBJECT

public:
    explicit MoveAllFixturesDlg(QWidget* parent);
    ~MoveAllFixturesDlg() override;

    int value() const;

private:
    Ui::MoveAllFixturesDlg* ui;
};

#endif
