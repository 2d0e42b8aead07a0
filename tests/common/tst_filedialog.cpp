// The program's file dialogs list a folder without opening any file in it: SQLite keeps its locks
// on a database there and on its -shm, however the folder comes to be listed. And they still do
// what Qt's own getOpenFileName and getSaveFileName did.
#include "common/dialogs.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using salon::Dialogs;

namespace {

// This process's POSIX locks on path's file, as /proc/locks lists them; reading that list opens
// no file of the folder.
int locksOn(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    const QByteArray id = QString::asprintf("%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                                            static_cast<unsigned long>(st.st_ino))
                              .toLatin1();
    QFile list(QStringLiteral("/proc/locks"));
    if (!list.open(QIODevice::ReadOnly))
        return -1;
    int n = 0;
    // "1: POSIX  ADVISORY  READ 4242 fd:01:1234 128 128"; a waiter's line has "->" in second place.
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 8 && f[1] == "POSIX" && f[4].toLongLong() == ::getpid() && f[5] == id)
            ++n;
    }
    return n;
}

// A database in WAL mode held open by a connection that has read it, so SQLite holds a lock on
// the file and one on its -shm as long as it lives.
class HeldDatabase {
public:
    explicit HeldDatabase(const QString &file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK)
            m_ok = sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; create table t(x); insert into t values (1);"
                                      " select count(*) from t;",
                                nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldDatabase() { sqlite3_close(m_db); }
    HeldDatabase(const HeldDatabase &) = delete;
    HeldDatabase &operator=(const HeldDatabase &) = delete;
    bool ok() const { return m_ok; }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
};

QFileDialog *fileDialog(QWidget *w)
{
    auto *dialog = qobject_cast<QFileDialog *>(w);
    if (!dialog)
        QTest::qFail("the modal window is no QFileDialog", __FILE__, __LINE__);
    return dialog;
}

// Folder's path typed into the dialog's name box, the completer listing it; then waits until the
// dialog's model has all files of folder with their types (each asked of the icon provider) and
// gives anything still queued its turn before cancelling.
void browse(QWidget *w, const QString &folder, int files)
{
    QFileDialog *dialog = fileDialog(w);
    if (!dialog)
        return;
    auto *model = dialog->findChild<QFileSystemModel *>();
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!model || !nameEdit) {
        dialog->reject();
        QFAIL("not Qt's widget file dialog");
    }
    nameEdit->setFocus();
    nameEdit->clear();
    QTest::keyClicks(nameEdit, folder + QLatin1Char('/'));
    const bool listed = QTest::qWaitFor([&] {
        const QModelIndex parent = model->index(folder);
        if (model->rowCount(parent) < files)
            return false;
        for (int row = 0; row < model->rowCount(parent); ++row)
            if (model->type(model->index(row, 0, parent)).isEmpty())
                return false;
        return true;
    }, 10000);
    QTest::qWait(300);
    dialog->reject();
    QVERIFY2(listed, qPrintable(QStringLiteral("%1 never listed with its types").arg(folder)));
}

} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listingKeepsSqliteLocks_data();
    void listingKeepsSqliteLocks();
    void asQtsOwnDialogs_data();
    void asQtsOwnDialogs();

private:
    QTemporaryDir m_settings;
};

void TestFileDialog::initTestCase()
{
    // Qt keeps the dialogs' last folder and history in the user's settings: here, not in $HOME.
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void TestFileDialog::listingKeepsSqliteLocks_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("start"); // "folder", "file" (the database's name offered), "elsewhere", "remembered"
    QTest::newRow("open on the folder") << false << QStringLiteral("folder");
    QTest::newRow("save offering database.db") << true << QStringLiteral("file");
    QTest::newRow("save elsewhere, the folder typed") << true << QStringLiteral("elsewhere");
    QTest::newRow("open on the folder Qt remembers") << false << QStringLiteral("remembered");
}

