/*
 * Lets the user build a list of fixture serial numbers, either from a text field or from four
 * hexadecimal byte boxes that open one after another. Edits, ticks and focus changes lead to
 * broadcastSerialNum, which picks the input by focus and emits trySerialNumber or sendBlack. Both
 * Add buttons go through addSerialNumber, which applies isAddable and refuses duplicates. The list
 * widget is the only store: the numbers live there as hexadecimal text, and getSerialNumbers
 * parses them back.
 */
#include "addressing/addfixturesdlg.h"

#include "common/fixtureclassifiers.h"
#include "common/serialnumbers.h"
#include "ui_addfixturesdlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidgetItem>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const int Checked = Qt::Checked;
const quint64 DeviceIdMask = 0xFFFFFFFFULL;

} // namespace

AddFixturesDlg::AddFixturesDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::AddFixturesDlg)
    , lineEditMode(false)
    , serialValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f:]+")), this))
{
    // setupUi creates the widgets and connects the on_... slots by name, so it has to run before
    // anything touches a member of ui.
    ui->setupUi(this);
    ui->SN_lineEdit->setValidator(serialValidator);
    validPixmap = QPixmap(tr(":/VerdaloPro/Resources/sn_valid.png"));
    invalidPixmap = QPixmap(tr(":/VerdaloPro/Resources/sn_invalid.png"));
    ui->SN_valid_icon->setText(QString());
    ui->SN_valid_icon->setPixmap(invalidPixmap);

    // Nothing is entered yet, so nothing can be added, and only the first byte box is open until
    // s1_checkBox is ticked.
    ui->addFromEnterButton->setEnabled(false);
    ui->addFromSearchButton->setEnabled(false);
    ui->byte2Widget->setEnabled(false);
    ui->byte3Widget->setEnabled(false);
    ui->byte4Widget->setEnabled(false);

    // eventFilter needs the FocusIn events of these five widgets to learn which input the user has
    // turned to.
    ui->SN_lineEdit->installEventFilter(this);
    ui->hex1->installEventFilter(this);
    ui->hex2->installEventFilter(this);
    ui->hex3->installEventFilter(this);
    ui->hex4->installEventFilter(this);

    for (HexSpinBox* box : {ui->hex1, ui->hex2, ui->hex3, ui->hex4})
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), this, &AddFixturesDlg::broadcastSerialNum);

    ui->listWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

AddFixturesDlg::~AddFixturesDlg()
{
    delete ui;
}

QList<quint64> AddFixturesDlg::getSerialNumbers() const
{
    // Base 16 undoes listText: the row "1a2b" becomes 0x1a2b.
    QList<quint64> serials;
    for (int row = 0; row < ui->listWidget->count(); ++row)
        serials.append(ui->listWidget->item(row)->text().toULongLong(nullptr, 16));
    return serials;
}

bool AddFixturesDlg::isAddable(quint64 sn)
{
    if (sn == 0 || isFlarionHXTFixture(sn) || isPellisFixture(sn))
        return false;
    // The mask keeps the low 32 bits: 0x1234FFFFFFFF gives 0xFFFFFFFF and is refused if isRdmUid
    // accepts the number. Other numbers are not held to this rule.
    return !(isRdmUid(sn) && (sn & DeviceIdMask) == DeviceIdMask);
}

QString AddFixturesDlg::listText(quint64 sn)
{
    // Lower case, no prefix and no leading zeros, so a number has just one spelling. The exact,
    // case-sensitive searches for duplicates rely on that.
    return QString::number(sn, 16);
}

bool AddFixturesDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == ui->SN_lineEdit) {
            // Set before the broadcast, which reads it to decide that a typed number must match in
            // all four bytes.
            lineEditMode = true;
            broadcastSerialNum();
        } else if (watched == ui->hex1 || watched == ui->hex2 || watched == ui->hex3 || watched == ui->hex4) {
            lineEditMode = false;
            broadcastSerialNum();
        }
    }
    // The filter only listens: false lets the widget handle its own event as usual.
    return false;
}

void AddFixturesDlg::closeEvent(QCloseEvent* event)
{
    emit sendBlack();
    QDialog::closeEvent(event);
}

quint64 AddFixturesDlg::searchSerialNumber() const
{
    quint64 sn = 0;
    serialFromHexSpinBoxes(sn, ui->hex1, ui->hex2, ui->hex3, ui->hex4);
    return sn;
}

void AddFixturesDlg::updateSearchAddButton()
{
    // The fourth byte box is open only while s3_checkBox is ticked; before that the number is
    // still incomplete.
    ui->addFromSearchButton->setEnabled(ui->s3_checkBox->isChecked() && isAddable(searchSerialNumber()));
}

