// An editable drop-down list whose entries are read afresh each time it drops down.
#pragma once
#include <QComboBox>
#include <QStringList>
#include <functional>

namespace salon {

class DropDownBox : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownBox(QWidget *parent = nullptr);

    // Gives the entries; a SqlError it throws is shown and the list stays closed.
    std::function<QStringList()> fill;

    void showPopup() override;
    // Refills the list as a drop-down does, keeping the typed text.
    bool refill();
};

} // namespace salon
