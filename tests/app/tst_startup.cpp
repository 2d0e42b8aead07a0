// Start-up, login, permissions and the main window, driven through the real windows.
#include "app/dm1frm.h"
#include "app/loginfrm.h"
#include "app/mainfrm.h"
#include "app/permissions.h"
#include "common/inifile.h"
#include "testenv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void administratorGetsAllItems();
};

void TestStartup::administratorGetsAllItems()
{
    TestEnv env;
    QVERIFY(env.start());
    QVERIFY(MAIN->isVisible());
    for (const Permission &p : kPermissions)
        QVERIFY2(MAIN->menuItem(QLatin1String(p.item))->isEnabled(), p.name);
    QCOMPARE(MAIN->RzStatusPane1->text(), QStringLiteral("当前用户为:0001"));
    QCOMPARE(loginform->CurrentOperatorNo(), QStringLiteral("0001"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
