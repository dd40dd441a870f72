#include "store/postgres/PostgresStore.h"

#include "store/StoreError.h"
#include "support/PostgresDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>

namespace monitorservice {
namespace {

using ::testing::AllOf;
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

void loseConnections(const test::PostgresDatabase& database)
{
    run(database, "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE "
                  "datname = current_database() AND pid <> pg_backend_pid()");
}

StoreOptions creating()
{
    StoreOptions options;
    options.createIfMissing = true;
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

template <typename Action>
StoreFailure failureOf(const Action& action)
{
    try {
        action();
    } catch (const StoreError& error) {
        return error.failure();
    }
    ADD_FAILURE() << "nothing failed";
    return StoreFailure::Internal;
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
    EXPECT_EQ(PostgresStore::nameOf("postgresql://ada:secret@db.example:5433/site"),
              "postgresql://db.example:5433/site");
}

TEST(PostgresStore, ConnectionsThatWereLostAreReplaced)
{
    const test::PostgresDatabase database;
    PostgresStore store(database.url(), creating());
    {
        const auto session = store.write();
        session->categories().add("Settlement");
        session->commit();
    }
    for (int round = 0; round < 3; ++round) {
        {
            const auto one = store.read();
            const auto other = store.read();
        }
        loseConnections(database);
        EXPECT_TRUE(store.read()->categories().contains("Settlement"));
        loseConnections(database);
        const auto session = store.write();
        EXPECT_TRUE(session->categories().add(std::to_string(round)));
        session->commit();
    }
    EXPECT_EQ(store.read()->categories().list().size(), 4U);
}

TEST(PostgresStore, SessionWhoseConnectionIsLostHasWrittenNothing)
{
    const test::PostgresDatabase database;
    PostgresStore store(database.url(), creating());
    {
        const auto session = store.write();
        session->categories().add("Settlement");
        loseConnections(database);
        EXPECT_EQ(failureOf([&session] { session->categories().add("Inclinometer"); }),
                  StoreFailure::Unreachable);
        EXPECT_NE(failureOf([&session] { session->commit(); }), StoreFailure::Conflict);
    }
    {
        const auto session = store.write();
        session->categories().add("Strain");
        loseConnections(database);
        EXPECT_EQ(failureOf([&session] { session->commit(); }), StoreFailure::Unreachable);
    }
    EXPECT_TRUE(store.read()->categories().list().empty());
}

TEST(PostgresStore, TextWithNulIsRefusedAsNoColumnCanHoldIt)
{
    const test::PostgresDatabase database;
    PostgresStore store(database.url(), creating());
    EXPECT_EQ(failureOf([&store] { store.write()->categories().add(std::string("a\0b", 3)); }),
              StoreFailure::Conflict);
}

} // namespace
} // namespace monitorservice
