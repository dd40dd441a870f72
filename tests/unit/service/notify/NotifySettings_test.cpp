#include "notify/NotifySettings.h"

#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace monitorservice {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

class NotifySettings : public ::testing::Test
{
protected:
    std::string secretFile(const std::string& name, const std::string& content) const
    {
        const fs::path path = folder.file(name);
        std::ofstream(path, std::ios::binary) << content;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path.string();
    }

    NotifyOptions mails(const std::string& url = "smtps://mail.example.org") const
    {
        NotifyOptions options;
        options.smtpUrl = url;
        options.smtpFrom = "alarms@example.org";
        return options;
    }

    NotifyOptions webhook(const std::string& url = "https://example.org/alarms") const
    {
        NotifyOptions options;
        options.webhookUrl = url;
        options.webhookSecretFile = secretFile("webhook", "top secret\n");
        return options;
    }

    static std::string refusal(const NotifyOptions& options)
    {
        try {
            smtpSettings(options);
            webhookSettings(options);
        } catch (const std::invalid_argument& error) {
            return error.what();
        }
        return "none";
    }

    const test::TemporaryFolder folder;
};

TEST_F(NotifySettings, NothingIsSentWithoutOptions)
{
    EXPECT_FALSE(smtpSettings({}));
    EXPECT_FALSE(webhookSettings({}));
}

TEST_F(NotifySettings, OptionsAreTakenAsTheyAre)
{
    NotifyOptions options = mails();
    EXPECT_EQ(smtpSettings(options)->user, "");
    options.smtpCredentialsFile = secretFile("login", "ada:pass:word \r\n");
    const std::optional<SmtpSettings> smtp = smtpSettings(options);
    ASSERT_TRUE(smtp);
    EXPECT_EQ(smtp->url, "smtps://mail.example.org");
    EXPECT_EQ(smtp->from, "alarms@example.org");
    EXPECT_EQ(smtp->user, "ada");
    EXPECT_EQ(smtp->password, "pass:word ");
    EXPECT_FALSE(smtp->isLocal);
    EXPECT_EQ(webhookSettings(webhook())->secret, "top secret");
    EXPECT_EQ(webhookSettings(webhook("http://example.org:8080/x?y=z"))->url,
              "http://example.org:8080/x?y=z");
}

TEST_F(NotifySettings, ServerOfThisMachineIsKnown)
{
    for (const char* const url : {"smtp://127.0.0.1:25", "smtp://localhost", "smtp://[::1]:2525/"}) {
        EXPECT_TRUE(smtpSettings(mails(url))->isLocal) << url;
    }
    EXPECT_FALSE(smtpSettings(mails("smtp://localhost.example.org"))->isLocal);
}

TEST_F(NotifySettings, UrlsMustBeOfTheRightKind)
{
    EXPECT_THAT(refusal(mails("https://mail.example.org")),
                AllOf(HasSubstr("--smtp-url"), HasSubstr("\"https\" is neither smtp nor smtps")));
    EXPECT_THAT(refusal(mails("mail.example.org")), HasSubstr("--smtp-url"));
    EXPECT_THAT(refusal(mails("smtp://")), HasSubstr("--smtp-url: \"smtp://\" is no URL"));
    EXPECT_THAT(refusal(mails("smtps://mail.example.org/inbox")), HasSubstr("has a path, \"/inbox\""));
    EXPECT_THAT(refusal(webhook("ftp://example.org")),
                AllOf(HasSubstr("--alarm-webhook"), HasSubstr("\"ftp\" is neither http nor https")));
    EXPECT_THAT(refusal(webhook("file:///etc/passwd")), HasSubstr("--alarm-webhook"));
}

TEST_F(NotifySettings, PasswordsDoNotBelongIntoUrls)
{
    for (const NotifyOptions& options :
         {mails("smtps://ada:hidden@mail.example.org"), webhook("https://ada:hidden@example.org")}) {
        EXPECT_THAT(refusal(options), AllOf(HasSubstr("a user or a password"), Not(HasSubstr("hidden"))));
    }
}

TEST_F(NotifySettings, WhatBelongsTogetherMustBeThere)
{
    NotifyOptions options = mails();
    options.smtpFrom.clear();
    EXPECT_THAT(refusal(options), HasSubstr("--smtp-url needs --smtp-from"));
    options.smtpFrom = "alarms@example.org\r\nBcc: eve@example.org";
    EXPECT_THAT(refusal(options), HasSubstr("--smtp-from"));
    options = mails();
    options.smtpUrl.clear();
    EXPECT_THAT(refusal(options), HasSubstr("--smtp-from says nothing without --smtp-url"));
    options = webhook();
    options.webhookSecretFile.clear();
    EXPECT_THAT(refusal(options), HasSubstr("--alarm-webhook needs --alarm-webhook-secret-file"));
    options = webhook();
    options.webhookUrl.clear();
    EXPECT_THAT(refusal(options), HasSubstr("--alarm-webhook-secret-file says nothing without"));
}

TEST_F(NotifySettings, SecretsMustBeReadableAndOneLine)
{
    const auto withLogin = [this](const std::string& file) {
        NotifyOptions options = mails();
        options.smtpCredentialsFile = file;
        return refusal(options);
    };
    const std::string option = "--smtp-credentials-file: ";
    const std::string missing = folder.file("missing").string();
    EXPECT_EQ(withLogin(missing), option + missing + " does not exist");
    EXPECT_THAT(withLogin(folder.path().string()), HasSubstr("is no file"));
    EXPECT_THAT(withLogin(secretFile("empty", "")), HasSubstr("begins with an empty line"));
    EXPECT_THAT(withLogin(secretFile("lines", "ada:x\nbob:y\n")), HasSubstr("has more than one line"));
    for (const char* const line : {"ada", ":hidden", "ada:"}) {
        EXPECT_THAT(withLogin(secretFile("line", line)),
                    AllOf(HasSubstr("does not hold USER:PASSWORD"), Not(HasSubstr("hidden"))));
    }
    NotifyOptions options = webhook();
    options.webhookSecretFile = missing;
    EXPECT_EQ(refusal(options), "--alarm-webhook-secret-file: " + missing + " does not exist");
    options = mails();
    options.caFile = missing;
    EXPECT_EQ(refusal(options), "--notify-ca-file: " + missing + " cannot be read");
}

#ifndef _WIN32
TEST_F(NotifySettings, SecretsThatOthersCanReadAreRefused)
{
    NotifyOptions options = webhook();
    fs::permissions(options.webhookSecretFile, fs::perms::others_read, fs::perm_options::add);
    EXPECT_THAT(refusal(options), HasSubstr(options.webhookSecretFile + " can be read by every user"));
    fs::permissions(options.webhookSecretFile, fs::perms::others_read, fs::perm_options::remove);
    fs::permissions(options.webhookSecretFile, fs::perms::group_read, fs::perm_options::add);
    EXPECT_EQ(refusal(options), "none");
}
#endif

} // namespace
} // namespace monitorservice
