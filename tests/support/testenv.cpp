#include "testenv.h"

#include "data/dm1frm.h"
#include "app/mainfrm.h"
#include "app/program.h"
#include "common/appfolder.h"
#include "common/dates.h"
#include "common/passwordhash.h"
#include "common/sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QScreen>
#include <QThread>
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

// The watchdog: a modal window that nothing drives any more ends by itself with a failure, so a
// broken test fails in seconds instead of waiting for CTest's timeout. A window counts as
// unattended when no queued action is working on it and either the test has already failed (a
// check inside an action returned early) or it has stayed so for kUnattendedMs.
constexpr int kUnattendedMs = 3000;

struct Watch {
    QPointer<QWidget> window;
    QElapsedTimer since;
};

Watch &watch()
{
    static Watch w;
    return w;
}

// Ends w's modal loop whatever its own handlers would say (a locked screen refuses to close).
void endModal(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w))
        d->QDialog::done(QDialog::Rejected);
    else
        w->hide();
}

void checkModals()
{
    // Only a window whose own event loop runs; a test that shows a modal window without exec()
    // drives it itself.
    QWidget *w = QThread::currentThread()->loopLevel() > 0 ? QApplication::activeModalWidget() : nullptr;
    if (!w || !w->isVisible() || busyModals().contains(w)) {
        watch().window = nullptr;
        return;
    }
    QString why;
    if (QTest::currentTestFailed()) {
        why = QStringLiteral("the test failed while it was open");
    } else if (watch().window != w) {
        watch().window = w;
        watch().since.start();
        return;
    } else if (watch().since.elapsed() < kUnattendedMs) {
        return;
    } else {
        why = QStringLiteral("no action ended it within %1 ms (whenModal queue: %2 left)")
                  .arg(kUnattendedMs)
                  .arg(modalQueue().size());
    }
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    watch().window = nullptr;
    if (!QTest::currentTestFailed())
        QTest::qFail(qPrintable(QStringLiteral("modal window \"%1\" (%2) closed by the test harness: %3")
                                    .arg(name, w->windowTitle(), why)),
                     __FILE__, __LINE__);
    endModal(w);
}

QTimer *watchdog()
{
    static QTimer *t = [] {
        auto *timer = new QTimer(qApp);
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, checkModals);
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
    watchdog()->start();
}

void whenModal(const QString &name, std::function<void(QWidget *)> fn)
{
    modalQueue().enqueue({name, std::move(fn)});
    modalTimer()->start();
    watchdog()->start();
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
    watchdog()->start();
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
    whenModal([this, op, password](QWidget *w) {
        fillLogin(w, op, password);
        // A refused login would leave the dialog waiting for another try: fail at once instead.
        if (w && w->isVisible()) {
            if (!QTest::currentTestFailed())
                QTest::qFail(qPrintable(QStringLiteral("the login as %1 was refused: %2")
                                            .arg(op, dlg.texts().join(QStringLiteral(" / ")))),
                             __FILE__, __LINE__);
            endModal(w);
        }
    });
    const bool ok = startProgram();
    clearModalQueue();
    if (ok && MAIN && !keepStartReminder)
        MAIN->reminderTimer->stop();
    // The window system lays the maximised main window out on the screen a moment later; child
    // windows are placed in the client area it then has. A screen that never gives it the whole
    // screen leaves it as it is.
    if (ok && MAIN)
        (void)QTest::qWaitFor([] { return MAIN->frameGeometry() == MAIN->screen()->availableGeometry(); }, 1000);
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

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
