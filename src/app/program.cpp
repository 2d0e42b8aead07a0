#include "app/program.h"

#include "data/dm1frm.h"
#include "app/loginfrm.h"
#include "data/session.h"
#include "app/mainfrm.h"
#include "app/xinyewufrm.h"
#include "app/xiugaicaozuoyuanfrm.h"
#include "frontdesk/danxuanxiangmufrm.h"
#include "frontdesk/mimafrm.h"
#include "frontdesk/shezhiqiankuanfrm.h"
#include "frontdesk/xiugaileixingfrm.h"
#include "members/duihuanfrm.h"
#include "members/kaleibiexiugaifrm.h"
#include "members/xiangxijilufrm.h"
#include "members/xiugaihuiyuanfrm.h"
#include "members/xinleibiefrm.h"
#include "stock/xiugaikucunfrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLockFile>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The dialogs that live for the whole run, created in this order after the main window:
// xiugaicaozuoyuan, xinyewu, xiugaihuiyuan, kaleibiexiugai, xiugaileixing, danxuanxiangmu,
// mima, xinleibie, shezhiqiankuan, duihuan, xiangxijilu, xiugaikucun.
void createLongLivedDialogs()
{
    xiugaicaozuoyuan = new Txiugaicaozuoyuan();
    xinyewu = new Txinyewu();
    xiugaihuiyuan = new Txiugaihuiyuan(MAIN);
    kaleibiexiugai = new Tkaleibiexiugai(MAIN);
    xiugaileixing = new Txiugaileixing(MAIN);
    danxuanxiangmu = new Tdanxuanxiangmu(MAIN);
    mima = new Tmima(MAIN);
    xinleibie = new Txinleibie(MAIN);
    shezhiqiankuan = new Tshezhiqiankuan(MAIN);
    duihuan = new Tduihuan(MAIN);
    xiangxijilu = new Txiangxijilu(MAIN);
    xiugaikucun = new Txiugaikucun(MAIN);
}

void destroyLongLivedDialogs()
{
    delete xiugaikucun;
    xiugaikucun = nullptr;
    delete xiangxijilu;
    xiangxijilu = nullptr;
    delete duihuan;
    duihuan = nullptr;
    delete shezhiqiankuan;
    shezhiqiankuan = nullptr;
    delete xinleibie;
    xinleibie = nullptr;
    delete mima;
    mima = nullptr;
    delete danxuanxiangmu;
    danxuanxiangmu = nullptr;
    delete xiugaileixing;
    xiugaileixing = nullptr;
    delete kaleibiexiugai;
    kaleibiexiugai = nullptr;
    delete xiugaihuiyuan;
    xiugaihuiyuan = nullptr;
    delete xinyewu;
    xinyewu = nullptr;
    delete xiugaicaozuoyuan;
    xiugaicaozuoyuan = nullptr;
}

} // namespace

void applyLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon));
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);
}

bool startProgram()
{
    DM1 = new TDM1();
    MAIN = new TMAIN();
    if (!MAIN->startUp())
        return false;
    createLongLivedDialogs();
    MAIN->showMaximized();
    return true;
}

void endProgram()
{
    destroyLongLivedDialogs();
    delete MAIN;
    MAIN = nullptr;
    delete loginform;
    loginform = nullptr;
    salon::Session::instance().logOut();
    delete DM1;
    DM1 = nullptr;
}

std::unique_ptr<QLockFile> lockDatabase(const QString &dbPath)
{
    const QFileInfo fi(dbPath);
    const QString real = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
    auto lock = std::make_unique<QLockFile>(real + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError)
        return nullptr;
    return lock;
}
