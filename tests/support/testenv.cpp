#include "testenv.h"

#include "app/dm1frm.h"
#include "app/mainfrm.h"
#include "app/program.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/passwordhash.h"
#include "common/sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QTimer>
#include <QtTest>

namespace {

struct ModalAction {
    QString name; // empty: any modal window
    std::function<void(QWidget *)> fn;
};

QQueue<ModalAction> &modalQueue()
{
    static QQueue<ModalAction> q;
    return q;
}

// Modal windows an action is still working on; a window opened from inside an action is new.
QList<QPointer<QWidget>> &busyModals()
{
    static QList<QPointer<QWidget>> b;
    return b;
}

QTimer *modalTimer()
{
    static QTimer *t = [] {
        auto *timer = new QTimer(qApp);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            if (modalQueue().isEmpty()) {
                timer->stop();
                return;
            }
            QWidget *w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (busyModals().contains(w))
                return;
            if (!modalQueue().head().name.isEmpty() && w->objectName() != modalQueue().head().name)
                return;
            auto fn = modalQueue().dequeue().fn;
            busyModals().append(w);
            // Run outside the timer's slot, so the timer keeps serving modals the action opens.
            QTimer::singleShot(0, qApp, [fn, w = QPointer<QWidget>(w)] {
                fn(w);
                busyModals().removeAll(w);
                busyModals().removeAll(nullptr);
            });
        });
        return timer;
    }();
    return t;
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

void whenModal(std::function<void(QWidget *)> fn)
{
    modalQueue().enqueue({QString(), std::move(fn)});
    modalTimer()->start();
}

void whenModal(const QString &name, std::function<void(QWidget *)> fn)
{
    modalQueue().enqueue({name, std::move(fn)});
    modalTimer()->start();
}

bool modalQueueEmpty() { return modalQueue().isEmpty(); }
void clearModalQueue() { modalQueue().clear(); }

void fillLogin(QWidget *dialog, const QString &op, const QString &password)
{
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("cbusername"));
    auto *pw = dialog->findChild<QLineEdit *>(QStringLiteral("edtpassword"));
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("button1"));
    combo->setCurrentIndex(combo->findText(op));
    pw->setText(password);
    ok->click();
}

TestEnv::TestEnv()
{
    const QDir d(m_dir.path());
    for (const char *sub : {"database", "image", "backup"})
        d.mkpath(QLatin1String(sub));
    const QString starter = QStringLiteral(SALON_STARTER_FOLDER);
    if (!copyFile(starter + QStringLiteral("/database/database.db"), path(QStringLiteral("database/database.db"))))
        qFatal("cannot copy the starter database");
    copyFile(starter + QStringLiteral("/image/001.jpg"), path(QStringLiteral("image/001.jpg")));
    salon::setAppDir(m_dir.path());
    salon::setClock({});
    m_previous = salon::Dialogs::install(&dlg);
}

TestEnv::~TestEnv()
{
    stop();
    clearModalQueue();
    salon::Dialogs::install(m_previous);
    salon::setAppDir(QString());
    salon::setClock({});
}

QString TestEnv::path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }

bool TestEnv::connect()
{
    if (!DM1)
        DM1 = new TDM1();
    return DM1->connectTo(salon::databasePath());
}

bool TestEnv::start(const QString &op, const QString &password)
{
    whenModal([op, password](QWidget *w) { fillLogin(w, op, password); });
    const bool ok = startProgram();
    clearModalQueue();
    if (ok && MAIN && !keepStartReminder)
        MAIN->reminderTimer->stop();
    return ok;
}

void TestEnv::stop()
{
    endProgram();
}

QSqlDatabase TestEnv::db() const
{
    if (DM1 && DM1->isConnected())
        return DM1->db();
    const QString name = QStringLiteral("testenv_") + m_dir.path();
    QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                                  : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    d.setDatabaseName(path(QStringLiteral("database/database.db")));
    if (!d.isOpen())
        d.open();
    return d;
}

QVariant TestEnv::scalar(const QString &sql, const QVariantList &args) const { return salon::scalar(db(), sql, args); }

void TestEnv::exec(const QString &sql, const QVariantList &args) const { salon::run(db(), sql, args); }

int TestEnv::count(const QString &table) const
{
    return scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
}

void TestEnv::addOperator(const QString &no, const QString &name, const QString &password,
                          const QStringList &permissions) const
{
    exec(QStringLiteral("insert into 操作员(操作员,姓名,密码) values (?,?,?)"), {no, name, salon::hashPassword(password)});
    int xuhao = scalar(QStringLiteral("select coalesce(max(xuhao),0) from 权限清单")).toInt();
    for (const QString &p : permissions)
        exec(QStringLiteral("insert into 权限清单(xuhao,bianhao,quanxianming) values (?,?,?)"), {++xuhao, no, p});
}
