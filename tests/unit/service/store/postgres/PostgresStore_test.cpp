#include "store/postgres/PostgresStore.h"

#include "store/StoreError.h"
#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresSchema.h"
#include "support/PostgresDatabase.h"
#include "support/PostgresServer.h"
#include "trail/AuditTrail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace monitorservice {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Somebody else at the database.
void run(const test::PostgresDatabase& database, const std::string& statement)
{
    const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(database.url().c_str()),
                                                                  PQfinish);
    const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), statement.c_str()),
                                                               PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    ASSERT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(connection.get());
}

// As when the server is started anew; returns when they are gone.
void endConnections(const test::PostgresDatabase& database)
{
    run(database, "SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity WHERE "
                  "datname = current_database() AND pid <> pg_backend_pid()");
}

StoreOptions creating()
{
    StoreOptions options;
    options.createIfMissing = true;
    options.patience = std::chrono::minutes(1);
    return options;
}

std::string refusal(const std::string& url)
{
    try {
        PostgresStore store(url, creating());
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), StoreFailure::CannotOpen);
        return error.what();
    }
    return "opened";
}

// The failure that the action ends with.
template <typename Action>
std::optional<StoreFailure> failureOf(const Action& action)
{
    try {
        action();
    } catch (const StoreError& error) {
        return error.failure();
    }
    return std::nullopt;
}

