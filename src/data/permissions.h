// The 33 permission names, each guarding one menu item of the main window, in look-up order.
#pragma once
#include <QSqlDatabase>
#include <QString>
#include <array>

struct Permission {
    const char *name;   // the text stored in 权限清单.quanxianming
    const char *item;   // objectName of the guarded menu item
};

extern const std::array<Permission, 33> kPermissions;

inline const QString kAdministrator = QStringLiteral("0001");

// True when operatorNo holds the named permission; the administrator holds all.
bool hasPermission(const QSqlDatabase &db, const QString &operatorNo, const QString &name);
