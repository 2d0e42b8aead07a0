// The window "服务项目/价格设置": the service price list, with new items entered in a grid.
#pragma once
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVariantList>
#include <QWidget>

namespace salon {
class DataGrid;
class EntryGrid;
}

class Txiangmujiage : public QWidget {
    Q_OBJECT
public:
    explicit Txiangmujiage(QWidget *parent = nullptr);

    // The size the child frame opens with: as wide as the layout asks, the grids a good height.
    QSize sizeHint() const override { return QSize(QWidget::sizeHint().width(), 560); }

    QGroupBox *newItemsBox;      // 新增服务项目/价格
    salon::EntryGrid *newItemsGrid;
    QGroupBox *listBox;          // 全部服务项目/价格列表
    salon::DataGrid *itemGrid;
    QGroupBox *filterBox;        // 检索服务项目
    QLineEdit *filterEdit;       // the filter
    QPushButton *saveButton;     // 保存
    QPushButton *closeButton;    // 退出
    QPushButton *editButton;     // 修改
    QPushButton *deleteButton;   // 删除
    QPushButton *showAllButton;  // 显示全部

private:
    void loadList();
    void filterItems();
    void saveNewItems();
    void editItem();
    void deleteItem();
    void showAllItems();
    // Opens the list on its source and condition, and again on the ones it holds.
    void openList(const QString &from, const QVariantList &args = {});
    void reopenList();

    QString m_listFrom;
    QVariantList m_listArgs;
};
