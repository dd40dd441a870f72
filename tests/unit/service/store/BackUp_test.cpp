#include "store/OpenStore.h"
#include "store/StoreContents.h"
#include "store/sqlite/DataFiles.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace monitorservice {
namespace {

namespace fs = std::filesystem;

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

class BackUp : public ::testing::Test
{
protected:
    static StoreOptions creating()
    {
        StoreOptions options;
        options.createIfMissing = true;
        options.patience = std::chrono::minutes(1);
        return options;
    }

    template <typename Action>
    static void write(Store& store, Action&& action)
    {
        const auto session = store.write();
        action(*session);
        session->commit();
    }

    static void fill(Store& store)
    {
        write(store, [](Session& session) {
            session.projects().insert({"p1", "Pit \"Süd\"", "Europe/Vienna", 1});
            session.categories().add("Settlement");
            session.tokens().insert({"t1", "Ada", "", 1, std::nullopt, std::nullopt}, std::string(32, '\0'));
            session.grants().add({session.newIdentifier(), "t1", "p1", "Settlement", Right::Read, 1});
        });
    }

    static std::string failureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const StoreError& error) {
            return error.what();
        }
        return "none";
    }

    std::string backUpFailure(const std::string& to) const
    {
        return failureOf([&] { backUpStore(data, to); });
    }

    std::string restoreFailure(const std::string& from) const
    {
        return failureOf([&] { restoreStore(from, restored); });
    }

    std::vector<std::string> filesThere() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    const test::TemporaryFolder folder;
    const std::string data = folder.file("data.db").string();
    const std::string copy = folder.file("copy.db").string();
    const std::string restored = folder.file("restored.db").string();
};

TEST_F(BackUp, RestoredStoreHoldsTheSame)
{
    std::vector<std::string> before;
    {
        const auto store = openStore(data, creating());
        fill(*store);
        before = test::contentsOf(*store);
        backUpStore(data, copy);
        write(*store, [](Session& session) { session.categories().add("Later"); });
    }
    EXPECT_THAT(filesThere(), UnorderedElementsAre("data.db", "copy.db"));
    restoreStore(copy, restored);
    const auto store = openStore(restored);
    EXPECT_EQ(test::contentsOf(*store), before);
    EXPECT_TRUE(store->read()->tokens().findBearer(std::string(32, '\0')));
    EXPECT_THAT(test::damageOf(restored), ::testing::IsEmpty());
}

TEST_F(BackUp, IdentifiersGoOnRisingAfterARestoration)
{
    std::string last;
    {
        StoreOptions options = creating();
        options.clock = [] {
            return Instant{4102444800000}; // 2100: the clock was wrong once
        };
        write(*openStore(data, options), [&last](Session& session) {
            last = session.newIdentifier();
            session.categories().add("Settlement");
        });
    }
    backUpStore(data, copy);
    restoreStore(copy, restored);
    EXPECT_GT(openStore(restored)->write()->newIdentifier(), last);
}

#ifndef _WIN32
TEST_F(BackUp, FilesAreTheOwnersAlone)
{
    fill(*openStore(data, creating()));
    backUpStore(data, copy);
    restoreStore(copy, restored);
    constexpr fs::perms ownersAlone = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(fs::status(copy).permissions(), ownersAlone);
    EXPECT_EQ(fs::status(restored).permissions(), ownersAlone);
}
#endif

// Each commit adds a project and a category; a copy that holds one without the other is of no moment.
TEST_F(BackUp, IsOfOneMomentWhileOthersWrite)
{
    const auto store = openStore(data, creating());
    fill(*store);
    std::atomic<bool> isDone{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; !isDone; ++i) {
            write(*store, [i](Session& session) {
                session.projects().insert({"q" + std::to_string(i), std::string(20000, 'x'), "UTC", 1});
                session.categories().add(std::to_string(i));
            });
            ++written;
        }
    });
    for (int round = 0; round < 5; ++round) {
        const int before = written;
        const std::string file = copy + std::to_string(round);
        const std::string failure = backUpFailure(file);
        EXPECT_EQ(failure, "none");
        if (failure == "none") {
            const auto opened = openStore(file);
            const auto session = opened->read();
            EXPECT_EQ(session->projects().list().size(), session->categories().list().size());
            EXPECT_GE(session->projects().list().size(), static_cast<std::size_t>(before) + 1);
        }
    }
    isDone = true;
    writer.join();
}

