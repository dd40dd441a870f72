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
    EXPECT_THAT(refusal("postgresql://ada:secret@host/site", creating),
                AllOf(HasSubstr("postgresql://"), HasSubstr("path"), Not(HasSubstr("secret"))));
    EXPECT_FALSE(std::filesystem::exists("postgresql:"));
    EXPECT_FALSE(storeExists("postgresql://host/site"));
}

} // namespace
} // namespace monitorservice
