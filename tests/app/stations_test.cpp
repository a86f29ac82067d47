#include "app/app_session.h"
#include "app/database_copy.h"
#include "app/file_catalog.h"
#include "link/e2e_rig.h"
#include "link/link_fakes.h"
#include "link/link_session.h"
#include "store/query.h"
#include "store/received_rows_file.h"
#include "store/statements.h"
#include "store/store_error.h"
#include "support/pg_server.h"

#include <QDir>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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

// A station's received rows in the order of kind, archive and N, without their keys.
std::vector<QVariantMap> rowsOf(const store::Database& database, const QString& station) {
    QSqlQuery query(database.connection());
    query.prepare(QStringLiteral(
        "SELECT * FROM Data_Comm WHERE Station = ? ORDER BY DeviceListId, DeviceNArc, N"));
    query.addBindValue(station);
    std::vector<QVariantMap> rows;
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    while (query.next()) {
        QVariantMap row;
        for (int i = 0; i < query.record().count(); ++i)
            row.insert(query.record().fieldName(i).toLower(), query.value(i));
        row.remove(QStringLiteral("dataid"));
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> numbersOf(const std::vector<QVariantMap>& rows) {
    std::vector<int> numbers;
    for (const QVariantMap& row : rows)
        numbers.push_back(row.value(QStringLiteral("n")).toInt());
    return numbers;
}

// A press archive of the given size served by vlr-sim at 9600 baud.
QStringList pressArchive(int records, int seed) {
    return {QStringLiteral("--kind"), QStringLiteral("vtr"),    QStringLiteral("--records"),
            QString::number(records), QStringLiteral("--seed"), QString::number(seed),
            QStringLiteral("--baud"), QStringLiteral("9600")};
}

// The link as the desktop program builds it on the station's database and port settings,
// looking only at the station's own port (COM1: its instrument's pseudo-terminal).
std::unique_ptr<link::LinkSession> linkOf(Station& station, link::ExchangeView& view,
                                          const QString& device) {
    link::ComPortTable ports;
    ports[0] = device;
    auto session = std::make_unique<link::LinkSession>(station.session.database(), view,
                                                       station.session.settings().Ports,
                                                       link::namedPortsLookUp(ports));
    session->watchPorts();
    return session;
}

// Two stations of a lab read their own instruments into one server database at once, each
// saves its rows as a file the other sees, and the first closes regularly while the second is
// in the middle of its next read: the second's read completes whole, the first's received rows
// are gone and both saved files stay. A read the server's going away cuts short fails at once and
// keeps what it stored before.
TEST(StationsTest, TwoStationsReadAtOnceAndOneClosesWhileTheOtherReads) {
    constexpr int kFirstRecords = 40;
    constexpr int kSecondRecords = 80;  // still reading long after the first's close
    test::SimulatorProcess firstInstrument(pressArchive(kFirstRecords, 4));
    test::SimulatorProcess secondInstrument(pressArchive(kSecondRecords, 9));
    ASSERT_FALSE(firstInstrument.device().isEmpty());
    ASSERT_FALSE(secondInstrument.device().isEmpty());

    const QString url = test::PgServer::instance().createDatabase();
    auto first = std::make_unique<Station>();
    Station second;
    ASSERT_FALSE(first->session.start(first->work.path(), url));
    ASSERT_FALSE(second.session.start(second.work.path(), url));
    const QString firstStation = first->session.station();
    const QString secondStation = second.session.station();
    const store::Database& b = second.session.database();
    test::FakeExchangeView firstView;
    test::FakeExchangeView secondView;
    auto firstLink = linkOf(*first, firstView, firstInstrument.device());
    auto secondLink = linkOf(second, secondView, secondInstrument.device());

    // Both read to the end at the same time.
    const auto connected = [](const link::LinkSession& link) {
        return link.state() == link::ExchangeState::Connected;
    };
    ASSERT_TRUE(
        test::runUntil([&] { return connected(*firstLink) && connected(*secondLink); }, 60000));
    ASSERT_TRUE(firstLink->readArchive());
    ASSERT_TRUE(secondLink->readArchive());
    ASSERT_TRUE(test::runUntil(
        [&] { return !firstView.outcomes.empty() && !secondView.outcomes.empty(); }, 180000));
    EXPECT_EQ(firstView.outcomes[0].result, link::ReadResult::Complete);
    EXPECT_EQ(firstView.outcomes[0].received, kFirstRecords);
    EXPECT_EQ(firstView.outcomes[0].notStored, 0);
    EXPECT_EQ(secondView.outcomes[0].result, link::ReadResult::Complete);
    EXPECT_EQ(secondView.outcomes[0].received, kSecondRecords);
    EXPECT_EQ(secondView.outcomes[0].notStored, 0);
    const std::vector<QVariantMap> firstRows = rowsOf(b, firstStation);
    const std::vector<QVariantMap> secondRows = rowsOf(b, secondStation);
    EXPECT_EQ(numbersOf(firstRows), test::oneTo(kFirstRecords));
    EXPECT_EQ(numbersOf(secondRows), test::oneTo(kSecondRecords));

    // Both save their rows; each catalog lists both files and who saved them.
    const auto save = [](Station& station, const link::LinkSession& link, const QString& name) {
        return store::saveReceivedRows(station.session.database(), name,
                                       link.exchange().DeviceListId(),
                                       link.exchange().DeviceNumArc());
    };
    const auto firstFiles = save(*first, *firstLink, QStringLiteral("Пресс 1"));
    const auto secondFiles = save(second, *secondLink, QStringLiteral("Пресс 2"));
    ASSERT_EQ(firstFiles.size(), 1u);
    ASSERT_EQ(secondFiles.size(), 1u);
    EXPECT_EQ(firstFiles[0].rows, kFirstRecords);
    EXPECT_EQ(secondFiles[0].rows, kSecondRecords);
    const auto listedByFirst = FileCatalog(first->session.database()).savedFiles();
    ASSERT_TRUE(listedByFirst);
    ASSERT_EQ(listedByFirst->size(), 2);
    EXPECT_EQ(listedByFirst->at(0).fileName, QStringLiteral("Пресс 1"));
    EXPECT_EQ(listedByFirst->at(0).station, firstStation);
    EXPECT_EQ(listedByFirst->at(1).fileName, QStringLiteral("Пресс 2"));
    EXPECT_EQ(listedByFirst->at(1).station, secondStation);
    EXPECT_EQ(FileCatalog(b).savedFiles(), listedByFirst);

    // The second reads again; the first closes as the desktop program does (its link stops,
    // then the session cleans up) in the middle of that read.
    ASSERT_TRUE(secondLink->readArchive());
    ASSERT_TRUE(test::runUntil([&] { return secondLink->exchange().ReceivedTotal() >= 5; }));
    firstLink.reset();
    const CloseReport closed = first->session.close();
    EXPECT_TRUE(closed.performed);
    EXPECT_TRUE(closed.compaction.succeeded);
    first.reset();
    ASSERT_EQ(secondLink->state(), link::ExchangeState::Reading);

    ASSERT_TRUE(test::runUntil([&] { return secondView.outcomes.size() == 2; }, 180000));
    EXPECT_EQ(secondView.outcomes[1].result, link::ReadResult::Complete);
    EXPECT_EQ(secondView.outcomes[1].received, kSecondRecords);
    EXPECT_EQ(secondView.outcomes[1].notStored, 0);
    // The same archive read again: the same rows, each once; the first's rows are gone and both
    // saved files are whole.
    const std::vector<QVariantMap> secondRowsAgain = rowsOf(b, secondStation);
    EXPECT_EQ(numbersOf(secondRowsAgain), test::oneTo(kSecondRecords));
    EXPECT_TRUE(secondRowsAgain == secondRows) << "the second read stored other values";
    EXPECT_TRUE(rowsOf(b, firstStation).empty());
    EXPECT_EQ(rowsOnServer(b, QStringLiteral("SELECT count(*) FROM Data_Comm")), kSecondRecords);
    EXPECT_EQ(FileCatalog(b).savedFiles(), listedByFirst);
    EXPECT_EQ(rowsOnServer(b, QStringLiteral("SELECT count(*) FROM Data")),
              kFirstRecords + kSecondRecords);

    // The server goes away in the middle of the second's next read: the read ends at once as a
    // failed one, told once naming the server and why; the rows stored before stay, each once and
    // whole; the instrument stays connected. Once the server is back the instrument is identified
    // again and the next read is whole.
    test::PgServer& server = test::PgServer::instance();
    const size_t messagesBefore = secondView.messages.size();
    ASSERT_TRUE(secondLink->readArchive());
    ASSERT_TRUE(test::runUntil([&] { return secondLink->exchange().ReceivedTotal() >= 10; }));
    server.stop();
    const bool ended = test::runUntil([&] { return secondView.outcomes.size() == 3; }, 60000);
    const link::ExchangeState afterCut = secondLink->state();
    // While the server is away the instrument, found again, cannot be identified: the status bar
    // says why, with no box, and the search goes on.
    secondLink.reset();
    secondLink = linkOf(second, secondView, secondInstrument.device());
    const bool toldAway = test::runUntil(
        [&] { return secondView.panels[0].startsWith(QStringLiteral("Нет связи с базой")); },
        30000);
    server.start();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(toldAway);
    const link::ReadOutcome cut = secondView.outcomes[2];
    EXPECT_EQ(cut.result, link::ReadResult::DatabaseLost);
    EXPECT_LT(cut.received, kSecondRecords);
    EXPECT_EQ(cut.notStored, 1);
    EXPECT_TRUE(cut.databaseFailure.startsWith(QStringLiteral("Нет связи с базой vlr_test_")))
        << cut.databaseFailure.toStdString();
    ASSERT_EQ(secondView.messages.size(), messagesBefore + 1);
    EXPECT_TRUE(secondView.messages.back().text.startsWith(cut.databaseFailure))
        << secondView.messages.back().text.toStdString();
    EXPECT_EQ(afterCut, link::ExchangeState::Connected);
    const int stored = cut.received - cut.notStored;
    EXPECT_GE(stored, 10);
    b.reconnectIfLost();
    const std::vector<QVariantMap> kept = rowsOf(b, secondStation);
    EXPECT_EQ(numbersOf(kept), test::oneTo(stored));
    ASSERT_LE(stored, static_cast<int>(secondRows.size()));
    EXPECT_TRUE(kept == std::vector<QVariantMap>(secondRows.begin(), secondRows.begin() + stored))
        << "the rows stored before the server went away changed";
    EXPECT_EQ(rowsOnServer(b, QStringLiteral("SELECT count(*) FROM Data")),
              kFirstRecords + kSecondRecords);

    ASSERT_TRUE(test::runUntil([&] { return connected(*secondLink); }, 60000));
    EXPECT_EQ(secondView.messages.size(), messagesBefore + 1);
    ASSERT_TRUE(secondLink->readArchive());
    ASSERT_TRUE(test::runUntil([&] { return secondView.outcomes.size() == 4; }, 180000));
    EXPECT_EQ(secondView.outcomes[3].result, link::ReadResult::Complete);
    EXPECT_EQ(secondView.outcomes[3].notStored, 0);
    EXPECT_TRUE(rowsOf(b, secondStation) == secondRows) << "the read after the server's return";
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
    // More records than a server takes in one statement, and a remainder.
    constexpr int kRecords = 450;
    receive(file, kRecords, 1);
    ASSERT_EQ(store::saveReceivedRows(file, QStringLiteral("Плиты"), 1, 1).at(0).rows, kRecords);
    ASSERT_EQ(store::saveReceivedRows(file, QStringLiteral("Балки"), 1, 1).at(0).rows, kRecords);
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
              2 * kRecords - 2);
    EXPECT_EQ(rowsOnServer(server, QStringLiteral("SELECT sum(N) FROM Data")),
              kRecords * (kRecords + 1));
    EXPECT_EQ(
        rowsOnServer(server, QStringLiteral("SELECT count(*) FROM Data WHERE Comment = 'трещина'")),
        2);

    // Again: the first file is there already, so nothing at all is copied.
    receive(file, 1, 1);
    ASSERT_EQ(store::saveReceivedRows(file, QStringLiteral("Новый"), 1, 1).size(), 1u);
    EXPECT_THROW(copySavedFiles(file, server), store::StoreError);
    EXPECT_EQ(rowsOnServer(server, QStringLiteral("SELECT count(*) FROM Catalog")), 2);
    EXPECT_EQ(rowsOnServer(server, QStringLiteral("SELECT count(*) FROM Data")), 2 * kRecords);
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
