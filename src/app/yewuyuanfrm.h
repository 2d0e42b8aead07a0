// The salesperson list: the names of table 业务员, with adding and deleting.
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

// Closes and reopens the list's dataset ADOQuery34 ("select * from 业务员") with every row fetched.
void reopenSalespersonList();

class Tyewuyuan : public QDialog {
    Q_OBJECT
public:
    explicit Tyewuyuan(QWidget *parent = nullptr);

    // The name in the row the operator sees as current; empty when there is none.
    QString currentName() const;

    QGroupBox *GroupBox1;
    QTableView *DBGridEh1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void headingClicked(int section);
    void keepCurrentRow();

    QSortFilterProxyModel *m_sorted;
    int m_wantedRow = 0; // the view row to make current after the dataset is reopened
};