void AddFixturesDlg::broadcastSerialNum()
{
    quint64 sn = 0;
    bool parsed = false;
    // The Add button beside the text field counts as the text field, because updateEnteredSerial
    // moves the focus there once a number is valid.
    if (ui->SN_lineEdit->hasFocus() || ui->addFromEnterButton->hasFocus()) {
        parsed = serialFromLineEdit(sn, ui->SN_lineEdit);
    } else {
        lineEditMode = false;
        parsed = serialFromHexSpinBoxes(sn, ui->hex1, ui->hex2, ui->hex3, ui->hex4);
        if (ui->s3_checkBox->isChecked())
            ui->addFromSearchButton->setEnabled(isAddable(sn));
    }
    if (!parsed) {
        emit sendBlack();
        return;
    }
    // Byte 1 has to match in either mode, and each ticked box adds the next byte. With only
    // s1_checkBox ticked the four masks are true, true, false, false.
    emit trySerialNumber(sn, true, true, lineEditMode || ui->s1_checkBox->isChecked(),
                         lineEditMode || ui->s2_checkBox->isChecked(), lineEditMode || ui->s3_checkBox->isChecked());
}

void AddFixturesDlg::on_SN_lineEdit_textChanged(const QString& /*text*/)
{
    updateEnteredSerial();
}

// The text field's state after its text changed or its serial was added.
void AddFixturesDlg::updateEnteredSerial()
{
    lineEditMode = true;
    quint64 sn = 0;
    bool valid = serialFromLineEdit(sn, ui->SN_lineEdit);
    // A number that is already listed counts as invalid here, so the icon shows it and the button
    // stays off.
    if (valid && !ui->listWidget->findItems(listText(sn), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        valid = false;

    QCoreApplication::processEvents();
    // This comes before setFocus below, since a disabled button cannot take the focus.
    ui->addFromEnterButton->setEnabled(valid && isAddable(sn));
    if (valid) {
        ui->SN_valid_icon->setPixmap(validPixmap);
        // Enter then adds the serial number.
        ui->addFromEnterButton->setFocus();
        QCoreApplication::processEvents();
    } else {
        ui->SN_valid_icon->setPixmap(invalidPixmap);
    }
    broadcastSerialNum();
}

void AddFixturesDlg::on_s1_checkBox_stateChanged(int state)
{
    setSearchBoxState(0, state == Checked);
}

void AddFixturesDlg::on_s2_checkBox_stateChanged(int state)
{
    setSearchBoxState(1, state == Checked);
}

// Check box `box` (0 for the first) fixes byte box + 1: ticked, it opens the
// next level; unticked, it falls back to its own level and unticks every
// later box.
void AddFixturesDlg::setSearchBoxState(int box, bool checked)
{
    // box may only be 0 or 1: ticking reads setBoxes[box + 1], and that array ends at index 2. The
    // third check box has its own slot.
    QCheckBox* const setBoxes[] = {ui->s1_checkBox, ui->s2_checkBox, ui->s3_checkBox};
    QWidget* const byteWidgets[] = {ui->byte1Widget, ui->byte2Widget, ui->byte3Widget, ui->byte4Widget};
    if (checked) {
        setBoxes[box + 1]->setEnabled(true);
        byteWidgets[box + 1]->setEnabled(true);
    } else {
        // Unticking a later box runs that box's own slot, nested in this call. With box 0, the
        // second and third boxes are cleared and byte boxes 2 to 4 are closed.
        for (int later = box; later < 3; ++later)
            setBoxes[later]->setChecked(false);
        for (int later = box + 1; later < 4; ++later)
            byteWidgets[later]->setEnabled(false);
        ui->addFromSearchButton->setEnabled(false);
    }
    broadcastSerialNum();
}

void AddFixturesDlg::on_s3_checkBox_stateChanged(int state)
{
    const bool checked = state == Checked;
    ui->byte4Widget->setEnabled(checked);
    // The button's state is settled first, because setFocus has no effect while it is disabled.
    updateSearchAddButton();
    if (checked)
        ui->addFromSearchButton->setFocus();
    broadcastSerialNum();
}

bool AddFixturesDlg::addSerialNumber(quint64 sn)
{
    // The Add buttons stay disabled for these; this keeps the list clean
    // whatever reaches here.
    if (!isAddable(sn))
        return false;
    const QString text = listText(sn);
    const QList<QListWidgetItem*> listed = ui->listWidget->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed.isEmpty()) {
        ui->listWidget->addItem(text);
        return true;
    }
    // A duplicate is not added again; its row becomes the current one, so the user sees where it
    // is.
    ui->listWidget->setCurrentItem(listed.first());
    return false;
}

void AddFixturesDlg::on_addFromEnterButton_clicked()
{
    quint64 sn = 0;
    if (serialFromLineEdit(sn, ui->SN_lineEdit))
        addSerialNumber(sn);
    // After a successful add the number is found in the list, so this turns the icon to invalid
    // and disables the button. The focus then goes back to the text field for the next number.
    updateEnteredSerial();
    ui->SN_lineEdit->setFocus();
}

void AddFixturesDlg::on_addFromSearchButton_clicked()
{
    addSerialNumber(searchSerialNumber());
}

void AddFixturesDlg::on_removeButton_clicked()
{
    // Deleting a QListWidgetItem also takes it out of its widget. selectedItems returns a list of
    // its own, so it can be walked while the rows vanish.
    qDeleteAll(ui->listWidget->selectedItems());
}

void AddFixturesDlg::on_removeAllButton_clicked()
{
    ui->listWidget->clear();
}
