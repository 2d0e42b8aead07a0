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
#include <QFileInfo>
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
    if (m_pathFd >= 0)
        ::close(m_pathFd);
}

namespace {

enum class Taken { Held, Busy, Unavailable };

Taken takeLock(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return Taken::Held;
    return errno == EWOULDBLOCK ? Taken::Busy : Taken::Unavailable;
}

// The lock on the path of the database: on a lock file beside it that is never removed, so no
// two copies can ever hold locks on two different files of that name. *fd is the held lock file.
Taken lockPath(const QString &dbPath, int *fd)
{
    *fd = -1;
    QString real = QFileInfo(dbPath).canonicalFilePath();
    if (real.isEmpty())
        real = QFileInfo(dbPath).absoluteFilePath();
    const QByteArray name = QFile::encodeName(real + QStringLiteral("-lock"));
    // A lock file renamed or removed between its opening and its lock is looked up again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int f = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0600);
        if (f < 0) // a folder the copy cannot write in: an existing lock file is enough to lock
            f = ::open(name.constData(), O_RDONLY | flags);
        if (f < 0)
            return Taken::Unavailable;
        struct stat held, named;
        if (::fstat(f, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(f);
            return Taken::Unavailable;
        }
        const Taken t = takeLock(f);
        if (t != Taken::Held) {
            ::close(f);
            return t;
        }
        if (::stat(name.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            *fd = f;
            return Taken::Held;
        }
        ::close(f);
    }
    return Taken::Unavailable;
}

} // namespace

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
    int pathFd = -1;
    if (lockPath(dbPath, &pathFd) == Taken::Busy) {
        ::close(fd);
        return nullptr;
    }
    switch (takeLock(fd)) {
    case Taken::Held:
        return std::make_unique<DatabaseLock>(pathFd);
    case Taken::Busy:
        ::close(fd);
        if (pathFd >= 0)
            ::close(pathFd);
        return nullptr;
    case Taken::Unavailable:
        break;
    }
    // As before: a file that takes no lock still lets the copy go on.
    return std::make_unique<DatabaseLock>(pathFd);
}
