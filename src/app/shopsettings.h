// The shop and receipt settings: the keys of the settings file and the one row of table 小票.
#pragma once
#include <QSqlDatabase>
#include <QString>

// The values the dialog saves, in the order they are written to the settings file.
struct ShopSettings {
    QString shopName;   // 店铺名称
    QString slogan;     // 广告语
    QString background; // 背景
    QString tail;       // 小票尾
    QString copies;     // 份数
    QString port;       // 打印端口
    QString width;      // 宽度: "58", "76" or "120"
    QString preview;    // 预览: "是" or "否"
};

// The settings as this dialog reads them, each with the dialog's own default.
ShopSettings readShopSettings();
// Writes every key in order in one go, then shop name and tail into table 小票. When the table
// cannot be updated the file is put back as it was, so a failed save changes nothing.
bool saveShopSettings(const QSqlDatabase &db, const ShopSettings &s, QString *why = nullptr);
