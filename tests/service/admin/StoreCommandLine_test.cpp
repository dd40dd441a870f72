#include "admin/StoreCommandLine.h"

#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace monitorservice {
namespace {

// Whatever the environment of the tests says.
class StoreCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        unsetenv("MONITOR_SERVICE_DATA");
        unsetenv("MONITOR_SERVICE_STORE_URL_FILE");
    }
    void TearDown() override { SetUp(); }

    std::string urlFile(const std::string& text)
    {
        const std::filesystem::path file = folder.file("site.url");
        std::ofstream(file, std::ios::binary) << text;
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        return file.string();
    }

    test::TemporaryFolder folder;
};

TEST_F(StoreCommandLine, OneOptionSaysWhereTheDataAre)
{
    EXPECT_EQ(locationOf({"site.db", "", ""}), "site.db");
    EXPECT_EQ(locationOf({"", "postgresql://host/site", ""}), "postgresql://host/site");
    EXPECT_EQ(locationOf({"", "", urlFile("postgresql://ada:secret@host/site\n")}),
              "postgresql://ada:secret@host/site");
}

TEST_F(StoreCommandLine, NoneAndTwoAreRefused)
{
    EXPECT_THROW(locationOf({}), CLI::RequiredError);
    EXPECT_THROW(locationOf({"site.db", "postgresql://host/site", ""}), CLI::ExcludesError);
    EXPECT_THROW(locationOf({"site.db", "", "site.url"}), CLI::ExcludesError);
    EXPECT_THROW(locationOf({"", "postgresql://host/site", "site.url"}), CLI::ExcludesError);
}

TEST_F(StoreCommandLine, EnvironmentSaysItWhereNoOptionDoes)
{
    setenv("MONITOR_SERVICE_STORE_URL_FILE", urlFile("postgresql://host/site\n").c_str(), 1);
    EXPECT_EQ(locationOf({}), "postgresql://host/site");
    setenv("MONITOR_SERVICE_DATA", "from-environment.db", 1);
    EXPECT_EQ(locationOf({}), "from-environment.db");
    EXPECT_EQ(locationOf({"site.db", "", ""}), "site.db");
    EXPECT_EQ(locationOf({"", "postgresql://other/site", ""}), "postgresql://other/site");
}

TEST_F(StoreCommandLine, FileWithTheAddressIsAskedForLikeASecret)
{
    const std::string file = urlFile("postgresql://host/site\npostgresql://other/site\n");
    EXPECT_THROW(locationOf({"", "", file}), std::invalid_argument);
    EXPECT_THROW(locationOf({"", "", file + ".missing"}), std::invalid_argument);
    std::filesystem::permissions(file, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    EXPECT_THROW(locationOf({"", "", file}), std::invalid_argument);
}

} // namespace
} // namespace monitorservice
