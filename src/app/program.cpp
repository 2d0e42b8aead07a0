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
#include <QFile>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

DatabaseLock::~DatabaseLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<DatabaseLock> lockDatabase(const QString &dbPath)
{
    // Non-blocking, so a FIFO in the file's place cannot hold the start.
    const int fd = ::open(QFile::encodeName(dbPath).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::make_unique<DatabaseLock>();
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::make_unique<DatabaseLock>();
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<DatabaseLock>(fd);
}
