// The entries of a drop-down list that offers a column's values: read off the window's thread
// (common/listworker.h), held compactly (a column of a long history may hold hundreds of
// thousands of different values), and shown by the box as its model.
//
//   m_values = new salon::ValueList(this);
//   box->setModel(m_values);
//   m_values->read(db, "select distinct 服务项目 from 营业记录 order by 1", [box] { box->setCurrentIndex(0); });
#pragma once
#include <QAbstractListModel>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

namespace salon {

class ValueList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ValueList(QObject *parent = nullptr);

    // Reads the first column of sql's rows, each as a grid shows it, and then shows them and
    // calls then(); a read still going is forgotten. A failed read leaves the list empty.
    void read(const QSqlDatabase &db, const QString &sql, std::function<void()> then = {});
    bool isReading() const { return m_reading; }
    // Waits for the read going on, the window repainting under a busy cursor.
    void waitUntilRead();
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QString text(int row) const;

signals:
    void finished(); // a read has ended

private:
    struct Texts {
        std::vector<char16_t> pool;
        std::vector<quint32> start{0}; // text i is pool[start[i], start[i + 1])
    };
    void show(Texts texts);

    Texts m_texts;
    int m_generation = 0;
    bool m_reading = false;
};

} // namespace salon
