#ifndef VERDALO_PORTCTRLSMANAGER_H
#define VERDALO_PORTCTRLSMANAGER_H

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class PortCtrlsManagerClass;
}

// The output selector of the controller bar: one output of the selected
// controller, or all of them with the All check box. Entries show the
// 1-based output number and carry the 0-based output index.
class PortCtrlsManager : public QWidget
{
    Q_OBJECT

public:
    // What portChanged reports, and PORT_INDEX stores, for all outputs.
    static const int AllPorts = 29999;

    explicit PortCtrlsManager(QWidget* parent = nullptr);
    ~PortCtrlsManager() override;

    // Lists outputs 1 to count. With restoreLast the selection comes from
    // PORT_INDEX, otherwise the previous index is kept where it still
    // exists.
    void fillPorts(int count, bool restoreLast);
    void setPortIndex(int index);
    bool isAllPortsChecked() const;
    int currentIndex() const;
    int count() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The chosen output index (-1 while the list is empty), or AllPorts.
    void portChanged(int portValue);

public Q_SLOTS:
    void on_port_comboBox_currentIndexChanged(const QString& text);
    void on_allPorts_checkBox_stateChanged(int state);

private:
    std::unique_ptr<Ui::PortCtrlsManagerClass> ui;
};

#endif
