#include "app/app_session.h"
#include "app/database_copy.h"
#include "app/file_catalog.h"
#include "store/query.h"
#include "store/received_rows_file.h"
#include "store/statements.h"
#include "store/store_error.h"
#include "support/pg_server.h"

#include <QDir>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace vlr::app {
namespace {

// One station: its own settings folder, hence its own identity.
struct Station {
    Station()
        : store(std::make_unique<QSettings>(config.filePath(QStringLiteral("vlr.ini")),
                                            QSettings::IniFormat)),
          session(store) {}
    QTemporaryDir config;
    QTemporaryDir work;
    SettingsStore store;
    AppSession session;
};

void receive(const store::Database& database, int rows, int deviceListId) {
    for (int n = 1; n <= rows; ++n) {
        store::Query(database, store::ADOQuery_CommAdd())
            .set(QStringLiteral("PN"), n)
            .set(QStringLiteral("PDeviceListId"), deviceListId)
            .set(QStringLiteral("PF1"), 5204.7)
            .exec();
    }
}

int received(const store::Database& database, int deviceListId) {
    store::Query search(database, store::ADOQuery_CommSearch());
    QSqlQuery& rows = search.set(QStringLiteral("PDeviceListId"), deviceListId).open();
    int count = 0;
    while (rows.next())
        ++count;
    return count;
}

int rowsOnServer(const store::Database& database, const QString& sql) {
    QSqlQuery query(database.connection());
    return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
}

// Two stations on one server database: each keeps to its own received rows and unsaved files,
// both see every saved file and who saved it, a regular close and a crashed run clean up only
// their own station's rows, and the same settings cannot run twice.
TEST(StationsTest, TwoStationsShareSavedFilesAndKeepTheirOwnReceivedRows) {
    const QString url = test::PgServer::instance().createDatabase();
    auto first = std::make_unique<Station>();
    auto second = std::make_unique<Station>();
    ASSERT_FALSE(first->session.start(first->work.path(), url));
    ASSERT_FALSE(second->session.start(second->work.path(), url));
    ASSERT_NE(first->session.station(), second->session.station());
    const store::Database& a = first->session.database();
    const store::Database& b = second->session.database();
    ASSERT_TRUE(a.isServer());

    receive(a, 3, 1);
    receive(b, 5, 1);
    EXPECT_EQ(received(a, 1), 3);
    EXPECT_EQ(received(b, 1), 5);
    // A new read replaces only the reading station's rows of the kind.
    store::Query(a, store::ADOQuery_CommDelete()).set(QStringLiteral("PDeviceListId"), 1).exec();
    receive(a, 2, 1);
    EXPECT_EQ(received(a, 1), 2);
    EXPECT_EQ(received(b, 1), 5);

    ASSERT_EQ(store::saveReceivedRows(a, QStringLiteral("Опыт"), 1, 1).at(0).rows, 2);
    ASSERT_EQ(store::saveReceivedRows(b, QStringLiteral("Опыт"), 1, 1).at(0).rows, 5);
    const FileCatalog filesA(a);
    const FileCatalog filesB(b);
    ASSERT_TRUE(filesB.CreateCatalogFile(QStringLiteral("Таблица1"), false, 1));
    const auto listedByA = filesA.savedFiles();
    ASSERT_TRUE(listedByA);
    ASSERT_EQ(listedByA->size(), 2);
    EXPECT_EQ(listedByA->at(0).station, first->session.station());
    EXPECT_EQ(listedByA->at(1).station, second->session.station());
    EXPECT_EQ(filesB.savedFiles(), listedByA);
    // The copies hold the decimal the received single stands for.
    EXPECT_EQ(rowsOnServer(a, QStringLiteral("SELECT count(*) FROM Data WHERE F1 = 5204.7")), 7);

    // The same settings started again would delete the running station's rows: refused.
    {
        AppSession twin(first->store);
        const auto refused = twin.start(first->work.path(), url);
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->reason.contains(first->session.station()))
            << refused->reason.toStdString();
    }

    // The first closes regularly while the second still holds its rows.
    EXPECT_TRUE(first->session.close().compaction.succeeded);
    first.reset();
    EXPECT_EQ(received(b, 1), 5);
    EXPECT_EQ(rowsOnServer(b, QStringLiteral("SELECT count(*) FROM Data_Comm")), 5);
    EXPECT_EQ(rowsOnServer(b, QStringLiteral("SELECT count(*) FROM Catalog WHERE FileSaved=0")), 1);

    // A station that ends without its clean-up (a crash) loses its leftovers at its next start;
    // the other station's rows stay.
    auto third = std::make_unique<Station>();
    ASSERT_FALSE(third->session.start(third->work.path(), url));
    receive(third->session.database(), 4, 2);
    const QString secondConfig = second->config.path();
    second->config.setAutoRemove(false);
    second.reset();  // no close(): the rows stay as after a crash
    {
        SettingsStore again(std::make_unique<QSettings>(secondConfig + QStringLiteral("/vlr.ini"),
                                                        QSettings::IniFormat));
        AppSession restarted(again);
        QTemporaryDir work;
        ASSERT_FALSE(restarted.start(work.path(), url));
        EXPECT_EQ(received(restarted.database(), 1), 0);
        EXPECT_EQ(rowsOnServer(restarted.database(),
                               QStringLiteral("SELECT count(*) FROM Catalog WHERE FileSaved=0")),
                  0);
        EXPECT_EQ(received(third->session.database(), 2), 4);
        EXPECT_EQ(rowsOnServer(restarted.database(),
                               QStringLiteral("SELECT count(*) FROM Catalog WHERE FileSaved=1")),
                  2);
        restarted.close();
    }
    QDir(secondConfig).removeRecursively();
}

