// The dialog "会员积分兑换历史记录": the points journal with a field filter and a date range; lives
// for the whole run.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace salon { class DataGrid; }

class Txiangxijilu : public QDialog {
    Q_OBJECT
public:
    explicit Txiangxijilu(QWidget *parent = nullptr);

    QDateEdit *fromDate;
    QDateEdit *toDate;
    QComboBox *fieldBox;       // the column the filter text is looked for in
    QLineEdit *filterEdit;
    QCheckBox *allDatesBox;    // 查询全部日期
    QCheckBox *allFieldsBox;   // 查询全部其他条件
    QPushButton *searchButton;
    QPushButton *exportButton;
    QPushButton *exitButton;
    salon::DataGrid *journalList;

    // 开始查询: lists 流水记录 under the conditions the check boxes switch on.
    void searchJournal();
    void exportList();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QLayout *buildConditions();
    QWidget *buildJournalList();
    // Every showing starts from all rows: today in both dates, both boxes ticked.
    void resetConditions();
};

extern Txiangxijilu *xiangxijilu;
