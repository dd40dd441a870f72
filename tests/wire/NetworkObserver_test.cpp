// What is told of exchanges: to observers, and to the log.

#include "NetworkFixture.h"

#include <QLoggingCategory>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace {

using Step = ScriptServer::Step;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class NetworkObserverTest : public NetworkFixture
{
protected:
    // An observer that notes that it was called.
    NetworkObserver noting(const std::string& name)
    {
        return [this, name](const NetworkExchange&) {
            called.push_back(name);
        };
    }

    std::vector<std::string> called;
};

QStringList logged; // of our own category

void keepLog(QtMsgType /*type*/, const QMessageLogContext& context, const QString& text)
{
    if (QLatin1String(context.category) == QLatin1String("rk.network")) {
        logged.append(text);
    }
}

} // namespace

TEST_F(NetworkObserverTest, SeesEveryExchangeOnce)
{
    server.answerJson(200, R"({"a":1})");
    server.answerJson(404, R"({"message":"gone"})");
    server.answerRaw({Step::fin()});
    RKBaseApi::GetInstance().setBaseApi(QStringLiteral("http://user:secret@127.0.0.1:%1").arg(server.port()));
    const QString address = RKBaseApi::GetInstance().getBaseApi() + QStringLiteral("a b");
    waitFor(manager.get(address));
    waitFor(manager.deleteResource(address));
    waitFor(manager.postJson(address, QJsonObject()));
    ASSERT_EQ(exchanges.size(), 3);

    EXPECT_EQ(exchanges.at(0).method, "GET");
    EXPECT_EQ(exchanges.at(0).url, QStringLiteral("http://127.0.0.1:%1/a%20b").arg(server.port()));
    EXPECT_EQ(exchanges.at(0).httpStatus, 200);
    EXPECT_EQ(exchanges.at(0).error, QNetworkReply::NoError);
    EXPECT_EQ(exchanges.at(0).errorText, QString());
    EXPECT_EQ(exchanges.at(0).bytesReceived, 7);
    EXPECT_EQ(exchanges.at(0).answer, R"({"a":1})");
    EXPECT_GT(exchanges.at(0).microseconds, 0);

    EXPECT_EQ(exchanges.at(1).method, "DELETE");
    EXPECT_EQ(exchanges.at(1).httpStatus, 404);
    EXPECT_EQ(exchanges.at(1).error, QNetworkReply::ContentNotFoundError);
    EXPECT_EQ(exchanges.at(1).errorText, QStringLiteral("gone"));

    EXPECT_EQ(exchanges.at(2).method, "POST");
    EXPECT_EQ(exchanges.at(2).httpStatus, 0);
    EXPECT_EQ(exchanges.at(2).error, QNetworkReply::RemoteHostClosedError);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkObserverTest, ItMayBeTakenAwayByItselfAndWaitForAnotherExchange)
{
    server.answerJson(200, R"({"a":"outer"})");
    server.answerJson(200, R"({"a":"inner"})");
    QString inner;
    manager.setObserver([&](const NetworkExchange&) {
        manager.setObserver({});
        inner = get().object.value(QLatin1String("a")).toString();
    });
    EXPECT_EQ(get().object.value(QLatin1String("a")).toString(), QStringLiteral("outer"));
    EXPECT_EQ(inner, QStringLiteral("inner"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkObserverTest, SeveralAreCalledInTheOrderOfTheirAdding)
{
    const NetworkObservation first = manager.addObserver(noting("first"));
    NetworkObservation second = manager.addObserver(noting("second"));
    manager.setObserver(noting("third"));
    server.answerJson(200, "{}");
    server.answerJson(200, "{}");
    server.answerJson(200, "{}");
    get();
    EXPECT_THAT(called, ElementsAre("first", "second", "third"));
    called.clear();
    second.reset();
    get();
    EXPECT_THAT(called, ElementsAre("first", "third"));
    called.clear();
    manager.setObserver({});
    get();
    EXPECT_THAT(called, ElementsAre("first"));
    EXPECT_EQ(exchanges.size(), 3);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkObserverTest, ThoseThereAtTheEndOfAnExchangeAreCalled)
{
    server.answerJson(200, "{}");
    NetworkObservation early = manager.addObserver(noting("gone before the end"));
    QNetworkReply* reply = manager.get(url());
    early.reset();
    const NetworkObservation late = manager.addObserver(noting("there at the end"));
    waitFor(reply);
    EXPECT_THAT(called, ElementsAre("there at the end"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkObserverTest, ItMayEndItsObservationAndWaitForAnotherExchange)
{
    server.answerJson(200, R"({"a":"outer"})");
    server.answerJson(200, R"({"a":"inner"})");
    QString inner;
    NetworkObservation own;
    NetworkObservation added;
    own = manager.addObserver([&](const NetworkExchange&) {
        own.reset();
        added = manager.addObserver(noting("added"));
        inner = get().object.value(QLatin1String("a")).toString();
        called.emplace_back("own");
    });
    EXPECT_EQ(get().object.value(QLatin1String("a")).toString(), QStringLiteral("outer"));
    EXPECT_EQ(inner, QStringLiteral("inner"));
    EXPECT_THAT(called, ElementsAre("added", "own")); // of the inner exchange, and then the outer one
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkObserverTest, ItMayDeleteTheReplyBeforeTheNextIsCalled)
{
    server.answerJson(200, "{}");
    QPointer<QNetworkReply> reply;
    const NetworkObservation deleting = manager.addObserver(
        [&reply](const NetworkExchange&) { std::unique_ptr<QNetworkReply>(reply.data()).reset(); });
    const NetworkObservation next = manager.addObserver(noting("next"));
    reply = manager.get(url());
    EXPECT_TRUE(ScriptServer::runEventsUntil([&] { return !called.empty(); }));
    EXPECT_FALSE(reply);
    EXPECT_THAT(called, ElementsAre("next"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkObserverTest, LogsOnlyWhenToldToAndNeitherTokenNorBody)
{
    ASSERT_TRUE(manager.setBearerToken(QStringLiteral("s3cret")));
    server.answerJson(200, R"({"a":"body"})");
    server.answerJson(200, R"({"a":"body"})");
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(&keepLog);
    get();
    EXPECT_TRUE(logged.isEmpty());
    QLoggingCategory::setFilterRules(QStringLiteral("rk.network.debug=true"));
    get();
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(before);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_THAT(logged.first().toStdString(), HasSubstr("GET " + url().toStdString() + " 200"));
    EXPECT_THAT(logged.first().toStdString(), Not(HasSubstr("s3cret")));
    EXPECT_THAT(logged.first().toStdString(), Not(HasSubstr("body")));
    EXPECT_TRUE(server.isUsedUp());
}
