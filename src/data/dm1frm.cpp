#include "data/dm1frm.h"

#include "common/datagrid.h"
#include "common/databasefile.h"
#include "common/sql.h"
#include "data/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <iterator>

TDM1 *DM1 = nullptr;

namespace {
int connectionCounter = 0;
}

TDM1::TDM1(QObject *parent)
    : QObject(parent), m_connection(QStringLiteral("ADOConnection1_%1").arg(++connectionCounter))
{
    setObjectName(QStringLiteral("DM1"));
}

TDM1::~TDM1() { disconnect(); }

namespace {

// The checks and settings every opening of the connection gets: a database of this program,
// written ahead to its log and synced fully.
bool prepareConnection(QSqlDatabase &db)
{
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral("select count(*) from 操作员")) && q.next()
                    && q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (ok) // saves stop once this file is deleted, moved or replaced under the program
        salon::watchDatabaseFile(db);
    return ok;
}

} // namespace

bool TDM1::connectTo(const QString &path)
{
    disconnect();
    // SQLite would create a missing file; this program only opens the one it was given.
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        return false;
    {
        // Before the opening, and only when it differs: a change of the file's mode is a change of
        // its change time, which a copy already running on the file would look into.
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if ((fi.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)) != ownerOnly)
            QFile::setPermissions(path, ownerOnly);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        const bool ok = db.open() && prepareConnection(db);
        if (ok) {
            salon::addMissingIndexes(db);
            return true;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    return false;
}

bool TDM1::reopen()
{
    if (!QSqlDatabase::contains(m_connection))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!QFileInfo(db.databaseName()).isFile())
        return false;
    db.close();
    if (!db.open() || !prepareConnection(db)) {
        db.close();
        return false;
    }
    // The lists open in windows read from the connection that was closed: run them again.
    for (salon::ListDataset *m : std::as_const(m_datasets)) {
        if (m->query().isEmpty())
            continue;
        try {
            salon::openDataset(m, db, m->query());
        } catch (const salon::SqlError &) {
            m->close();
        }
    }
    return true;
}

void TDM1::disconnect()
{
    qDeleteAll(m_datasets);
    m_datasets.clear();
    if (QSqlDatabase::contains(m_connection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            // SQLite copies the log into the file at the closing only when a last look proves it
            // the program's own, not into whatever file is at the path now.
            salon::releaseDatabaseFile(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool TDM1::isConnected() const
{
    return QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase TDM1::db() const { return QSqlDatabase::database(m_connection, false); }

namespace {
QString formName(Dataset which)
{
    static const int numbers[] = {3,  4,  5,  6,  7,  11, 13, 14, 15, 20, 22, 23, 26, 27, 28, 29, 30, 31,
                                  33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 888};
    static_assert(std::size(numbers) == size_t(Dataset::Operators) + 1);
    return QStringLiteral("ADOQuery%1").arg(numbers[size_t(which)]);
}
}

salon::ListDataset *TDM1::dataset(Dataset which)
{
    salon::ListDataset *&m = m_datasets[which];
    if (!m) {
        m = new salon::ListDataset(this);
        m->setObjectName(formName(which));
    }
    return m;
}
