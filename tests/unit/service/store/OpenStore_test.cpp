#include "store/OpenStore.h"

#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace monitorservice {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

std::string refusal(const std::string& location, const StoreOptions& options = {})
{
    try {
        openStore(location, options);
    } catch (const StoreError& error) {
        EXPECT_EQ(error.failure(), StoreFailure::CannotOpen);
        return error.what();
    }
    return "opened";
}

TEST(OpenStore, PathIsThatOfAFile)
{
    const test::TemporaryFolder folder;
    const std::string file = folder.file("data.db").string();
    EXPECT_FALSE(storeExists(file));
    EXPECT_THAT(refusal(file), AllOf(HasSubstr(file), HasSubstr("does not exist")));
    StoreOptions creating;
    creating.createIfMissing = true;
    EXPECT_TRUE(openStore(file, creating)->read()->projects().list().empty());
    EXPECT_TRUE(storeExists(file));
    EXPECT_EQ(refusal(file), "opened");
}

TEST(OpenStore, PathWithAColonIsNoScheme)
{
    const test::TemporaryFolder folder;
    EXPECT_THAT(refusal(folder.file("none").string() + "://data.db"), HasSubstr("does not exist"));
}

TEST(OpenStore, UnknownSchemeIsRefusedWithoutItsSecrets)
{
    StoreOptions creating;
    creating.createIfMissing = true;
    EXPECT_THAT(refusal("mysql://ada:secret@host/site", creating),
                AllOf(HasSubstr("mysql://"), HasSubstr("path"), Not(HasSubstr("secret"))));
    EXPECT_FALSE(std::filesystem::exists("mysql:"));
    EXPECT_THROW(storeExists("mysql://host/site"), StoreError);
    EXPECT_THROW(nameOfStore("mysql://host/site"), StoreError);
}

TEST(OpenStore, DatabaseIsNamedWithoutItsSecrets)
{
    EXPECT_EQ(nameOfStore("postgresql://ada:secret@host/site"), "postgresql://host/site");
    EXPECT_EQ(nameOfStore("site.db"), "site.db");
}

TEST(OpenStore, DatabaseIsBackedUpWithItsOwnTools)
{
    try {
        backUpStore("postgresql://ada:secret@host/site", "copy.db");
        FAIL() << "a database was copied";
    } catch (const StoreError& error) {
        EXPECT_THAT(error.what(), AllOf(HasSubstr("postgresql://host/site is a database"),
                                        HasSubstr("pg_dump"), Not(HasSubstr("secret"))));
    }
    EXPECT_THROW(restoreStore("copy.db", "postgresql://host/site"), StoreError);
}

} // namespace
} // namespace monitorservice
