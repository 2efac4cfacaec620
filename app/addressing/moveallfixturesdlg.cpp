/*
 * Builds the dialog from its form, which it owns, and answers the spin box's current number.
 */
#include "addressing/moveallfixturesdlg.h"

#include "ui_moveallfixturesdlg.h"

MoveAllFixturesDlg::MoveAllFixturesDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::MoveAllFixturesDlg)
{
    ui->setupUi(this);
}

MoveAllFixturesDlg::~MoveAllFixturesDlg()
{
    delete ui;
}

int MoveAllFixturesDlg::value() const
{
    return ui->spinBox->value();
}