TEST_F(BackUp, NothingIsOverwritten)
{
    fill(*openStore(data, creating()));
    std::ofstream(copy) << "precious";
    EXPECT_THAT(backUpFailure(copy), HasSubstr("copy.db exists already"));
    EXPECT_EQ(fs::file_size(copy), 8U);
    EXPECT_THAT(backUpFailure(data), HasSubstr("data.db exists already"));
    fs::remove(copy);
    backUpStore(data, copy);
    std::ofstream(restored) << "precious";
    EXPECT_THAT(restoreFailure(copy), HasSubstr("restored.db exists already"));
    EXPECT_EQ(fs::file_size(restored), 8U);
}

TEST_F(BackUp, WhatCannotBeCopiedIsExplained)
{
    EXPECT_THAT(backUpFailure(copy), AllOf(HasSubstr(data), HasSubstr("does not exist")));
    EXPECT_THAT(restoreFailure(copy), AllOf(HasSubstr(copy), HasSubstr("does not exist")));
    EXPECT_THAT(restoreFailure(folder.path().string()), HasSubstr("is a folder"));
    EXPECT_THAT(failureOf([&] { backUpStore("postgresql://ada:secret@host/site", copy); }),
                AllOf(HasSubstr("postgresql://"), ::testing::Not(HasSubstr("secret"))));
    fill(*openStore(data, creating()));
    EXPECT_THAT(backUpFailure(folder.file("none/copy.db").string()), HasSubstr("copy.db cannot be made"));
}

TEST_F(BackUp, OnlyKnownStoresAreRestored)
{
    const std::string text = folder.file("notes.txt").string();
    std::ofstream(text) << std::string(5000, 'x');
    EXPECT_THAT(restoreFailure(text), HasSubstr("not a database"));
    const std::string empty = folder.file("empty").string();
    std::ofstream(empty).flush();
    EXPECT_THAT(restoreFailure(empty), HasSubstr("it is empty"));
    const std::string foreign = folder.file("foreign.db").string();
    test::makeForeignDatabase(foreign);
    EXPECT_THAT(restoreFailure(foreign), HasSubstr("it is a database of another application"));
    fill(*openStore(data, creating()));
    backUpStore(data, copy);
    test::setDataVersion(copy, 999);
    EXPECT_THAT(restoreFailure(copy), HasSubstr("written by a later monitor-service"));
    EXPECT_FALSE(fs::exists(restored));
}

TEST_F(BackUp, DamagedCopyIsNotRestored)
{
    fill(*openStore(data, creating()));
    backUpStore(data, copy);
    {
        // Pages from the third one on; the first ones hold what the tables are.
        std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(2 * 4096);
        file << std::string(fs::file_size(copy) - std::size_t{2} * 4096, '\x5a');
    }
    EXPECT_THAT(restoreFailure(copy), HasSubstr("cannot restore " + copy));
    EXPECT_FALSE(fs::exists(restored));
    fs::remove(copy);
    backUpStore(data, copy);
    fs::resize_file(copy, fs::file_size(copy) / 2);
    EXPECT_THAT(restoreFailure(copy), HasSubstr("cannot restore " + copy));
    EXPECT_FALSE(fs::exists(restored));
}

TEST_F(BackUp, LogOfOtherDataIsNotTakenOver)
{
    fill(*openStore(data, creating()));
    backUpStore(data, copy);
    std::ofstream(restored + "-wal") << "of data that are gone";
    EXPECT_THAT(restoreFailure(copy), HasSubstr("restored.db-wal is of data that were here before"));
    EXPECT_FALSE(fs::exists(restored));
}

} // namespace
} // namespace monitorservice
