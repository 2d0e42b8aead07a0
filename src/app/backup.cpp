#include "app/backup.h"

#include "common/dates.h"
#include "common/passwordhash.h"
#include "common/safefile.h"
#include "common/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace salon {
namespace {

// A copy is only as safe as its bytes on disk: flush the file (or folder entry) itself.
void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary copy and whatever SQLite may have made beside it while writing it.
void removeTemp(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A copy that has not been written to for this long belongs to no running backup.
constexpr int kStaleAfterSeconds = 600;

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// An empty file beside target under a name of its own; VACUUM INTO accepts an empty file.
// Empty, with the reason in *error, when the folder takes no file.
QString makeTempBeside(const QString &target, const QString &prefix, QString *error)
{
    const QString dir = QFileInfo(target).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (error)
            *error = QStringLiteral("文件夹“%1”不存在").arg(native(dir));
        return QString();
    }
    QTemporaryFile tmp(dir + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
        if (error)
            *error = QStringLiteral("无法在文件夹“%1”中写入：%2").arg(native(dir), tmp.errorString());
        return QString();
    }
    const QString name = tmp.fileName();
    tmp.close();
    return name;
}

// The schema objects of a database by kind: name -> its CREATE statement with the blanks folded.
// SQLite's own tables (sqlite_sequence, sqlite_stat1) and the indexes of UNIQUE constraints,
// which their table's statement already names, are left out.
struct Schema {
    QMap<QString, QString> tables, indexes, triggers, views;
};

Schema schemaOf(const QSqlDatabase &db)
{
    Schema s;
    QSqlQuery q = run(db, QStringLiteral("select type, name, sql from sqlite_master where name not like 'sqlite\\_%' escape '\\'"));
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        const QString sql = q.value(2).toString().simplified();
        if (type == QLatin1String("table"))
            s.tables.insert(name, sql);
        else if (type == QLatin1String("index"))
            s.indexes.insert(name, sql);
        else if (type == QLatin1String("trigger"))
            s.triggers.insert(name, sql);
        else
            s.views.insert(name, sql);
    }
    return s;
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList cols;
    QSqlQuery q = run(db, QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

int checkCounter = 0;

// Opens path read-only under its own connection name for the life of the object.
class ReadOnlyDatabase {
public:
    explicit ReadOnlyDatabase(const QString &path)
        : m_name(QStringLiteral("restore_check_%1").arg(++checkCounter))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_open = db.open();
    }
    ~ReadOnlyDatabase()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
};

// A backup is taken only when its schema is the program's own, as the live database has it:
// the same tables with the same statements (columns, types, defaults, constraints), no trigger,
// no view, and indexes that are the live ones. A backup made before an index was added lacks it
// and is still taken; the index is listed in missingIndexes, to be made on the copy.
bool checkCandidate(const QSqlDatabase &live, const QSqlDatabase &candidate, QStringList *missingIndexes,
                    QString *reason)
{
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    try {
        {
            QSqlQuery q = run(candidate, QStringLiteral("PRAGMA integrity_check"));
            if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
                return refuse(QStringLiteral("完整性检查未通过：%1")
                                  .arg(q.value(0).toString().section(QLatin1Char('\n'), 0, 0).left(200)));
        }
        const Schema ours = schemaOf(live);
        const Schema theirs = schemaOf(candidate);
        if (!theirs.triggers.isEmpty())
            return refuse(QStringLiteral("含有触发器“%1”").arg(theirs.triggers.firstKey()));
        if (!theirs.views.isEmpty())
            return refuse(QStringLiteral("含有视图“%1”").arg(theirs.views.firstKey()));
        for (auto it = ours.tables.cbegin(); it != ours.tables.cend(); ++it) {
            if (!theirs.tables.contains(it.key()))
                return refuse(QStringLiteral("缺少表“%1”").arg(it.key()));
            if (theirs.tables.value(it.key()) == it.value())
                continue;
            const QStringList cols = columnsOf(candidate, it.key());
            for (const QString &c : columnsOf(live, it.key()))
                if (!cols.contains(c))
                    return refuse(QStringLiteral("表“%1”缺少列“%2”").arg(it.key(), c));
            return refuse(QStringLiteral("表“%1”的结构与本系统的不同").arg(it.key()));
        }
        for (auto it = theirs.tables.cbegin(); it != theirs.tables.cend(); ++it)
            if (!ours.tables.contains(it.key()))
                return refuse(QStringLiteral("多出表“%1”").arg(it.key()));
        for (auto it = theirs.indexes.cbegin(); it != theirs.indexes.cend(); ++it)
            if (ours.indexes.value(it.key()) != it.value())
                return refuse(QStringLiteral("索引“%1”与本系统的不同").arg(it.key()));
        if (missingIndexes) {
            missingIndexes->clear();
            for (auto it = ours.indexes.cbegin(); it != ours.indexes.cend(); ++it)
                if (!theirs.indexes.contains(it.key()))
                    *missingIndexes << it.value();
        }
    } catch (const SqlError &e) {
        return refuse(e.text());
    }
    return true;
}

// Makes the indexes an older backup lacks on the staged copy of it.
bool addIndexes(const QString &path, const QStringList &statements, QString *error)
{
    if (statements.isEmpty())
        return true;
    const QString name = QStringLiteral("restore_index_%1").arg(++checkCounter);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        try {
            if (!db.open())
                throw SqlError(db.lastError().text());
            Transaction t(db);
            for (const QString &sql : statements)
                run(db, sql);
            t.commit();
        } catch (const SqlError &e) {
            ok = false;
            if (error)
                *error = e.text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Opens db again with the settings of the program's connection, for callers without a data module.
void reopenDirectly(QSqlDatabase &db)
{
    if (db.isOpen() || !db.open())
        return;
    try {
        run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        run(db, QStringLiteral("PRAGMA synchronous=FULL"));
    } catch (const SqlError &) {
    }
}

} // namespace

void removeStaleTemporaries(const QString &folder, int idleSeconds)
{
    static const QRegularExpression ours(QStringLiteral(
        "^\\.(backup|restore)-[A-Za-z0-9]{6}(-journal|-wal|-shm)?$|^\\.(export|myini)-[A-Za-z0-9]{6}\\.tmp$"));
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral(".backup-*"), QStringLiteral(".restore-*"), QStringLiteral(".export-*"), QStringLiteral(".myini-*")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &fi : entries) {
        if (!ours.match(fi.fileName()).hasMatch())
            continue;
        if (idleSeconds > 0 && fi.lastModified().secsTo(now) < idleSeconds)
            continue;
        QFile::remove(fi.absoluteFilePath());
    }
}

bool backupDatabase(const QSqlDatabase &db, const QString &target, QString *error)
{
    removeStaleTemporaries(QFileInfo(target).absolutePath(), kStaleAfterSeconds);
    const QString tmp = makeTempBeside(target, QStringLiteral(".backup-"), error);
    if (tmp.isEmpty())
        return false;
    // A connection of its own: the program's connection may hold a list's query half read,
    // which would stop VACUUM; in WAL mode this one sees every committed row just the same.
    try {
        ReadOnlyDatabase source(db.databaseName());
        if (!source.isOpen())
            throw SqlError(source.db().lastError().text());
        run(source.db(), QStringLiteral("VACUUM INTO ?"), {tmp});
    } catch (const SqlError &e) {
        removeTemp(tmp);
        if (error)
            *error = e.text();
        return false;
    }
    syncPath(tmp);
    if (!renameOver(tmp, target)) {
        const QString why = systemError(errno);
        removeTemp(tmp);
        if (error)
            *error = QStringLiteral("无法替换“%1”：%2").arg(native(target), why);
        return false;
    }
    syncPath(QFileInfo(target).absolutePath());
    return true;
}

bool keepCopyOf(const QSqlDatabase &db, const QString &what, QString *kept, QString *error)
{
    const QString base = QFileInfo(db.databaseName()).absoluteFilePath() + QStringLiteral(".before-") + what +
                         QLatin1Char('-') + now().toString(QStringLiteral("yyyy-MM-dd-hhmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    if (!backupDatabase(db, name, error))
        return false;
    if (kept)
        *kept = name;
    return true;
}

RestoreResult restoreDatabase(QSqlDatabase db, const QString &source, QString *keptCopy, QString *error,
                              const std::function<bool()> &reopen)
{
    auto reopenAfterFailure = [&db, &reopen] {
        if (reopen)
            reopen();
        else
            reopenDirectly(db);
    };
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return RestoreResult::Failed;
    };
    const QString dbPath = QFileInfo(db.databaseName()).absoluteFilePath();
    if (!QFileInfo(source).isFile()) {
        if (error)
            *error = QStringLiteral("“%1”不是文件").arg(QDir::toNativeSeparators(source));
        return RestoreResult::NotADatabase;
    }

    removeStaleTemporaries(QFileInfo(dbPath).absolutePath(), kStaleAfterSeconds);
    // Check the chosen file read-only, then take a consistent copy of it beside the database,
    // so the file that goes in place is the one that was checked.
    QString why;
    const QString staged = makeTempBeside(dbPath, QStringLiteral(".restore-"), &why);
    if (staged.isEmpty())
        return fail(why);
    QStringList missingIndexes;
    {
        ReadOnlyDatabase candidate(source);
        if (!candidate.isOpen() || !checkCandidate(db, candidate.db(), &missingIndexes, error)) {
            removeTemp(staged);
            return RestoreResult::NotADatabase;
        }
        try {
            run(candidate.db(), QStringLiteral("VACUUM INTO ?"), {staged});
        } catch (const SqlError &e) {
            removeTemp(staged);
            return fail(e.text());
        }
    }
    if (!addIndexes(staged, missingIndexes, &why)) {
        removeTemp(staged);
        return fail(why);
    }
    syncPath(staged);

    // Keep the database that is about to be replaced.
    QString kept;
    if (!keepCopyOf(db, QStringLiteral("restore"), &kept, &why)) {
        removeTemp(staged);
        return fail(why);
    }
    if (keptCopy)
        *keptCopy = kept;

    // Close the connection so that no write-ahead log of the old file is left to be
    // replayed onto the new one.
    try {
        run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const SqlError &) {
    }
    db.close();
    for (const char *side : {"-wal", "-shm"}) {
        const QString f = dbPath + QLatin1String(side);
        if (QFileInfo::exists(f) && std::remove(QFile::encodeName(f).constData()) != 0) {
            why = QStringLiteral("无法删除“%1”：%2").arg(native(f), systemError(errno));
            removeTemp(staged);
            reopenAfterFailure();
            return fail(why);
        }
    }
    if (!renameOver(staged, dbPath)) {
        why = QStringLiteral("无法替换“%1”：%2").arg(native(dbPath), systemError(errno));
        removeTemp(staged);
        reopenAfterFailure();
        return fail(why);
    }
    QFile::setPermissions(dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    syncPath(QFileInfo(dbPath).absolutePath());
    return RestoreResult::Restored;
}

void initialiseData(const QSqlDatabase &db, QString *keptCopy)
{
    static const char *const emptied[] = {
        "流水记录", "会员类型", "业务员",   "商品管理", "商品入库记录", "商品销售记录",
        "原料管理", "原料进货记录", "原料支出记录", "充值记录", "挂失记录", "服务项目",
        "会员信息", "会员刷卡记录", "营业记录", "操作员",   "权限清单",
    };
    QString kept, why;
    if (!keepCopyOf(db, QStringLiteral("init"), &kept, &why))
        throw SqlError(QStringLiteral("无法保留初始化前的数据库副本，数据未作任何改动。\n") + why);
    if (keptCopy)
        *keptCopy = kept;

    // A settings table that lost its one row gets it back.
    auto setOrInsert = [&db](const char *update, const char *insert, const QVariantList &args) {
        if (run(db, QString::fromUtf8(update), args).numRowsAffected() == 0)
            run(db, QString::fromUtf8(insert), args);
    };
    Transaction t(db);
    setOrInsert("update 积分比例 set 积分比例=?", "insert into 积分比例(积分比例) values(?)", {1});
    for (const char *table : emptied)
        run(db, QStringLiteral("delete from %1").arg(QString::fromUtf8(table)));
    run(db, QStringLiteral("insert into 操作员(操作员,姓名,密码) values('0001','系统管理员',?)"),
        {hashPassword(QString())});
    setOrInsert("update 小票 set 店铺=?,票尾=?", "insert into 小票(店铺,票尾) values(?,?)",
                {QStringLiteral("Quenmar美容美发店"), QStringLiteral("谢谢惠顾！")});
    setOrInsert("update 允许欠款 set 允许欠款=?", "insert into 允许欠款(允许欠款) values(?)", {QStringLiteral("是")});
    t.commit();
}

} // namespace salon
