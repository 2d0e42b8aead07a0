// The data module: the one database connection and the shared datasets of the windows.
#pragma once
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQueryModel>

class TDM1 : public QObject {
    Q_OBJECT
public:
    explicit TDM1(QObject *parent = nullptr);
    ~TDM1() override;

    // Opens ADOConnection1 on an existing database file of this program; false otherwise.
    bool connectTo(const QString &path);
    void disconnect();
    bool isConnected() const;
    QSqlDatabase db() const;

    // A shared dataset under its name ("ADOQuery7"), created when a window first asks for it.
    QSqlQueryModel *dataset(const QString &name);

private:
    QString m_connection;
    QHash<QString, QSqlQueryModel *> m_datasets;
};

extern TDM1 *DM1;
