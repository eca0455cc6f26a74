/*
 * Credentials are handed out by value from a provider. The simple provider returns a copy of the
 * set it was given on every call.
 */
#pragma once

#include <string>

namespace CloudStore {
namespace OSS {

struct AccessCredentials {
    std::string accessKeyId;
    std::string accessKeySecret;
    std::string securityToken;
};

class CredentialsProvider {
public:
    virtual ~CredentialsProvider() = default;
    virtual AccessCredentials GetCredentials() = 0;
};

class SimpleCredentialsProvider : public CredentialsProvider {
public:
    explicit SimpleCredentialsProvider(AccessCredentials credentials) : credentials_(std::move(credentials)) {}
    AccessCredentials GetCredentials() override { return credentials_; }

private:
    AccessCredentials credentials_;
};

}  // namespace OSS
}  // namespace CloudStore
