#include "../support/Deflate.h"
#include "NetworkFixture.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Step = ScriptServer::Step;
using testing::HasSubstr;
using testing::Not;

// The requests as method, target and connection number.
std::vector<std::string> wire(const ScriptServer& server)
{
    std::vector<std::string> lines;
    const QList<ScriptServer::Request> requests = server.requests();
    for (const ScriptServer::Request& request : requests) {
        lines.push_back((request.method + ' ' + request.target + ' ' + QByteArray::number(request.connection))
                            .toStdString());
    }
    return lines;
}

const QList<QByteArray> gzipHeaders = {"Content-Type: application/json", "Content-Encoding: gzip"};

class NetworkManagerTest : public NetworkFixture
{
protected:
    // One GET whose answer is these bytes and then a FIN.
    Outcome getRaw(const QByteArray& answer)
    {
        server.answerRaw({Step::bytes(answer), Step::fin()});
        return get();
    }

    void expectFailureWithoutBody(const Outcome& outcome, QNetworkReply::NetworkError error)
    {
        EXPECT_FALSE(outcome.isSuccessful);
        EXPECT_EQ(outcome.error, error) << outcome.errorText.toStdString();
        EXPECT_TRUE(outcome.object.isEmpty());
        EXPECT_TRUE(outcome.objectList.isEmpty());
        EXPECT_TRUE(outcome.array.isEmpty());
        EXPECT_FALSE(outcome.errorText.isEmpty());
    }

    // By the connect timeout of 150 ms, and not by the deadline of 30 s.
    void expectEndByConnectTimeout()
    {
        EXPECT_GE(exchanges.last().microseconds, 140'000);
        EXPECT_LT(exchanges.last().microseconds, 10'000'000);
    }
};

class StatusTest : public NetworkManagerTest, public testing::WithParamInterface<std::pair<int, int>>
{
};

} // namespace

// ---- what is sent

TEST_F(NetworkManagerTest, SendsEachMethodWithItsBody)
{
    server.answerJson(200, "{}");
    server.answerJson(201, "{}");
    server.answerJson(201, "[]");
    server.answerJson(200, "{}");
    server.answerJson(200, "{}");
    server.answerJson(200, "{}");
    EXPECT_TRUE(get().isSuccessful);
    EXPECT_TRUE(waitFor(manager.postJson(url(), QJsonObject{{QStringLiteral("n"), QStringLiteral("é")}}))
                    .isSuccessful);
    EXPECT_TRUE(waitFor(manager.postJson(url(), QJsonArray{1, 2})).isSuccessful);
    EXPECT_TRUE(put().isSuccessful);
    EXPECT_TRUE(patch().isSuccessful);
    EXPECT_TRUE(remove().isSuccessful);

    ASSERT_EQ(server.requestCount(), 6);
    const auto requests = server.requests();
    EXPECT_EQ(requests.at(0).method, "GET");
    EXPECT_EQ(requests.at(0).body, "");
    EXPECT_EQ(requests.at(0).header("Accept"), "application/json");
    EXPECT_TRUE(requests.at(0).header("Content-Type").isNull());
    EXPECT_EQ(requests.at(1).method, "POST");
    EXPECT_EQ(requests.at(1).body, "{\"n\":\"\xC3\xA9\"}");
    EXPECT_EQ(requests.at(1).header("Content-Type"), "application/json");
    EXPECT_EQ(requests.at(2).method, "POST");
    EXPECT_EQ(requests.at(2).body, "[1,2]");
    EXPECT_EQ(requests.at(3).method, "PUT");
    EXPECT_EQ(requests.at(3).body, R"({"a":1})");
    EXPECT_EQ(requests.at(4).method, "PATCH");
    EXPECT_EQ(requests.at(4).body, R"({"a":1})");
    EXPECT_EQ(requests.at(4).header("Content-Type"), "application/json");
    EXPECT_EQ(requests.at(5).method, "DELETE");
    EXPECT_EQ(requests.at(5).body, "");
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, SendsALargeBodyWhole)
{
    QJsonArray points;
    for (int i = 0; i < 200000; ++i) {
        points.append(QStringLiteral("point %1").arg(i));
    }
    server.answerJson(200, "{}");
    EXPECT_TRUE(waitFor(manager.postJson(url(), points)).isSuccessful);
    ASSERT_EQ(server.requestCount(), 1);
    const ScriptServer::Request request = server.requests().first();
    EXPECT_EQ(request.body, QJsonDocument(points).toJson(QJsonDocument::Compact));
    EXPECT_TRUE(request.header("Expect").isNull());
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, KeepsItsConnection)
{
    for (int i = 0; i < 5; ++i) {
        server.answerJson(200, "{}");
    }
    get();
    post();
    put();
    patch();
    get();
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, DoesNotCollapseDotSegments)
{
    server.answerJson(200, "{}");
    waitFor(manager.get(url(QStringLiteral("cells/../a/./b"))));
    EXPECT_THAT(wire(server), testing::ElementsAre("GET /cells/../a/./b 1"));
    EXPECT_TRUE(server.isUsedUp());
}

