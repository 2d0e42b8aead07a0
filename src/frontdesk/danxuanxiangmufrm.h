// The picker "选择服务项目": the checkout's list of service items to choose one from.
#pragma once
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

class Tdanxuanxiangmu : public QDialog {
    Q_OBJECT
public:
    explicit Tdanxuanxiangmu(QWidget *parent = nullptr);

    // The picked item's 服务项目 and 价格 as text; both empty when nothing was picked.
    const QString &pickedItemName() const { return m_name; }
    const QString &pickedItemPrice() const { return m_price; }

    QGroupBox *listGroup;
    QListWidget *itemList;
    QLineEdit *filterEdit;
    QPushButton *showAllButton;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Fills the list from the price list, items containing filter (all when empty), by name.
    void fillList(const QString &filter);
    void pick(QListWidgetItem *item);

    QString m_name;
    QString m_price;
};

extern Tdanxuanxiangmu *danxuanxiangmu;
