#include "common/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>

#include <atomic>
#include <sys/stat.h>

namespace salon {

namespace {

// Atomic, so a statement run on another thread (a list read in the background) is no data race.
std::atomic<int> failAt{0}; // statements left until the injected failure; 0: none armed
std::atomic<int> counted{0};

// Counts one statement; throws the injected failure when it is the one armed.
void countStatement()
{
    ++counted;
    int left = failAt.load();
    while (left > 0 && !failAt.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1)
        throw SqlError(kInjectedFailure);
}

// The file each watched connection opened, by connection name.
struct OpenedFile {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
};
QMutex watchedMutex;
QHash<QString, OpenedFile> watched;

bool statFile(const QString &path, dev_t *device, ino_t *inode)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *device = st.st_dev;
    *inode = st.st_ino;
    return true;
}

// Throws when db is watched and its path no longer names the file it opened. The open file keeps
// its inode alive, so a new file under the name can never carry the same one.
void checkDatabaseFile(const QSqlDatabase &db)
{
    OpenedFile opened;
    {
        QMutexLocker lock(&watchedMutex);
        const auto it = watched.constFind(db.connectionName());
        if (it == watched.cend())
            return;
        opened = *it;
    }
    dev_t device;
    ino_t inode;
    if (!statFile(opened.path, &device, &inode) || device != opened.device || inode != opened.inode)
        throw SqlError(databaseFileMovedMessage(opened.path));
}

bool isWrite(const QString &sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete|replace|create|drop|alter)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}

} // namespace

void watchDatabaseFile(const QSqlDatabase &db)
{
    OpenedFile opened;
    opened.path = QFileInfo(db.databaseName()).absoluteFilePath();
    const bool found = statFile(opened.path, &opened.device, &opened.inode);
    QMutexLocker lock(&watchedMutex);
    // Connections that are gone need no watching.
    for (auto it = watched.begin(); it != watched.end();)
        it = QSqlDatabase::contains(it.key()) ? std::next(it) : watched.erase(it);
    if (found)
        watched.insert(db.connectionName(), opened);
    else
        watched.remove(db.connectionName());
}

QString databaseFileMovedMessage(const QString &path)
{
    return QStringLiteral("数据库文件“%1”已被删除、移动或替换，本次操作没有保存！\n请退出本程序，再重新运行。")
        .arg(QDir::toNativeSeparators(path));
}

void failStatement(int n)
{
    failAt = n > 0 ? n : 0;
    counted = 0;
}

bool injectedFailurePending() { return failAt > 0; }

int statementsCounted() { return counted; }

QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    if (isWrite(sql))
        checkDatabaseFile(db);
    countStatement();
    for (const QVariant &a : args)
        if (a.typeId() == QMetaType::QString && !static_cast<const QString *>(a.constData())->isValidUtf16())
            throw SqlError(kUnstorableText);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw SqlError(q.lastError().text());
    for (const QVariant &a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw SqlError(q.lastError().text());
    return q;
}

QString exactSumSql(const QString &expression)
{
    // Scaled, an amount of up to four decimals is a whole number or within a hair of one
    // (0.07 * 10000 = 700.0000000000001); whole numbers add in a double without loss, so the scaled
    // sum is within a hair of the exact one, and rounding it once gives that. (Rounding every term
    // instead costs the footers half as much again as the bare sum.)
    return QStringLiteral("(round(sum((%1)*10000))/10000.0)").arg(expression);
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    QSqlQuery q = run(db, sql, args);
    return q.next() ? q.value(0) : QVariant();
}

QString scalarText(const QSqlDatabase &db, const QString &sql, const QVariantList &args)
{
    const QVariant v = scalar(db, sql, args);
    return v.isNull() ? QString() : v.toString();
}

namespace {
// Open transactions by connection name; connections are used on one thread each.
QHash<QString, int> &openTransactions()
{
    static thread_local QHash<QString, int> open;
    return open;
}
} // namespace

bool inTransaction(const QSqlDatabase &db) { return openTransactions().value(db.connectionName()) > 0; }

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    checkDatabaseFile(m_db);
    countStatement();
    if (!m_db.transaction())
        throw SqlError(m_db.lastError().text());
    m_open = true;
    ++openTransactions()[m_db.connectionName()];
}

Transaction::~Transaction()
{
    if (m_open) {
        m_db.rollback();
        --openTransactions()[m_db.connectionName()];
    }
}

void Transaction::commit()
{
    // A commit that fails leaves m_open set: the destructor rolls back.
    countStatement();
    if (!m_db.commit())
        throw SqlError(m_db.lastError().text());
    m_open = false;
    --openTransactions()[m_db.connectionName()];
}

} // namespace salon
