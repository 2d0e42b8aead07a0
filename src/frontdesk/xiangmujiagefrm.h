// The window "服务项目/价格设置": the service price list, with new items entered in a grid.
#pragma once
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QSqlDatabase>
#include <QVariant>
#include <QWidget>

namespace salon {
class DataGrid;
class EntryGrid;
}

struct NewServiceItem {
    QString name;
    double price = 0;
};

// True when the price list holds an item of exactly this name.
bool serviceItemExists(const QSqlDatabase &db, const QString &name);
// Adds the items in one transaction: all of them or none. Throws SqlError, also for a negative price.
void addServiceItems(const QSqlDatabase &db, const QList<NewServiceItem> &items);
// Renames and reprices one item in one transaction. Throws SqlError, also for a negative price
// and when no item of the old name is left.
void updateServiceItem(const QSqlDatabase &db, const QString &oldName, const QString &newName, double price);

// The list's dataset ADOQuery4: opened with a statement, reopened with the one it holds.
void openServiceItemList(const QString &from, const QVariantList &args = {});
void reopenServiceItemList();

class Txiangmujiage : public QWidget {
    Q_OBJECT
public:
    explicit Txiangmujiage(QWidget *parent = nullptr);

    QGroupBox *newItemsBox;           // 新增服务项目/价格
    salon::EntryGrid *newItemsGrid;
    QGroupBox *listBox;           // 全部服务项目/价格列表
    salon::DataGrid *itemGrid;
    QGroupBox *filterBox;           // 检索服务项目
    QLineEdit *filterEdit;               // the filter
    QPushButton *saveButton;           // 保存
    QPushButton *closeButton;           // 退出
    QPushButton *editButton;           // 修改
    QPushButton *deleteButton;           // 删除
    QPushButton *showAllButton;           // 显示全部

protected:
    void showEvent(QShowEvent *e) override;

private:
    void loadList();
    void filterItems();
    void saveNewItems();
    void editItem();
    void deleteItem();
    void showAllItems();
    void openList(const QString &from, const QVariantList &args = {});

    bool m_shown = false;
};
