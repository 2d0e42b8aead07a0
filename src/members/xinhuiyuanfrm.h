// The member list "会员卡档案管理": members with a quick filter, their edit and deletion, and the points ratio.
#pragma once
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace salon { class DataGrid; }

class Txinhuiyuan : public QWidget {
    Q_OBJECT
public:
    explicit Txinhuiyuan(QWidget *parent = nullptr);

    QPushButton *addButton;        // 新增会员
    QPushButton *editButton;       // 修改会员
    QPushButton *deleteButton;     // 删除会员
    QPushButton *exchangeButton;   // 积分兑换
    QPushButton *exportButton;     // EXCEL
    QPushButton *exitButton;
    QLineEdit *ratioEdit;          // money spent per point
    QPushButton *ratioButton;      // 确定
    QComboBox *filterFieldBox;
    QLineEdit *filterEdit;
    salon::DataGrid *memberGrid;
    QAction *exchangeItem;         // the grid's pop-up item 积分兑换

    void editMember();
    void deleteMember();
    void setPointsRatio();

    QSize sizeHint() const override;

private:
    QWidget *buildNavigation();
    QWidget *buildRatioBox();
    QWidget *buildFilterBox();
    QWidget *buildMemberList();
    void connectActions();
    void prepare();
    void filterMembers();
    void exchangePoints();
    void exportList();
};