// A malformed URL, an unreachable server and a database of another program are each one clear
// message, and the other program's data stays as it was.
TEST(StationsTest, BadLocationsAreRefusedWithTheirReasonAndTouchNothing) {
    store::Database database;
    EXPECT_THROW(database.open(store::parseDatabaseLocation(
                     QStringLiteral("postgresql://user:secret@host/db"))),
                 store::StoreError);
    try {
        store::parseDatabaseLocation(QStringLiteral("postgresql://host:99999999/db"));
        ADD_FAILURE() << "a bad port passed";
    } catch (const store::StoreError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Неверный адрес базы данных")));
    }
    const QString missingSocket = QStringLiteral("postgresql:///db?host=/nonexistent-folder");
    try {
        database.open(store::parseDatabaseLocation(missingSocket));
        ADD_FAILURE() << "an unreachable server opened";
    } catch (const store::StoreError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Нет связи с базой db")))
            << error.what();
    }

    const QString url = test::PgServer::instance().createDatabase();
    {
        store::Database other;
        other.open(store::parseDatabaseLocation(url));
        QSqlQuery query(other.connection());
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE Data_Comm")));
        ASSERT_TRUE(
            query.exec(QStringLiteral("CREATE TABLE Data_Comm (DataId integer, Payload text)")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Data_Comm VALUES (1, 'чужое')")));
    }
    try {
        database.open(store::parseDatabaseLocation(url));
        ADD_FAILURE() << "a database of another program opened";
    } catch (const store::StoreError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Data_Comm"))) << error.what();
    }
    store::Database check;
    check.setStation(QStringLiteral("x"));
    EXPECT_THROW(check.open(store::parseDatabaseLocation(url)), store::StoreError);
    // Read without the program's checks: the other program's row is still there.
    {
        const store::DatabaseLocation location = store::parseDatabaseLocation(url);
        QSqlDatabase raw =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("raw"));
        raw.setHostName(location.host);
        raw.setUserName(location.user);
        raw.setDatabaseName(location.databaseName);
        ASSERT_TRUE(raw.open());
        QSqlQuery query(raw);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT Payload FROM Data_Comm")) && query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("чужое"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// A lab's history moves from a local file to a server whole: catalog rows, records, notes, in
// one transaction that a file already there refuses entirely.
TEST(StationsTest, SavedFilesCopyToAnotherDatabaseOnceAndWhole) {
    QTemporaryDir folder;
    store::Database file;
    file.open(folder.filePath(QStringLiteral("VelaronLink.mdb")));
    file.setStation(QStringLiteral("old-pc"));
    receive(file, 3, 1);
    ASSERT_EQ(store::saveReceivedRows(file, QStringLiteral("Плиты"), 1, 1).at(0).rows, 3);
    ASSERT_EQ(store::saveReceivedRows(file, QStringLiteral("Балки"), 1, 1).at(0).rows, 3);
    QSqlQuery note(file.connection());
    ASSERT_TRUE(note.exec(QStringLiteral("UPDATE Data SET Comment = 'трещина' WHERE N = 2")));

    store::Database server;
    server.open(store::parseDatabaseLocation(test::PgServer::instance().createDatabase()));
    EXPECT_EQ(copySavedFiles(file, server), 2);
    // Names, kinds, creation times and stations; the keys are the target's own.
    const auto withoutKeys = [](const store::Database& database) {
        QVector<CatalogEntry> entries = FileCatalog(database).savedFiles().value();
        for (CatalogEntry& entry : entries)
            entry.fileNameId = 0;
        return entries;
    };
    EXPECT_EQ(withoutKeys(server), withoutKeys(file));
    EXPECT_EQ(rowsOnServer(server, QStringLiteral("SELECT count(*) FROM Data WHERE F1 = 5204.7 "
                                                  "AND Comment IS NULL")),
              4);
    EXPECT_EQ(
        rowsOnServer(server, QStringLiteral("SELECT count(*) FROM Data WHERE Comment = 'трещина'")),
        2);

    // Again: the first file is there already, so nothing at all is copied.
    receive(file, 1, 1);
    ASSERT_EQ(store::saveReceivedRows(file, QStringLiteral("Новый"), 1, 1).size(), 1u);
    EXPECT_THROW(copySavedFiles(file, server), store::StoreError);
    EXPECT_EQ(rowsOnServer(server, QStringLiteral("SELECT count(*) FROM Catalog")), 2);
    EXPECT_EQ(rowsOnServer(server, QStringLiteral("SELECT count(*) FROM Data")), 6);
}

// A server that goes away mid-work: the statement fails naming the database and the reason, a
// transaction leaves nothing half done, and the first statement after the server's return
// connects again.
TEST(StationsTest, AServerThatGoesAwayFailsClearlyAndIsReconnectedAfter) {
    test::PgServer& server = test::PgServer::instance();
    store::Database database;
    database.open(store::parseDatabaseLocation(server.createDatabase()));
    database.setStation(QStringLiteral("press-1"));
    receive(database, 2, 1);

    server.stop();
    try {
        receive(database, 1, 1);
        ADD_FAILURE() << "a statement ran without a server";
    } catch (const store::StoreError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Нет связи с базой vlr_test_")))
            << error.what();
    }
    EXPECT_THROW(store::saveReceivedRows(database, QStringLiteral("Опыт"), 1, 1),
                 store::StoreError);
    server.start();

    ASSERT_EQ(store::saveReceivedRows(database, QStringLiteral("Опыт"), 1, 1).at(0).rows, 2);
    EXPECT_EQ(received(database, 1), 2);
}

}  // namespace
}  // namespace vlr::app
