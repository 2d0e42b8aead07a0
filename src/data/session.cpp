/*
 * Keeps the logged-in operator for the whole run and guards the administrator-only actions. The
 * single Session is reached through instance(). logIn and logOut overwrite both the operator
 * number and the password, then emit operatorChanged with the new number, which is empty after
 * logOut. allowedForAdministrator checks isAdministrator() against the current operator. When the
 * check fails it shows the refusal text and title that belong to the action.
 */
#include "data/session.h"

#include "common/dialogs.h"

namespace salon {

Session &Session::instance()
{
    // A function-local static is built on the first call, and every later call returns that same
    // object.
    static Session session;
    return session;
}

void Session::logIn(const QString &operatorNo, const QString &password)
{
    m_operatorNo = operatorNo;
    m_password = password;
    emit operatorChanged(m_operatorNo);
}

void Session::logOut()
{
    m_operatorNo.clear();
    m_password.clear();
    emit operatorChanged(m_operatorNo);
}

QString administratorOnlyText(AdminAction action)
{
    switch (action) {
    case AdminAction::Delete:
        return QStringLiteral("只有系统管理员有删除权限！请用系统管理员身份登陆后进行删除操作！");
    case AdminAction::Modify:
        return QStringLiteral("只有系统管理员有修改权限！请用系统管理员身份登陆后进行修改操作！");
    case AdminAction::Setting:
        return QStringLiteral("只有系统管理员有设置权限！请用系统管理员身份登陆后进行设置！");
    case AdminAction::CardPasswordRead:
        return QStringLiteral("对不起！只有系统管理员有此权限！");
    }
    // This is reached only when action holds a value outside the four enumerators, and it gives an
    // empty text.
    return {};
}

QString administratorOnlyTitle(AdminAction action)
{
    // A refused card password read is titled 错误, while the other three refusals are titled 提示.
    return action == AdminAction::CardPasswordRead ? QStringLiteral("错误") : QStringLiteral("提示");
}

bool allowedForAdministrator(QWidget *parent, AdminAction action)
{
    if (isAdministrator())
        return true;
    error(parent, administratorOnlyText(action), administratorOnlyTitle(action));
    return false;
}

} // namespace salon