void TestFileDialog::listingKeepsSqliteLocks()
{
    QFETCH(bool, save);
    QFETCH(QString, start);
    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("database"));
    const QString elsewhere = top.filePath(QStringLiteral("backup"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    const QString filter = QStringLiteral("所有文件 (*)");

    if (start == QLatin1String("remembered")) {
        // A dialog on the folder before the database is there; Qt goes back to it next time.
        whenModal([](QWidget *w) {
            if (QFileDialog *dialog = fileDialog(w))
                dialog->reject();
        });
        Dialogs::qt().openFileName(nullptr, QStringLiteral("打开"), folder, filter);
        QVERIFY(modalQueueEmpty());
    }

    const QString file = QDir(folder).filePath(QStringLiteral("database.db"));
    HeldDatabase held(file);
    QVERIFY(held.ok());
    const QString shm = file + QStringLiteral("-shm");
    QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
    const int fileLocks = locksOn(file);
    const int shmLocks = locksOn(shm);
    QVERIFY2(fileLocks > 0 && shmLocks > 0, qPrintable(QStringLiteral("%1 %2").arg(fileLocks).arg(shmLocks)));

    const QString dir = start == QLatin1String("folder")      ? folder
                        : start == QLatin1String("file")      ? file
                        : start == QLatin1String("elsewhere") ? QDir(elsewhere).filePath(QStringLiteral("导出.xls"))
                                                              : QString();
    whenModal([folder](QWidget *w) { browse(w, folder, 3); });
    QString chosen;
    if (save) {
        QString selected = filter;
        chosen = Dialogs::qt().saveFileName(nullptr, QStringLiteral("数据备份"), dir, filter, &selected);
    } else {
        chosen = Dialogs::qt().openFileName(nullptr, QStringLiteral("数据恢复"), dir, filter);
    }
    QVERIFY(modalQueueEmpty());
    QVERIFY(chosen.isEmpty());
    QCOMPARE(QStringLiteral("%1 %2").arg(locksOn(file)).arg(locksOn(shm)),
             QStringLiteral("%1 %2").arg(fileLocks).arg(shmLocks));
}

void TestFileDialog::asQtsOwnDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("offered");    // the name in dir, "" for the folder alone
    QTest::addColumn<QString>("preselected"); // the filter asked for
    QTest::addColumn<QString>("picked");     // the filter chosen in the dialog ("" keeps it)
    QTest::addColumn<QString>("typed");      // the name typed: an existing file
    QTest::newRow("数据备份 over an existing file, unasked")
        << true << QStringLiteral("备份1") << QStringLiteral("所有文件 (*)") << QStringLiteral("备份文件 (*.bak)")
        << QStringLiteral("old.bak");
    QTest::newRow("数据恢复") << false << QString() << QString() << QString() << QStringLiteral("old.bak");
}

void TestFileDialog::asQtsOwnDialogs()
{
    QFETCH(bool, save);
    QFETCH(QString, offered);
    QFETCH(QString, preselected);
    QFETCH(QString, picked);
    QFETCH(QString, typed);
    QTemporaryDir folder;
    writeFile(folder.filePath(typed), "bytes");
    const QString filter = QStringLiteral("备份文件 (*.bak);;所有文件 (*)");
    const QString caption = save ? QStringLiteral("数据备份") : QStringLiteral("数据恢复");
    const QString dir = offered.isEmpty() ? folder.path() : folder.filePath(offered);

    whenModal([&](QWidget *w) {
        QFileDialog *dialog = fileDialog(w);
        if (!dialog)
            return;
        const auto shown = [&] {
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->windowTitle(), caption);
            QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            QCOMPARE(dialog->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            QCOMPARE(dialog->testOption(QFileDialog::DontConfirmOverwrite), save);
            QCOMPARE(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
            QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(), offered);
            QCOMPARE(dialog->nameFilters(), filter.split(QStringLiteral(";;")));
            QCOMPARE(dialog->selectedNameFilter(), preselected.isEmpty() ? dialog->nameFilters().first() : preselected);
        };
        shown();
        if (QTest::currentTestFailed()) {
            dialog->reject();
            return;
        }
        if (!picked.isEmpty())
            dialog->selectNameFilter(picked);
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(typed);
        // An existing file on a save: no question comes (the program asks its own).
        static_cast<QDialog *>(dialog)->accept();
    });
    QString selected = preselected;
    const QString chosen = save ? Dialogs::qt().saveFileName(nullptr, caption, dir, filter, &selected)
                                : Dialogs::qt().openFileName(nullptr, caption, dir, filter);
    QVERIFY(modalQueueEmpty());
    QCOMPARE(chosen, QDir(folder.path()).filePath(typed));
    if (save)
        QCOMPARE(selected, picked);
}

QTEST_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
