// The window "前台营业记录查询": business lines by filter, with export and the administrator's deletion.
#pragma once
#include <QString>
#include <QVariantList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

namespace salon {
class DataGrid;
class DropDownBox;
class ValueList;
}

class Tjiluchaxun : public QWidget {
    Q_OBJECT
public:
    explicit Tjiluchaxun(QWidget *parent = nullptr);

    QDateEdit *fromDate;
    QDateEdit *toDate;
    QCheckBox *allDatesBox;             // 查询全部日期
    QComboBox *columnBox;               // the column compared, from a fixed list
    salon::DropDownBox *valueBox;       // the value, offering the column's values
    QCheckBox *allColumnsBox;           // 显示全部其他条件
    QRadioButton *walkInChoice, *memberChoice, *allCustomersChoice;  // 付款方式
    QRadioButton *paidChoice, *unpaidChoice, *allStatesChoice;       // 欠款情况
    QPushButton *queryButton;
    QPushButton *exportButton;
    QPushButton *deleteButton;
    QPushButton *exitButton;
    salon::DataGrid *businessLines;

    // The size the child frame opens with; a smaller client area gets a smaller frame.
    QSize sizeHint() const override { return QSize(1100, 640); }

    // The columns offered for comparison, in order; 营业单号 is compared as a number.
    static const QStringList &filterColumns();

    void runQuery();
    void chooseColumn();
    void exportList();
    void deleteLine();

private:
    void openWindow();
    void readColumnValues();
    void openList(const QString &from, const QVariantList &args);

    salon::ValueList *m_values = nullptr; // the value box's entries
    QString m_lastFrom;
    QVariantList m_lastArgs;
};