void waitFor(const std::function<bool()>& condition)
{
    while (!condition()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(PostgresStore, DatabaseIsSetUpOnceAndKnownFromThenOn)
{
    const test::PostgresDatabase database;
    EXPECT_FALSE(PostgresStore::exists(database.url()));
    EXPECT_EQ(refusal(database.url()), "opened");
    EXPECT_TRUE(PostgresStore::exists(database.url()));
    EXPECT_TRUE(PostgresStore(database.url()).read()->projects().list().empty());
}

TEST(PostgresStore, DatabaseOfAnotherApplicationIsRefusedAndLeftAlone)
{
    const test::PostgresDatabase database;
    run(database, "CREATE TABLE payrolls (id integer)");
    EXPECT_THAT(refusal(database.url()), HasSubstr("it is a database of another application"));
    EXPECT_FALSE(PostgresStore::exists(database.url()));
}

TEST(PostgresStore, DataOfALaterServiceAreRefused)
{
    const test::PostgresDatabase database;
    EXPECT_EQ(refusal(database.url()), "opened");
    run(database, "UPDATE monitor_state SET value = '99' WHERE key = 'version'");
    EXPECT_THAT(refusal(database.url()), HasSubstr("has data of version 99, written by a later"));
}

TEST(PostgresStore, MessagesNameTheDatabaseAndNoPassword)
{
    const std::string message =
        refusal("postgresql://ada:secret@127.0.0.1:1/site?connect_timeout=2&password=hidden");
    EXPECT_THAT(message, AllOf(HasSubstr("cannot open postgresql://127.0.0.1:1/site: "),
                               Not(HasSubstr("secret")), Not(HasSubstr("hidden"))));
    EXPECT_THAT(refusal("postgresql://ada:secret@host:port/"), Not(HasSubstr("secret")));
    EXPECT_THAT(refusal("postgresql://ada:secret@/data?host=/nonexistent"),
                AllOf(HasSubstr("/data"), Not(HasSubstr("secret"))));
    EXPECT_EQ(PostgresStore::nameOf("postgresql://ada:secret@db.example:5433/site"),
              "postgresql://db.example:5433/site");
}

// As while it waits for its turn to make the tables: its transaction has begun, and it has seen that there
// are none.
TEST(PostgresStore, TablesThatAnotherServiceMakesMeanwhileAreSeen)
{
    const test::PostgresDatabase database;
    PostgresConnection connection(database.url());
    EXPECT_FALSE(isSetUp(connection));
    connection.execute("BEGIN");
    PostgresConnection(database.url()).execute("CREATE TABLE monitor_state (key text, value text)");
    EXPECT_TRUE(isSetUp(connection));
}

TEST(PostgresStore, IsReadyWhileItsDatabaseTakesWritesAndHasTheRightTables)
{
    const test::PostgresDatabase database;
    PostgresStore store(database.url(), creating());
    EXPECT_NO_THROW(store.checkReady());
    const auto setReadOnly = [&database](const char* value) {
        run(database, std::string("DO $$ BEGIN EXECUTE 'ALTER DATABASE ' || current_database() || "
                                  "' SET default_transaction_read_only = ") +
                          value + "'; END $$");
    };
    setReadOnly("on");
    endConnections(database);
    EXPECT_EQ(failureOf([&store] { store.checkReady(); }), StoreFailure::Unreachable);
    PostgresStore readOnly(database.url() + "&target_session_attrs=any", creating());
    EXPECT_EQ(failureOf([&readOnly] { readOnly.checkReady(); }), StoreFailure::NotWritable);
    EXPECT_EQ(failureOf([&readOnly] { readOnly.write(); }), StoreFailure::NotWritable);
    EXPECT_TRUE(readOnly.read()->categories().list().empty());
    run(database, "BEGIN READ WRITE; UPDATE monitor_state SET value = '99' WHERE key = 'version'; COMMIT");
    run(database, "BEGIN READ WRITE; DO $$ BEGIN EXECUTE 'ALTER DATABASE ' || current_database() || "
                  "' RESET default_transaction_read_only'; END $$; COMMIT");
    EXPECT_EQ(failureOf([&store] { store.checkReady(); }), StoreFailure::CannotOpen);
    EXPECT_EQ(failureOf([&store] { store.write(); }), StoreFailure::NotWritable);
    run(database,
        "UPDATE monitor_state SET value = '" + std::to_string(knownVersion()) + "' WHERE key = 'version'");
    EXPECT_NO_THROW(store.checkReady());
}

TEST(PostgresStore, IdentifiersOfTheFirstVersionAreFollowed)
{
    const test::PostgresDatabase database;
    const std::string last = "fff000000000000000000007"; // later than any clock
    EXPECT_EQ(refusal(database.url()), "opened");
    run(database, "DROP TABLE last_identifiers; UPDATE monitor_state SET value = '1' WHERE key = 'version'; "
                  "INSERT INTO monitor_state (key, value) VALUES ('turn', ''), ('lastIdentifier', '" +
                      last + "')");
    PostgresStore store(database.url(), creating());
    EXPECT_EQ(store.read()->lastIdentifier(), last);
    EXPECT_GT(store.write()->newIdentifier(), last);
    EXPECT_GT(store.write(Claim{{{{"c", "s"}}}})->newIdentifier(), last);
}

// A service of the first version has a row for its turn.
TEST(PostgresStore, WhoWritesIsWaitedForBeforeTheVersionChanges)
{
    const test::PostgresDatabase database;
    EXPECT_EQ(refusal(database.url()), "opened");
    run(database, "DROP TABLE last_identifiers; UPDATE monitor_state SET value = '1' WHERE key = 'version'; "
                  "INSERT INTO monitor_state (key, value) VALUES ('turn', ''), ('lastIdentifier', '')");
    PostgresConnection earlier(database.url());
    earlier.execute("BEGIN; SELECT 1 FROM monitor_state WHERE key = 'turn' FOR UPDATE");
    auto opening = std::async(std::launch::async, [&] { return refusal(database.url()); });
    EXPECT_EQ(opening.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    earlier.execute("UPDATE monitor_state SET value = 'fff000000000000000000007' "
                    "WHERE key = 'lastIdentifier'; COMMIT");
    EXPECT_EQ(opening.get(), "opened");
    EXPECT_EQ(PostgresStore(database.url()).read()->lastIdentifier(), "fff000000000000000000007");
}

// It is the first one that the address names.
TEST(PostgresStore, FormerPrimaryThatComesBackIsNotUsed)
{
    test::PostgresServer primary;
    const test::PostgresServer standby = primary.standby();
    const std::string both =
        "postgresql:///postgres?host=" + primary.folder() + "," + standby.folder() + "&user=postgres";
    PostgresStore store(both, creating());
    const auto add = [](Store& to, const char* category) {
        const auto session = to.write();
        session->categories().add(category);
        session->commit();
    };
    const auto contains = [&store](const char* category) {
        return store.read()->categories().contains(category);
    };
    add(store, "before");
    PostgresConnection promoting(standby.url("postgres") + "&target_session_attrs=any");
    waitFor([&promoting] {
        return promoting.run("SELECT 1 FROM pg_class WHERE relname = 'categories'").rows() > 0 &&
               !promoting.run("SELECT 1 FROM categories").isEmpty();
    });
    primary.kill();
    EXPECT_TRUE(promoting.run("SELECT pg_promote()").boolean(0, 0));
    waitFor([&contains] { return failureOf([&contains] { contains("before"); }) == std::nullopt; });
    add(store, "after");
    primary.start();
    promoting.execute("SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity WHERE "
                      "usename = 'postgres' AND backend_type = 'client backend' AND pid <> pg_backend_pid()");
    EXPECT_EQ(failureOf([&contains] { contains("after"); }), StoreFailure::Unreachable);
    EXPECT_EQ(failureOf([&] { add(store, "lost"); }), StoreFailure::Unreachable);
    EXPECT_EQ(failureOf([&store] { store.checkReady(); }), StoreFailure::Unreachable);
    primary.kill();
    EXPECT_TRUE(contains("before"));
    EXPECT_TRUE(contains("after"));
}

class OpenPostgresStore : public ::testing::Test
{
protected:
    void addCategory(const std::string& name)
    {
        const auto session = store.write();
        session->categories().add(name);
        session->commit();
    }

    static void addChange(Session& session, const std::string& name)
    {
        Change change;
        change.action = "test";
        change.name = name;
        record(session, change);
    }

    // More than come from the database at once.
    void addManyCells()
    {
        const auto session = store.write();
        session->projects().insert({"p", "Pit", "UTC", 1});
        session->categories().add("Settlement");
        for (int i = 0; i < 2000; ++i) {
            const std::string id = "c" + std::to_string(i);
            session->documents(DocumentKind::Cell)
                .insert("p", id,
                        R"({"_id":")" + id +
                            R"(","projectId":"p","name":"Tower","category":"Settlement","createdAt":)"
                            R"("2015-12-21T06:30:00.123Z","createdBy":"Ada","updatedAt":)"
                            R"("2015-12-21T06:30:00.123Z","updatedBy":"Ada"})");
        }
        session->commit();
    }

    test::PostgresDatabase database;
    PostgresStore store{database.url(), creating()};
};

TEST_F(OpenPostgresStore, ConnectionsThatWereLostWhileTheyWaitedAreReplaced)
{
    {
        const auto one = store.read();
        const auto other = store.read();
        one->categories().list();
    }
    endConnections(database);
    EXPECT_FALSE(store.read()->categories().contains("Settlement"));
    endConnections(database);
    addCategory("Settlement");
    EXPECT_TRUE(store.read()->categories().contains("Settlement"));
}

TEST_F(OpenPostgresStore, LostConnectionEndsItsSessionAlone)
{
    {
        const auto session = store.write();
        session->categories().add("Lost");
        endConnections(database);
        const auto add = [&session] {
            session->categories().add("Settlement");
        };
        EXPECT_EQ(failureOf(add), StoreFailure::Unreachable);
        EXPECT_EQ(failureOf(add), StoreFailure::Unreachable);
    }
    addCategory("Settlement");
    EXPECT_THAT(store.read()->categories().list(), ElementsAre("Settlement"));
}

TEST_F(OpenPostgresStore, ConnectionLostBeforeTheCommitIsAFailureOfTheCommit)
{
    {
        const auto session = store.write();
        session->categories().add("Lost");
        endConnections(database);
        EXPECT_EQ(failureOf([&session] { session->commit(); }), StoreFailure::Unreachable);
    }
    EXPECT_FALSE(store.read()->categories().contains("Lost"));
}

TEST_F(OpenPostgresStore, TurnOfALostConnectionIsFreeForOtherProcesses)
{
    const auto session = store.write();
    endConnections(database);
    PostgresStore other(database.url(), creating());
    const auto next = other.write();
    next->categories().add("Settlement");
    next->commit();
    EXPECT_EQ(failureOf([&session] { session->categories().list(); }), StoreFailure::Unreachable);
}

TEST_F(OpenPostgresStore, DeliveriesForDifferentTargetsGoSideBySide)
{
    PostgresStore other(database.url(), creating());
    const auto one = store.write(Claim{{{{"c", "1"}}}});
    const auto beside = store.write(Claim{{{{"c", "2"}}}});
    const auto ofAnotherService = other.write(Claim{{{{"c", "3"}, {"c", "4"}}}});
    addChange(*one, "of one");
    addChange(*beside, "beside");
    addChange(*ofAnotherService, "of another service");
    ofAnotherService->commit();
    one->commit();
    beside->commit();
    DocumentQuery query;
    query.everyProject = true;
    EXPECT_EQ(store.read()->documents(DocumentKind::Change).count(query), 3U);
}

// The number of transactions of this process alone.
TEST_F(OpenPostgresStore, FourOfOneProcessWriteAtOnce)
{
    StoreOptions impatient = creating();
    impatient.patience = std::chrono::milliseconds(20);
    PostgresStore own(database.url(), impatient);
    std::vector<std::unique_ptr<Session>> writing;
    for (int i = 0; i < 4; ++i) {
        writing.push_back(own.write(Claim{{{{"c", std::to_string(i)}}}}));
    }
    EXPECT_EQ(failureOf([&own] { own.write(Claim{{{{"c", "4"}}}}); }), StoreFailure::Busy);
    EXPECT_EQ(failureOf([this] { store.write(Claim{{{{"c", "4"}}}}); }), std::nullopt);
    writing.pop_back();
    EXPECT_EQ(failureOf([&own] { own.write(Claim{{{{"c", "4"}}}}); }), std::nullopt);
}

TEST_F(OpenPostgresStore, ConnectionLostDuringAVisitEndsTheVisit)
{
    addManyCells();
    const auto session = store.read();
    DocumentQuery query;
    query.project = "p";
    int seen = 0;
    const auto visit = [&] {
        session->documents(DocumentKind::Cell).visit(query, [&](std::string_view /*document*/) {
            if (++seen == 1) {
                endConnections(database);
            }
        });
    };
    EXPECT_EQ(failureOf(visit), StoreFailure::Unreachable);
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 2000);
    EXPECT_EQ(store.read()->documents(DocumentKind::Cell).count(query), 2000U);
}

TEST_F(OpenPostgresStore, SessionThatHasFailedIsNotCommitted)
{
    {
        const auto session = store.write();
        session->categories().add("Settlement");
        EXPECT_EQ(failureOf([&session] {
                      session->grants().add({"g", "none", "p", {}, Right::Read, 1});
                  }),
                  StoreFailure::Conflict);
        EXPECT_EQ(failureOf([&session] { session->commit(); }), StoreFailure::Internal);
    }
    EXPECT_FALSE(store.read()->categories().contains("Settlement"));
}

TEST_F(OpenPostgresStore, TextWithNulIsRefusedAsNoColumnCanHoldIt)
{
    const auto session = store.write();
    EXPECT_EQ(failureOf([&] { session->categories().add(std::string("a\0b", 3)); }), StoreFailure::Conflict);
}

} // namespace
} // namespace monitorservice
