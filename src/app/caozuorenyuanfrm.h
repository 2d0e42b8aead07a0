// The operator list "操作人员设置": operators (never the administrator) and the selected one's permissions.
#pragma once
#include <QString>

// Runs the operator list's dataset ADOQuery888 again; the add and modify windows call it after a save.
void reopenOperatorList();
