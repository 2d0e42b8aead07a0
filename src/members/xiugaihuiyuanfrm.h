// The dialog "修改会员信息": changes one member's data and points; card, balance and password stay.
#pragma once
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace salon {
class DropDownBox;
class MemberTypeBlock;
}

class Txiugaihuiyuan : public QDialog {
    Q_OBJECT
public:
    explicit Txiugaihuiyuan(QWidget *parent = nullptr);

    // The member to change; the member list sets it before showing the dialog.
    void setCard(const QString &card) { cardLabel->setText(card); }

    QLabel *cardLabel;
    QLineEdit *nameEdit;
    QLineEdit *pointsEdit;
    QLineEdit *idNumberEdit;
    QLineEdit *phoneEdit;
    salon::DropDownBox *addressBox;
    QComboBox *typeBox;
    QComboBox *serviceDiscountBox;
    QComboBox *goodsDiscountBox;
    QDateEdit *startDateEdit;
    QPushButton *memberTypesButton;
    QPushButton *saveButton;
    QPushButton *exitButton;

    void saveMember();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildMemberBox();
    void fill();
    void refuse(const QString &text, QWidget *focus);

    salon::MemberTypeBlock *m_types;
};

extern Txiugaihuiyuan *xiugaihuiyuan;