// ---- sent at most once

TEST_F(NetworkManagerTest, NoMethodIsRepeatedOnAFreshConnection)
{
    for (int i = 0; i < 5; ++i) {
        server.answerRaw({Step::fin()});
    }
    expectFailureWithoutBody(get(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(post(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(put(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(patch(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(remove(), QNetworkReply::RemoteHostClosedError);
    EXPECT_THAT(wire(server),
                testing::ElementsAre("GET /x 1", "POST /x 2", "PUT /x 3", "PATCH /x 4", "DELETE /x 5"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, NoMethodIsRepeatedAfterAReset)
{
    for (int i = 0; i < 5; ++i) {
        server.answerRaw({Step::reset()});
    }
    expectFailureWithoutBody(get(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(post(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(put(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(patch(), QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(remove(), QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(server.requestCount(), 5);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AWriteIsNotRepeatedWhenTheKeptConnectionCloses)
{
    const std::vector<std::function<Outcome()>> writes{[this] { return post(); }, [this] { return put(); },
                                                       [this] {
                                                           return patch();
                                                       }};
    for (const Step& close : {Step::fin(), Step::reset()}) {
        for (const auto& write : writes) {
            const int before = server.requestCount();
            server.answerJson(200, "{}");
            server.answerRaw({close});
            EXPECT_TRUE(get().isSuccessful);
            expectFailureWithoutBody(write(), QNetworkReply::RemoteHostClosedError);
            ASSERT_EQ(server.requestCount(), before + 2);
            const auto requests = server.requests();
            EXPECT_EQ(requests.at(before).connection, requests.at(before + 1).connection)
                << "not a kept connection";
        }
    }
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ADeleteOpensAConnectionOfItsOwnAndIsNotRepeated)
{
    server.answerJson(200, "{}");
    server.answerRaw({Step::fin()});
    EXPECT_TRUE(get().isSuccessful);
    expectFailureWithoutBody(remove(), QNetworkReply::RemoteHostClosedError);
    EXPECT_THAT(wire(server), testing::ElementsAre("GET /x 1", "DELETE /x 2"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AGetIsSentOnceMoreWhenTheKeptConnectionCloses)
{
    server.answerJson(200, "{}");
    server.answerRaw({Step::fin()});
    server.answerJson(200, R"({"a":2})");
    EXPECT_TRUE(get().isSuccessful);
    const Outcome outcome = get();
    EXPECT_TRUE(outcome.isSuccessful);
    EXPECT_EQ(outcome.object.value(QLatin1String("a")).toInt(), 2);
    EXPECT_THAT(wire(server), testing::ElementsAre("GET /x 1", "GET /x 1", "GET /x 2"));
    EXPECT_EQ(exchanges.size(), 2);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AGetIsSentTwiceAtMost)
{
    // Three connections are kept, and each closes when it is used again.
    for (int i = 0; i < 3; ++i) {
        server.answerRaw({Step::pause(50), Step::bytes(ScriptServer::httpAnswer(200, "{}"))});
    }
    QNetworkReply* first = manager.get(url());
    QNetworkReply* second = manager.get(url());
    waitFor(manager.get(url()));
    waitFor(first);
    waitFor(second);
    ASSERT_EQ(server.connectionCount(), 3);

    for (int i = 0; i < 2; ++i) {
        server.answerRaw({Step::fin()});
    }
    expectFailureWithoutBody(get(), QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(server.requestCount(), 5);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AGetIsNotRepeatedOnceALineHasArrived)
{
    server.answerJson(200, "{}");
    server.answerRaw({Step::bytes("HTTP/1.1 200 OK\r\nContent-Le"), Step::fin()});
    EXPECT_TRUE(get().isSuccessful);
    expectFailureWithoutBody(get(), QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(server.requestCount(), 2);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AnIdleConnectionThatThePeerClosedIsNotUsedAgain)
{
    server.answerRaw({Step::bytes(ScriptServer::httpAnswer(200, "{}")), Step::fin()});
    server.answerJson(200, "{}");
    EXPECT_TRUE(get().isSuccessful);
    EXPECT_TRUE(post().isSuccessful);
    EXPECT_THAT(wire(server), testing::ElementsAre("GET /x 1", "POST /x 2"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, BytesThatNobodyAskedForAreNotTheNextAnswer)
{
    const QByteArray right = ScriptServer::httpAnswer(200, R"({"a":"right"})");
    const QByteArray stray = ScriptServer::httpAnswer(200, R"({"a":"stray"})");
    // With the answer, and later on the idle connection.
    for (const QList<Step>& steps : {QList<Step>{Step::bytes(right + stray)},
                                     QList<Step>{Step::bytes(right), Step::pause(30), Step::bytes(stray)}}) {
        server.answerRaw(steps);
        server.answerRaw({Step::bytes(right)});
        EXPECT_EQ(get().object.value(QLatin1String("a")).toString(), QStringLiteral("right"));
        ASSERT_TRUE(ScriptServer::runEventsUntil([&] { return server.unansweredSteps() == 1; }));
        EXPECT_EQ(get().object.value(QLatin1String("a")).toString(), QStringLiteral("right"));
        EXPECT_NE(server.requests().last().connection,
                  server.requests().at(server.requestCount() - 2).connection);
    }
    EXPECT_TRUE(server.isUsedUp());
}

// ---- one answer or a failure

TEST_F(NetworkManagerTest, AnEmptyAnswerToAWriteIsAnEmptyObject)
{
    server.answerRaw({Step::bytes(ScriptServer::httpAnswer(204, {}, {}))});
    server.answerJson(200, "");
    server.answerJson(200, "");
    for (const Outcome& outcome : {remove(), post(), patch()}) {
        EXPECT_TRUE(outcome.isSuccessful);
        EXPECT_TRUE(outcome.object.isEmpty());
        EXPECT_TRUE(outcome.errorText.isEmpty());
    }
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AnEmptyAnswerToAReadFails)
{
    server.answerRaw({Step::bytes(ScriptServer::httpAnswer(204, {}, {}))});
    server.answerJson(200, "");
    for (const Outcome& outcome : {get(), get()}) {
        expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
        EXPECT_EQ(outcome.errorText, QStringLiteral("the reply is empty"));
    }
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ReadsAChunkedAnswer)
{
    const Outcome outcome = getRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "3\r\n{\"a\r\n4;x=y\r\n\":1}\r\n0\r\nTrailer: t\r\n\r\n");
    EXPECT_TRUE(outcome.isSuccessful);
    EXPECT_EQ(outcome.object.value(QLatin1String("a")).toInt(), 1);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AnAnswerMayEndWithItsConnection)
{
    EXPECT_TRUE(getRaw("HTTP/1.1 200 OK\r\n\r\n{\"a\":1}").isSuccessful);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AnInterimAnswerIsNotTheAnswer)
{
    const Outcome outcome = getRaw("HTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\nHTTP/1.1 200 OK\r\n"
                                   "Content-Length: 7\r\n\r\n{\"a\":1}");
    EXPECT_TRUE(outcome.isSuccessful);
    EXPECT_EQ(outcome.object.value(QLatin1String("a")).toInt(), 1);
    expectFailureWithoutBody(getRaw("HTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\n"),
                             QNetworkReply::RemoteHostClosedError);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AnInterimAnswersHeadersAreNotTheReplys)
{
    for (const QByteArray status : {"100 Continue", "102 Processing", "103 Early Hints"}) {
        server.answerRaw(
            {Step::bytes("HTTP/1.1 " + status + "\r\nX-Interim: i\r\nContent-Encoding: br\r\n\r\n"),
             Step::pause(20),
             Step::bytes("HTTP/1.1 200 Found it\r\nX-Final: f\r\nContent-Length: 7\r\n\r\n{\"a\":1}")});
        QNetworkReply* reply = manager.get(url());
        NetworkEventLoop wait(reply, nullptr);
        wait.exec(QEventLoop::AllEvents);
        EXPECT_TRUE(wait.isSuccessful()) << exchanges.last().errorText.toStdString();
        EXPECT_EQ(reply->rawHeaderList(), QList<QByteArray>({"X-Final", "Content-Length"}));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                  QStringLiteral("Found it"));
    }
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AHeadThatEndsBetweenTwoLinesFails)
{
    // An answer of each of these heads, when complete, would do for a write.
    for (const QByteArray head :
         {"HTTP/1.1 204 No Content\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n",
          "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nContent-Type: application/json\r\n"}) {
        for (int i = 0; i < 4; ++i) {
            server.answerRaw({Step::bytes(head), Step::fin()});
        }
        for (const Outcome& outcome : {get(), post(), put(), remove()}) {
            expectFailureWithoutBody(outcome, QNetworkReply::RemoteHostClosedError);
            EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("within the reply's header"));
        }
    }
    EXPECT_EQ(server.requestCount(), 12);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ACutAnswerFailsWhereverItIsCut)
{
    const QByteArray whole = ScriptServer::httpAnswer(200, R"([{"a":1},{"a":2}])");
    for (int length = 0; length < whole.size(); ++length) {
        const Outcome outcome = getRaw(whole.left(length));
        EXPECT_FALSE(outcome.isSuccessful) << length;
        EXPECT_TRUE(outcome.objectList.isEmpty()) << length;
    }
    EXPECT_TRUE(getRaw(whole).isSuccessful);
    EXPECT_EQ(server.requestCount(), whole.size() + 1);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ACutBodyIsAClosedConnection)
{
    expectFailureWithoutBody(getRaw("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n{\"a\":1}"),
                             QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(
        getRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7\r\n{\"a\":1}\r\n"),
        QNetworkReply::RemoteHostClosedError);
    expectFailureWithoutBody(getRaw("HTTP/1.1 500 No\r\nContent-Length: 99\r\n\r\n{\"message\":\"m\"}"),
                             QNetworkReply::RemoteHostClosedError);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ABodyCutByAResetFails)
{
    server.answerRaw({Step::bytes("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n{\"a\":1}"), Step::pause(30),
                      Step::reset()});
    expectFailureWithoutBody(get(), QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ABadChunkFails)
{
    const Outcome outcome =
        getRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n");
    EXPECT_FALSE(outcome.isSuccessful);
    EXPECT_TRUE(outcome.object.isEmpty());
    EXPECT_FALSE(outcome.errorText.isEmpty());
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ALengthThatIsNoneFails)
{
    for (const QByteArray& length :
         {QByteArray("7x"), QByteArray("7, 8"), QByteArray("99999999999999999999")}) {
        const Outcome outcome = getRaw("HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\n\r\n{\"a\":1}");
        expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
        EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr('"' + length.toStdString() + '"'));
    }
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, TwoDifferentLengthsFail)
{
    const Outcome outcome =
        getRaw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 7\r\n\r\n[]     ");
    expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
    EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("two different Content-Lengths"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, BytesThatAreNoHttpFail)
{
    expectFailureWithoutBody(getRaw("220 mail.example ESMTP\r\n"), QNetworkReply::ProtocolFailure);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AnEndlessHeadFails)
{
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 300; ++i) {
        head += "X-Fill: " + QByteArray(1000, 'x') + "\r\n";
    }
    // One line may be as long as libcurl takes, which then claims to be out of memory.
    for (const QByteArray& endless :
         {head, "HTTP/1.1 200 OK\r\nX-Fill: " + QByteArray(300000, 'x') + "\r\n"}) {
        const Outcome outcome = getRaw(endless);
        expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
        EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("header is too large"));
    }
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, WhatIsNotJsonFails)
{
    for (const QByteArray& body :
         {QByteArray("<html>"), QByteArray("{\"a\":1"), QByteArray("{\"a\":1}x"), QByteArray("1"),
          QByteArray("null"), QByteArray("\"text\""), QByteArray(" "), QByteArray("{\"a\":\"\xFF\"}"),
          QByteArray("{\"a\":\"\xC0\x80\"}"), QByteArray("[NaN]"), QByteArray("\0", 1)}) {
        server.answerJson(200, body);
        const Outcome outcome = get();
        expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
        EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("not JSON")) << body.toStdString();
    }
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ReadsCompressedAnswers)
{
    server.answerRaw({Step::bytes(ScriptServer::httpAnswer(200, gzipped(R"({"a":1})"), gzipHeaders))});
    const Outcome outcome = get();
    EXPECT_TRUE(outcome.isSuccessful) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.object.value(QLatin1String("a")).toInt(), 1);
    EXPECT_EQ(server.requests().first().header("Accept-Encoding"), "gzip, deflate");
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, DamagedCompressionFails)
{
    const QByteArray whole = gzipped(R"([{"a":1},{"a":2}])");
    QByteArray damaged = whole;
    damaged[damaged.size() - 6] = static_cast<char>(damaged.at(damaged.size() - 6) ^ 1);
    for (const QByteArray& body : {damaged, whole.left(whole.size() - 1), whole.left(whole.size() / 2),
                                   QByteArray("{\"a\":1}"), whole + "x", QByteArray()}) {
        server.answerRaw({Step::bytes(ScriptServer::httpAnswer(200, body, gzipHeaders))});
        expectFailureWithoutBody(get(), QNetworkReply::ProtocolFailure);
    }
    server.answerRaw({Step::bytes(ScriptServer::httpAnswer(200, whole, {"Content-Encoding: br"}))});
    const Outcome outcome = get();
    expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
    EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("\"br\""));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AReplyBeyondTheLimitFails)
{
    manager.setMaximumReplySize(7);
    server.answerJson(200, R"({"a":1})");
    server.answerJson(200, R"({"a":12})");
    EXPECT_TRUE(get().isSuccessful);
    const Outcome outcome = get();
    expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
    EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("7 bytes"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, TheLimitHoldsAfterDecompression)
{
    manager.setMaximumReplySize(1024 * 1024);
    const QByteArray bomb = gzipped('"' + QByteArray(20 * 1024 * 1024, 'x') + '"');
    ASSERT_LT(bomb.size(), 64 * 1024);
    server.answerRaw({Step::bytes(ScriptServer::httpAnswer(200, bomb, gzipHeaders))});
    const Outcome outcome = get();
    expectFailureWithoutBody(outcome, QNetworkReply::ProtocolFailure);
    EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("1 MiB"));
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ReadsALargeReply)
{
    QByteArray body = "[";
    for (int i = 0; i < 300000; ++i) {
        body += R"({"name":"settlement point"},)";
    }
    body += "{}]";
    server.answerJson(200, body);
    const Outcome outcome = get();
    EXPECT_TRUE(outcome.isSuccessful);
    EXPECT_EQ(outcome.objectList.size(), 300001);
    EXPECT_EQ(exchanges.last().bytesReceived, body.size());
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, ARedirectIsAFailureThatNamesItsTarget)
{
    for (const int status : {301, 302, 303, 307, 308}) {
        server.answerRaw({Step::bytes(
            ScriptServer::httpAnswer(status, {}, {"Location: http://u:secret@elsewhere.example/y"}))});
        const Outcome outcome = get();
        expectFailureWithoutBody(outcome, QNetworkReply::TooManyRedirectsError);
        EXPECT_THAT(outcome.errorText.toStdString(), HasSubstr("http://elsewhere.example/y"));
        EXPECT_THAT(outcome.errorText.toStdString(), Not(HasSubstr("secret")));
    }
    EXPECT_EQ(server.requestCount(), 5);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_P(StatusTest, IsQtsCodeAndLeavesTheMessageReadable)
{
    const auto [status, error] = GetParam();
    server.answerJson(status, R"({"message":"no such point","status":1})");
    const Outcome outcome = get();
    EXPECT_FALSE(outcome.isSuccessful);
    EXPECT_EQ(static_cast<int>(outcome.error), error);
    EXPECT_EQ(outcome.object.value(QLatin1String("message")).toString(), QStringLiteral("no such point"));
    EXPECT_EQ(outcome.errorText, QStringLiteral("no such point"));
    EXPECT_EQ(exchanges.last().httpStatus, status);
    EXPECT_TRUE(server.isUsedUp());
}

INSTANTIATE_TEST_SUITE_P(NetworkManager, StatusTest,
                         testing::Values(std::pair(400, 302), std::pair(401, 204), std::pair(402, 299),
                                         std::pair(403, 201), std::pair(404, 203), std::pair(405, 202),
                                         std::pair(407, 105), std::pair(409, 206), std::pair(410, 207),
                                         std::pair(413, 299), std::pair(417, 299), std::pair(418, 302),
                                         std::pair(422, 299), std::pair(429, 299), std::pair(500, 401),
                                         std::pair(501, 402), std::pair(502, 499), std::pair(503, 403),
                                         std::pair(504, 499)),
                         [](const auto& row) { return std::to_string(row.param.first); });

TEST_F(NetworkManagerTest, AnErrorWithoutAMessageNamesItsStatus)
{
    server.answerJson(503, "<html>busy</html>");
    const Outcome outcome = get();
    expectFailureWithoutBody(outcome, QNetworkReply::ServiceUnavailableError);
    EXPECT_EQ(outcome.errorText, QStringLiteral("HTTP status 503 Scripted"));
    EXPECT_TRUE(server.isUsedUp());
}

// ---- no answer

TEST_F(NetworkManagerTest, ARefusedConnectionIsAFailure)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    expectFailureWithoutBody(waitFor(manager.get(QStringLiteral("http://127.0.0.1:%1/").arg(port))),
                             QNetworkReply::ConnectionRefusedError);
}

TEST_F(NetworkManagerTest, AnUnknownHostIsAFailure)
{
    // RFC 6761: names under "invalid" never exist.
    expectFailureWithoutBody(waitFor(manager.get(QStringLiteral("http://monitoring.invalid/"))),
                             QNetworkReply::HostNotFoundError);
}

TEST_F(NetworkManagerTest, ReadsNoFileAndSpeaksNothingButHttp)
{
    const QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("x")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"a":"of a file"})");
    file.close();
    const QString port = QString::number(server.port());
    for (const QString& base :
         {QStringLiteral("file://") + folder.path(), QStringLiteral("FILE://localhost") + folder.path(),
          folder.path(), QStringLiteral("ftp://127.0.0.1:") + port,
          QStringLiteral("gopher://127.0.0.1:") + port, QStringLiteral("dict://127.0.0.1:") + port,
          QStringLiteral("127.0.0.1:") + port}) {
        RKBaseApi::GetInstance().setBaseApi(base);
        const QString address = RKBaseApi::GetInstance().getBaseApi() + QLatin1Char('x');
        expectFailureWithoutBody(waitFor(manager.get(address)), QNetworkReply::ProtocolUnknownError);
        expectFailureWithoutBody(waitFor(manager.deleteResource(address)),
                                 QNetworkReply::ProtocolUnknownError);
    }
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(NetworkManagerTest, AnAddressThatIsNoneIsAFailure)
{
    for (const char* address : {"", "monitor-service/categories", "ftp://h/", "file:///etc/hostname"}) {
        expectFailureWithoutBody(waitFor(manager.get(QString::fromLatin1(address))),
                                 QNetworkReply::ProtocolUnknownError);
    }
    expectFailureWithoutBody(waitFor(manager.get(QStringLiteral("http:///x"))),
                             QNetworkReply::ProtocolUnknownError);
    expectFailureWithoutBody(waitFor(manager.get(QStringLiteral("http://h:port/x"))),
                             QNetworkReply::ProtocolUnknownError);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(NetworkManagerTest, TheConnectTimeoutEndsAnAttemptThatGetsNoAnswer)
{
    manager.setConnectTimeout(150ms);
    server.setArrival(ScriptServer::Arrival::NotAccepted);
    expectFailureWithoutBody(get(), QNetworkReply::TimeoutError);
    expectEndByConnectTimeout();
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(NetworkManagerTest, TheConnectTimeoutEndsAHandshakeThatGetsNoAnswer)
{
    manager.setConnectTimeout(150ms);
    expectFailureWithoutBody(waitFor(manager.get(QStringLiteral("https://127.0.0.1:%1/").arg(server.port()))),
                             QNetworkReply::TimeoutError);
    expectEndByConnectTimeout();
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(NetworkManagerTest, TheConnectTimeoutIsOverWithTheConnecting)
{
    manager.setConnectTimeout(150ms);
    server.answerRaw({Step::pause(400), Step::bytes(ScriptServer::httpAnswer(200, "{}"))});
    EXPECT_TRUE(get().isSuccessful);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, TheDeadlineEndsASilentExchange)
{
    manager.setDeadline(150ms);
    server.neverAnswer();
    expectFailureWithoutBody(get(), QNetworkReply::TimeoutError);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, TheDeadlineEndsATrickle)
{
    manager.setDeadline(200ms);
    QList<Step> steps = {Step::bytes("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n")};
    for (int i = 0; i < 10000; ++i) {
        steps.append(Step::bytes(" "));
        steps.append(Step::pause(10));
    }
    server.answerRaw(steps);
    expectFailureWithoutBody(get(), QNetworkReply::TimeoutError);
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(
        ScriptServer::runEventsUntil([&] { return server.isUsedUp(); })); // when it sees the client go
}

TEST_F(NetworkManagerTest, ADeadlineOfZeroIsNone)
{
    manager.setDeadline(0ms);
    server.answerRaw({Step::pause(50), Step::bytes(ScriptServer::httpAnswer(200, "{}"))});
    EXPECT_TRUE(get().isSuccessful);
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, GoesThroughAProxyWhenToldTo)
{
    manager.setProxy(server.baseAddress());
    server.answerJson(200, "{}");
    EXPECT_TRUE(waitFor(manager.get(QStringLiteral("http://monitoring.invalid/x"))).isSuccessful);
    EXPECT_THAT(wire(server), testing::ElementsAre("GET http://monitoring.invalid/x 1"));
    EXPECT_TRUE(server.isUsedUp());
}

// ---- the token

TEST_F(NetworkManagerTest, SendsTheTokenToTheServiceOnly)
{
    ScriptServer other;
    ASSERT_TRUE(manager.setBearerToken(QStringLiteral("t0ken")));
    server.answerJson(200, "{}");
    other.answerJson(200, "{}");
    get();
    waitFor(manager.get(other.baseAddress()));
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer t0ken");
    EXPECT_TRUE(other.requests().first().header("Authorization").isNull());

    ASSERT_TRUE(manager.setBearerToken(QString()));
    server.answerJson(200, "{}");
    get();
    EXPECT_TRUE(server.requests().last().header("Authorization").isNull());
    EXPECT_TRUE(server.isUsedUp());
    EXPECT_TRUE(other.isUsedUp());
}

TEST_F(NetworkManagerTest, RefusesATokenThatIsNoHeaderText)
{
    ASSERT_TRUE(manager.setBearerToken(QStringLiteral("good")));
    for (const QString& token : {QStringLiteral("a\r\nX: y"), QStringLiteral("a\n"), QStringLiteral("a\r"),
                                 QString(QChar(0)), QStringLiteral("a\tb"), QStringLiteral("a\x7F"),
                                 QStringLiteral("\u00E9"), QStringLiteral("\u6C34")}) {
        EXPECT_FALSE(manager.setBearerToken(token));
    }
    server.answerJson(200, "{}");
    get();
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer good");
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, NeverTellsTheToken)
{
    ASSERT_TRUE(manager.setBearerToken(QStringLiteral("s3cret")));
    server.answerJson(401, R"({"message":"token s3cret has expired"})");
    const Outcome outcome = get();
    EXPECT_EQ(outcome.errorText, QStringLiteral("token *** has expired"));
    EXPECT_TRUE(server.isUsedUp());
}

// ---- the reply as Qt's own class

TEST_F(NetworkManagerTest, TheReplyIsReadLikeAnyOther)
{
    server.answerJson(404, R"({"message":"m"})");
    const std::unique_ptr<QNetworkReply> reply(manager.get(url()));
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(reply->operation(), QNetworkAccessManager::GetOperation);
    QStringList heard;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] { heard << QStringLiteral("head"); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] { heard << QStringLiteral("body"); });
    QObject::connect(reply.get(), &QNetworkReply::errorOccurred, [&] { heard << QStringLiteral("error"); });
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
        heard << QStringLiteral("finished");
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(heard.join(QLatin1Char(' ')), QStringLiteral("head body error finished"));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    EXPECT_EQ(reply->rawHeader("Content-Type"), "application/json");
    EXPECT_EQ(reply->error(), QNetworkReply::ContentNotFoundError);
    EXPECT_EQ(reply->errorString(), QStringLiteral("m"));
    EXPECT_EQ(reply->bytesAvailable(), 15);
    EXPECT_EQ(reply->read(3), "{\"m");
    EXPECT_EQ(reply->readAll(), "essage\":\"m\"}");
    EXPECT_TRUE(server.isUsedUp());
}

TEST_F(NetworkManagerTest, AbortFinishesAReplyOnce)
{
    const std::unique_ptr<QNetworkReply> reply(manager.get(url()));
    int finished = 0;
    QObject::connect(reply.get(), &QNetworkReply::finished, [&] { ++finished; });
    reply->abort();
    reply->abort();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(reply->isFinished());
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(exchanges.size(), 1);
}

TEST_F(NetworkManagerTest, AReplyThatIsDeletedUnfinishedIsReportedAsCancelled)
{
    std::unique_ptr<QNetworkReply>(manager.get(url())).reset();
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(exchanges.first().error, QNetworkReply::OperationCanceledError);
}

TEST_F(NetworkManagerTest, AReplyMayBeDeletedByItsOwnSignals)
{
    server.answerJson(200, "{}");
    server.answerJson(404, "{}");
    for (int i = 0; i < 2; ++i) {
        QPointer<QNetworkReply> reply = manager.get(url());
        QEventLoop loop;
        QObject::connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
        if (i == 0) {
            QObject::connect(reply, &QNetworkReply::finished,
                             [&] { std::unique_ptr<QNetworkReply>(reply.data()).reset(); });
        } else {
            QObject::connect(reply, &QNetworkReply::metaDataChanged,
                             [&] { std::unique_ptr<QNetworkReply>(reply.data()).reset(); });
        }
        loop.exec();
        EXPECT_FALSE(reply);
    }
    EXPECT_EQ(exchanges.size(), 2);
    EXPECT_TRUE(server.isUsedUp());
}

TEST(RKBaseApi, EndsItsAddressWithASlash)
{
    RKBaseApi& api = RKBaseApi::GetInstance();
    api.setBaseApi(QStringLiteral("http://h:1/a"));
    EXPECT_EQ(api.getBaseApi(), QStringLiteral("http://h:1/a/"));
    api.setBaseApi(QStringLiteral("http://h/"));
    EXPECT_EQ(api.getBaseApi(), QStringLiteral("http://h/"));
    api.setBaseApi(QString());
    EXPECT_EQ(api.getBaseApi(), QString());
}
